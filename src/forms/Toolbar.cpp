#include "forms/Toolbar.h"

#include "forms/FormsError.h"
#include "forms/ImageList.h"
#include "platform/WindowHandle.h"

#include <QAction>
#include <QActionGroup>

Toolbar::Toolbar(QWidget* parent) : QToolBar(parent)
{
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void Toolbar::SetImageList(ImageList* images)
{
    images_ = images;
    for (Button& b : buttons_)
        ApplyImage(b);
}

void Toolbar::ApplyImage(Button& b)
{
    if (images_ && b.image >= 1 && b.image <= images_->Count())
        b.action->setIcon(images_->Icon(images_->Key(b.image - 1)));
}

int Toolbar::ButtonsAdd(const QString& key, int image, int style)
{
    Button b;
    b.key = key;
    b.style = style;
    b.action = new QAction(this);
    if (style == tbrSeparator) {
        b.action->setSeparator(true);
        openGroup_ = nullptr;
    } else {
        b.image = image;
        if (style == tbrCheck || style == tbrButtonGroup)
            b.action->setCheckable(true);
        if (style == tbrButtonGroup) {
            if (!openGroup_) {
                openGroup_ = new QActionGroup(this);
                openGroup_->setExclusive(true);
            }
            openGroup_->addAction(b.action);
        } else {
            openGroup_ = nullptr;
        }
    }
    addAction(b.action);
    buttons_.append(b);
    ApplyImage(buttons_.last());
    const int number = int(buttons_.size());
    connect(b.action, &QAction::triggered, this, [this, number] { emit ButtonClick(number); });
    return number;
}

const Toolbar::Button& Toolbar::At(int button) const
{
    if (button < 1 || button > buttons_.size())
        throw FormsError(QStringLiteral("インデックスが有効範囲にありません。"));
    return buttons_[button - 1];
}

QString Toolbar::Key(int button) const { return At(button).key; }
int Toolbar::Image(int button) const { return At(button).image; }
int Toolbar::Style(int button) const { return At(button).style; }
bool Toolbar::Enabled(int button) const { return At(button).action->isEnabled(); }
void Toolbar::SetEnabled(int button, bool enabled) { At(button).action->setEnabled(enabled); }
bool Toolbar::Value(int button) const { return At(button).action->isChecked(); }
void Toolbar::SetValue(int button, bool pressed) { At(button).action->setChecked(pressed); }
QString Toolbar::ToolTipText(int button) const { return At(button).action->toolTip(); }
void Toolbar::SetToolTipText(int button, const QString& text) { At(button).action->setToolTip(text); }
QAction* Toolbar::Action(int button) const { return At(button).action; }

intptr_t Toolbar::hWnd() { return platform::RegisterWindow(this); }
