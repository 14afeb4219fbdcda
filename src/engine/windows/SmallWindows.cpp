#include "engine/windows/SmallWindows.h"

#include "engine/commands/ProgressWindow.h"
#include "engine/operations/MainMdl.h"
#include "engine/windows/frmDialog.h"
#include "engine/windows/frmLog.h"
#include "engine/windows/frmProgbar.h"
#include "platform/WindowHandle.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

class ProgressWindowOfForm final : public ProgressWindow {
public:
    void SetCaption(const QString& caption) override { frmProgbar::Instance()->setWindowTitle(caption); }
    void Show() override
    {
        frmProgbar* window = frmProgbar::Instance();
        window->show();
        window->repaint();
    }
    void SetLabel(int index, const QString& text) override
    {
        frmProgbar::Instance()->Lb[static_cast<size_t>(index)]->setText(text);
    }
    intptr_t Handle() override { return frmProgbar::Instance()->hWnd(); }
    void Unload() override { frmProgbar::Unload(); }
};

void ShowInput(const QString& title, const QString& prompt, bool showMask, const QString& defaultText)
{
    frmDialog dialog;
    dialog.Label1->setText(prompt);
    dialog.setWindowTitle(title);
    dialog.Check1->setVisible(showMask);
    dialog.Text1->setText(defaultText);
    dialog.Text1->setSelection(0, static_cast<int>(defaultText.size()));
    dialog.exec();
}

void ShowResult(const QString& text, intptr_t owner)
{
    frmLog window(platform::WindowFromHandle(owner));
    window.Text1->setPlainText(text);
    window.setModal(true);
    window.exec();
}

}

namespace SmallWindows {

void Register()
{
    ProgressWindow::Register(std::make_unique<ProgressWindowOfForm>());
    MainMdl::SetSmallWindows({&ShowInput, &ShowResult, [] { return std::make_unique<frmLog>(); }});
}

}
