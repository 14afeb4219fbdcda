#pragma once

#include <QString>
#include <cstdint>

// Extracting or joining one whole file by its type code: shared by the dropped-files mode (fixed command texts)
// and the main window's extraction (command texts from the settings, owner windows as the settings say).
namespace ClassMdl {

// Batch: command texts from the settings, but no owner window or progress callback is registered and RAR and
// ACE archives get the empty password instead of a prompt (the batch run asks nothing).
enum class CommandSource { Fixed, Settings, Batch };

// Answers the archiver error number (0 when nothing ran, as for a join); `errorText` receives its message.
int32_t RunWholeExtraction(const QString& file, intptr_t hWnd, const QString& outDir, int32_t type,
                           CommandSource source, QString* errorText = nullptr);

// The password prompt: the typed password, "" when cancelled. `wrongBefore`: the last answer did not open the
// entry, which the prompt says above its field.
QString AskArchivePassword(bool wrongBefore = false);

}
