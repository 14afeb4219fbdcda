#include "platform/WindowHandle.h"

#include <QPointer>
#include <QWidget>

#include <unordered_map>

namespace platform {
namespace {

struct Registry {
    std::unordered_map<WindowHandle, QPointer<QWidget>> windows;
    WindowHandle last = 0;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

}  // namespace

WindowHandle RegisterWindow(QWidget* window)
{
    if (!window) return 0;
    if (const WindowHandle known = HandleOfWindow(window)) return known;
    Registry& registry = TheRegistry();
    const WindowHandle handle = ++registry.last;
    registry.windows.emplace(handle, window);
    // Drop the entry with the window, so the map does not grow with windows that are gone.
    QObject::connect(window, &QObject::destroyed, [handle] { TheRegistry().windows.erase(handle); });
    return handle;
}

void UnregisterWindow(WindowHandle handle)
{
    TheRegistry().windows.erase(handle);
}

WindowHandle HandleOfWindow(const QWidget* window)
{
    if (!window) return 0;
    for (const auto& [handle, widget] : TheRegistry().windows)
        if (widget == window) return handle;
    return 0;
}

QWidget* WindowFromHandle(WindowHandle handle)
{
    const auto& windows = TheRegistry().windows;
    const auto it = windows.find(handle);
    return it == windows.end() ? nullptr : it->second.data();
}

QString GetWindowCaption(WindowHandle handle)
{
    const QWidget* window = WindowFromHandle(handle);
    return window ? window->windowTitle() : QString();
}

bool SetWindowCaption(WindowHandle handle, const QString& caption)
{
    QWidget* window = WindowFromHandle(handle);
    if (!window) return false;
    window->setWindowTitle(caption);
    return true;
}

}
