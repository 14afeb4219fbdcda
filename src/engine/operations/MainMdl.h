#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// The program's entry and the dropped-files mode, the cancel flag of multi-file runs, and the routines that
// drive the input dialog and the result window.
namespace MainMdl {

// The entry. `arguments` are the paths after the program's own, as the system passes them (already split).
// Answers true when a window is left open for the event loop (the windowed mode, or the main window asked for
// from the dropped-files mode).
bool Main(const QStringList& arguments);
void RunDropMode(const QStringList& arguments);
void ExpandDropArguments(const QStringList& arguments, QStringList& files);
void CollectFilesRecursive(const QString& folder);   // folder with a trailing "/"

int32_t GetDropMode();
int32_t GetOpenDropFolder();
int32_t GetQRMedia();
QString GetUserDropPath();
QString GetDropOutputPath(const QStringList& arguments);
int32_t ExtractForDrop(intptr_t hWnd, const QString& file, const QString& outDir, int32_t type);

void SetCancelFlag(int16_t value);
int16_t GetCancelFlag();

// Input dialog: the text confirmed with OK in this showing, "" when cancelled.
QString ShowInputDialog(const QString& title, const QString& prompt, bool showMask, const QString& defaultText);
QString GetDialogInputText();
void SetDialogInputText(const QString& text);     // the dialog's OK button
void ShowLogWindow(const QString& text, intptr_t owner);

// Seams. The windows library registers how the windowed mode starts (the logo window bringing up the main
// window); tests answer the dialogs without showing them.
void SetWindowedStartHook(std::function<void()> hook);
// The windowed start loads the version, result and settings windows once without showing them, so that each runs
// its loading, and unloads them again. The windows library registers how the version and settings windows are
// made; a loader left empty skips its window.
using StartupWindowLoader = std::function<std::unique_ptr<QWidget>()>;
void SetStartupWindowLoaders(StartupWindowLoader version, StartupWindowLoader settings);
// Answer: the text typed and OK, or nullopt for Cancel.
using InputDialogHook =
    std::function<std::optional<QString>(const QString& title, const QString& prompt, bool showMask,
                                         const QString& defaultText)>;
void SetInputDialogHook(InputDialogHook hook);
void SetLogWindowHook(std::function<void(const QString& text)> hook);

// The small windows behind the input dialog and the result window, registered by the windows library
// (SmallWindows::Register). Without them the input dialog answers Cancel and the result window shows nothing, so
// that the engine builds and runs without any window of its own.
struct SmallWindows {
    // Modal; its OK button sets the answer (SetDialogInputText).
    std::function<void(const QString& title, const QString& prompt, bool showMask, const QString& defaultText)> input;
    std::function<void(const QString& text, intptr_t owner)> result;   // modal
    StartupWindowLoader resultLoader;   // the result window, made once at the windowed start
};
void SetSmallWindows(SmallWindows windows);
std::unique_ptr<QWidget> LoadResultWindow();   // nullptr without the windows library

}
