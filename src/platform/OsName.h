#pragma once

#include <QString>

namespace platform {

// The distribution's PRETTY_NAME from an os-release file (/etc/os-release, else /usr/lib/os-release when no
// file is named); "" when no file can be read or it names none.
QString OsPrettyName(const QString& osReleaseFile = {});

}
