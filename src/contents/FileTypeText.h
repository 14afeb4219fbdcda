#pragma once

#include <QString>

namespace ClassMdl {

// The type name of a file name or path as the contents list's type column gives it.
QString GetFileTypeText(const QString& path);

}
