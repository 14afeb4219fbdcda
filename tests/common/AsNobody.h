// Cases about access rights run as an unprivileged user: root passes every permission check, and CI runs as root.
#pragma once

#include <QString>

namespace AsNobody {

// True when this process runs as root: the case is then handed to RunCase instead of being run here.
bool IsRoot();

// The first folder or file on the way to this test program or its archivers that other users may not pass; ""
// when nobody reaches them all.
QString Unreachable();

// Runs this test program's running case (function and data row) in a child process as the user "nobody"
// (setpriv), with private HOME, XDG_* and TMPDIR folders of its own; its output is passed through. Answers whether
// it passed; why not in failure.
bool RunCase(QString* failure);

}

// At the top of a case that needs permissions to bind: as root, the case runs as nobody and its result is this one's.
#define BRSK_RUN_AS_NOBODY()                                                                                         \
    do {                                                                                                             \
        if (AsNobody::IsRoot()) {                                                                                    \
            if (const QString closed = AsNobody::Unreachable(); !closed.isEmpty())                                   \
                QSKIP(qPrintable("runs as nobody, who cannot pass " + closed));                                      \
            QString brskFailure;                                                                                     \
            QVERIFY2(AsNobody::RunCase(&brskFailure), qPrintable(brskFailure));                                      \
            return;                                                                                                  \
        }                                                                                                            \
    } while (false)
