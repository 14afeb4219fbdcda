#pragma once

#include <QString>

#include <cstdint>

class QWidget;

// Window handles: opaque numbers that stand for our own windows where a routine or an archiver library is handed
// "a window" (an owner window, a window whose caption shows progress). 0 means no window. A handle is never
// reused; once its window is destroyed or unregistered it finds nothing. User-interface thread only.
namespace platform {

using WindowHandle = intptr_t;

// Registers the widget (once: a second call answers the same handle); 0 for a null widget.
WindowHandle RegisterWindow(QWidget* window);
void UnregisterWindow(WindowHandle handle);

WindowHandle HandleOfWindow(const QWidget* window);   // 0 when not registered
QWidget* WindowFromHandle(WindowHandle handle);        // nullptr when unknown or destroyed

// The window's caption; "" and false for a handle that finds no window.
QString GetWindowCaption(WindowHandle handle);
bool SetWindowCaption(WindowHandle handle, const QString& caption);

}
