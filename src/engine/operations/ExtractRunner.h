#pragma once

#include <QString>
#include <cstdint>

// Extracting or joining one whole file by its type code: shared by the dropped-files mode (fixed command texts)
// and the main window's extraction (command texts from the settings, owner windows as the settings say).
namespace ClassMdl {

enum class CommandSource { Fixed, Settings };

// Answers the archiver error number (0 when nothing ran, as for a join); `errorText` receives its message.
int32_t RunWholeExtraction(const QString& file, intptr_t hWnd, const QString& outDir, int32_t type,
                           CommandSource source, QString* errorText = nullptr);

// The password step of RAR and ACE: asks only when the archive needs one; "" when not asked or cancelled.
QString AskArchivePassword();

}
