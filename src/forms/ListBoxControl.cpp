#include "forms/ListBoxControl.h"

#include "forms/Twips.h"
#include "forms/VirtualKeys.h"
#include "platform/WindowHandle.h"

#include <QKeyEvent>
#include <QMouseEvent>

intptr_t ListBoxControl::hWnd() { return platform::RegisterWindow(this); }

void ListBoxControl::focusInEvent(QFocusEvent* event)
{
    QListWidget::focusInEvent(event);
    emit GotFocus();
}

void ListBoxControl::keyReleaseEvent(QKeyEvent* event)
{
    QListWidget::keyReleaseEvent(event);
    if (!event->isAutoRepeat())
        emit KeyUp(VirtualKeys::FromQtKey(event->key()), VirtualKeys::ShiftState(event->modifiers()));
}

void ListBoxControl::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    const QPoint p = event->position().toPoint();
    emit MouseUp(VirtualKeys::Button(event->button()), VirtualKeys::ShiftState(event->modifiers()),
                 int(Twips::FromPixels(p.x())), int(Twips::FromPixels(p.y())));
}
