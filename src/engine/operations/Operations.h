#pragma once

#include <QString>
#include <cstdint>

// The operations the windows call, chosen by the file's type code: which library, which ClsArcCmd member and
// which command text. `hWnd` is the window the libraries get as owner (the progress window or the main window).
namespace ClassMdl {

// The type code of the file selected in the main window. The main window's selection writes it; the
// operations on selected entries read it in place of a type argument.
extern int32_t CurrentFileType;

void ListArchiveToFile(const QString& file, intptr_t hWnd, const QString& outFile, int32_t type);
QString TestArchiveReport(const QString& file, intptr_t hWnd, int32_t type);   // one report block
void JoinSplitFile(const QString& file, intptr_t hWnd, const QString& outFile, int32_t type);
// Both answer the error text ("" on success); `error` receives the archiver error number (0 when nothing ran).
QString ExtractWholeArchive(const QString& file, intptr_t hWnd, const QString& outDir, int32_t type,
                            int32_t* error = nullptr);
// `outDir` and `wildcard` arrive in command-line form (quoted by the caller where needed).
QString ExtractMatchingEntries(const QString& file, intptr_t hWnd, const QString& outDir, const QString& wildcard,
                               int32_t* error = nullptr);
int32_t GetArchiveEntryCount(const QString& file, intptr_t hWnd);
int32_t GetLastTestError();
int32_t GetQOverWriteSetting();

// Builds a test report block from the archive path and the test's report text.
QString MakeTestReportBlock(const QString& file, const QString& report);

}
