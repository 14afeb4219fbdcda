#pragma once

#include <QString>

namespace platform {

// Absolute folder of the running program, without a trailing "/" (except for "/" itself); "" when the kernel
// does not say. Read from /proc/self/exe, so it holds without a QCoreApplication and for a program started
// through a link.
QString ProgramFolder();

}
