#include "mainwindow/StatusMdl.h"

#include "forms/StatusWindow.h"
#include "platform/WindowHandle.h"

#include <QWidget>

namespace StatusMdl {
namespace {

StatusWindow* BarOf(intptr_t bar) { return qobject_cast<StatusWindow*>(platform::WindowFromHandle(bar)); }

}

intptr_t CreateStatusBar(intptr_t parent)
{
    QWidget* owner = platform::WindowFromHandle(parent);
    if (!owner)
        return 0;
    auto* bar = new StatusWindow(owner);
    bar->setObjectName(QStringLiteral("StatusBar101"));
    bar->show();
    const intptr_t handle = platform::RegisterWindow(bar);
    MoveStatusBar(parent, handle);
    return handle;
}

void MoveStatusBar(intptr_t parent, intptr_t bar)
{
    QWidget* owner = platform::WindowFromHandle(parent);
    StatusWindow* status = BarOf(bar);
    if (!owner || !status)
        return;
    const int h = status->sizeHint().height();
    status->setGeometry(0, owner->height() - h, owner->width(), h);
    status->raise();
}

bool SetStatusText(intptr_t bar, const QString& text)
{
    StatusWindow* status = BarOf(bar);
    if (!status)
        return false;
    status->SetText(text);
    return true;
}

QString GetStatusText(intptr_t bar)
{
    StatusWindow* status = BarOf(bar);
    return status ? status->Text() : QString();
}

bool DestroyStatusBar(intptr_t bar)
{
    StatusWindow* status = BarOf(bar);
    if (!status)
        return false;
    platform::UnregisterWindow(bar);
    delete status;
    return true;
}

}
