// The child of the kill test: runs one archiver command or one join and, at the moment asked for, tells the
// parent on standard output and waits there to be killed.
//   brsk_killchild run <library> <prefix> <go-on answer> <pause at progress call n, 0: never> <command line>
//   brsk_killchild join <target> <pause after part n; parts + 1: after the commit> <part>...
#include "CommonApi.h"
#include "engine/split/SplitJoin.h"

#include <QCoreApplication>

#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {

int gPauseAt = 0;
int gCalls = 0;
int16_t gGoOn = 0;

[[noreturn]] void SignalAndWait()
{
    const char mark = 'P';
    if (::write(STDOUT_FILENO, &mark, 1) != 1)
        std::_Exit(3);
    for (;;)
        ::pause();
}

int16_t AtProgress(intptr_t, uint32_t, uint32_t, ArcExtractInfo*)
{
    if (++gCalls == gPauseAt)
        SignalAndWait();
    return gGoOn;
}

int Run(char** argv)
{
    arctest::CommonApi api;
    if (!api.loadCommand(QString::fromUtf8(argv[0]), argv[1]) || !api.setOwner)
        return 2;
    gGoOn = int16_t(std::atoi(argv[2]));
    gPauseAt = std::atoi(argv[3]);
    constexpr intptr_t kWindow = 0x4B11;
    api.setOwner(kWindow, AtProgress);
    return api.run(QString::fromUtf8(argv[4]), nullptr, kWindow) == 0 ? 0 : 1;
}

int Join(int argc, char** argv)
{
    const int pauseAfter = std::atoi(argv[1]);
    try {
        SplitJoin::JoinedFile joined(QString::fromUtf8(argv[0]));
        for (int i = 2; i < argc; ++i) {
            const QString part = QString::fromUtf8(argv[i]);
            joined.append(part, 0, SplitJoin::PartSize(part));
            if (i - 1 == pauseAfter)
                SignalAndWait();
        }
        joined.commit();
    } catch (const SplitJoin::JoinError&) {
        return 1;
    }
    if (pauseAfter == argc - 1)
        SignalAndWait();
    return 0;
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 7 && std::strcmp(argv[1], "run") == 0)
        return Run(argv + 2);
    if (argc >= 5 && std::strcmp(argv[1], "join") == 0)
        return Join(argc - 2, argv + 2);
    return 2;
}
