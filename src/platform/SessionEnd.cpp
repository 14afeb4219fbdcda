#include "platform/SessionEnd.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform::SessionEnd {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
int g_requests[2] = {-1, -1};   // read end, write end: one byte (the signal number) per request
QSocketNotifier* g_notifier = nullptr;

void OnSignal(int sig)
{
    const char byte = static_cast<char>(sig);
    // Only async-signal-safe work here. The write end does not block: with the pipe full, a request is there anyway.
    [[maybe_unused]] const ssize_t written = ::write(g_requests[1], &byte, 1);
}

void SetAction(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int sig : kSignals)
        ::sigaction(sig, &action, nullptr);
}

// The signal of the first request waiting, 0 when none; empties the pipe.
int TakeRequests()
{
    int first = 0;
    char byte;
    while (::read(g_requests[0], &byte, 1) == 1)
        if (first == 0)
            first = static_cast<unsigned char>(byte);
    return first;
}

}

void Catch()
{
    if (g_requests[0] >= 0)
        return;
    if (::pipe2(g_requests, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_requests[0] = g_requests[1] = -1;
        return;   // no pipe: the default action (ending at once) stays
    }
    SetAction(OnSignal);
}

void Release()
{
    if (g_requests[0] < 0)
        return;
    SetAction(SIG_DFL);
    delete g_notifier;
    g_notifier = nullptr;
    const int pending = TakeRequests();
    ::close(g_requests[0]);
    ::close(g_requests[1]);
    g_requests[0] = g_requests[1] = -1;
    if (pending != 0)
        ::raise(pending);
}

void CloseWindowsOnRequest()
{
    Catch();
    if (g_requests[0] < 0 || g_notifier)
        return;
    // A request that came before this point waits in the pipe: the notifier answers it once the loop runs. The
    // notifier stays armed, so a later request (after a close the windows refused) is heard too.
    g_notifier = new QSocketNotifier(g_requests[0], QSocketNotifier::Read, qApp);
    QObject::connect(g_notifier, &QSocketNotifier::activated, qApp, [] {
        if (TakeRequests() != 0)
            QApplication::closeAllWindows();
    });
}

}
