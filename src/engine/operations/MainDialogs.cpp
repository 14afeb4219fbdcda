// The input dialog and the result window as the engine calls them: the test hooks first, then the windows the
// windows library registered, else nothing shown.
#include "engine/operations/MainMdl.h"

#include <QWidget>

namespace MainMdl {
namespace {
QString g_dialogInputText;
InputDialogHook g_inputHook;
std::function<void(const QString&)> g_logHook;
SmallWindows g_windows;
}

QString ShowInputDialog(const QString& title, const QString& prompt, bool showMask, const QString& defaultText)
{
    g_dialogInputText.clear();
    if (g_inputHook) {
        if (const std::optional<QString> answer = g_inputHook(title, prompt, showMask, defaultText))
            g_dialogInputText = *answer;
    } else if (g_windows.input) {
        g_windows.input(title, prompt, showMask, defaultText);
    }
    return GetDialogInputText();
}

QString GetDialogInputText() { return g_dialogInputText; }
void SetDialogInputText(const QString& text) { g_dialogInputText = text; }

void ShowLogWindow(const QString& text, intptr_t owner)
{
    if (g_logHook)
        g_logHook(text);
    else if (g_windows.result)
        g_windows.result(text, owner);
}

void SetInputDialogHook(InputDialogHook hook) { g_inputHook = std::move(hook); }
void SetLogWindowHook(std::function<void(const QString&)> hook) { g_logHook = std::move(hook); }

void SetSmallWindows(SmallWindows windows) { g_windows = std::move(windows); }

std::unique_ptr<QWidget> LoadResultWindow()
{
    return g_windows.resultLoader ? g_windows.resultLoader() : nullptr;
}

}
