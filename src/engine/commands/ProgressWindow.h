#pragma once

#include <QString>

#include <cstdint>
#include <memory>

// The progress window as the engine drives it: a caption, the labels of the archive, its folder, the entry in
// hand, the output folder and the bytes written, and a handle the libraries get as their owner. The windows
// library registers the real window at start (SmallWindows::Register); without it, as in the engine's own tests,
// nothing is shown, labels are dropped and the handle is 0.
class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;

    virtual void SetCaption(const QString& caption) = 0;   // each of these loads the window when it is not loaded
    virtual void Show() = 0;
    virtual void SetLabel(int index, const QString& text) = 0;   // 0 to 9
    virtual intptr_t Handle() = 0;
    virtual void Unload() = 0;   // the next use loads a fresh window

    static void Register(std::unique_ptr<ProgressWindow> window);
    static ProgressWindow& Current();
};
