#include "engine/commands/ProgressWindow.h"

namespace {

class NoProgressWindow final : public ProgressWindow {
public:
    void SetCaption(const QString&) override {}
    void Show() override {}
    void SetLabel(int, const QString&) override {}
    intptr_t Handle() override { return 0; }
    void Unload() override {}
};

std::unique_ptr<ProgressWindow>& Registered()
{
    static std::unique_ptr<ProgressWindow> window = std::make_unique<NoProgressWindow>();
    return window;
}

}

void ProgressWindow::Register(std::unique_ptr<ProgressWindow> window)
{
    Registered() = window ? std::move(window) : std::make_unique<NoProgressWindow>();
}

ProgressWindow& ProgressWindow::Current() { return *Registered(); }
