#include "engine/operations/MainMdl.h"

#include "engine/windows/frmDialog.h"
#include "engine/windows/frmLog.h"
#include "platform/WindowHandle.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace MainMdl {
namespace {
QString g_dialogInputText;
InputDialogHook g_inputHook;
std::function<void(const QString&)> g_logHook;
}

QString ShowInputDialog(const QString& title, const QString& prompt, bool showMask, const QString& defaultText)
{
    g_dialogInputText.clear();
    if (g_inputHook) {
        if (const std::optional<QString> answer = g_inputHook(title, prompt, showMask, defaultText))
            g_dialogInputText = *answer;
        return GetDialogInputText();
    }
    frmDialog dialog;
    dialog.Label1->setText(prompt);
    dialog.setWindowTitle(title);
    dialog.Check1->setVisible(showMask);
    dialog.Text1->setText(defaultText);
    dialog.Text1->setSelection(0, static_cast<int>(defaultText.size()));
    dialog.exec();
    return GetDialogInputText();
}

QString GetDialogInputText() { return g_dialogInputText; }
void SetDialogInputText(const QString& text) { g_dialogInputText = text; }

void ShowLogWindow(const QString& text, intptr_t owner)
{
    if (g_logHook) {
        g_logHook(text);
        return;
    }
    frmLog window(platform::WindowFromHandle(owner));
    window.Text1->setPlainText(text);
    window.setModal(true);
    window.exec();
}

void SetInputDialogHook(InputDialogHook hook) { g_inputHook = std::move(hook); }
void SetLogWindowHook(std::function<void(const QString&)> hook) { g_logHook = std::move(hook); }

}
