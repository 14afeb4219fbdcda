#pragma once

#include <QString>

// The trailing "/" of folder paths, added or taken off in one way everywhere.
namespace platform {

// The folder with its one trailing "/"; "" becomes "/".
inline QString WithSlash(const QString& folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// The path without trailing "/"s; the root "/" stays itself.
inline QString WithoutSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

}
