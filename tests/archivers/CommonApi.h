// A common-interface archiver library loaded from the build's archiver folder, for the tests.
#pragma once

#include "ArchiverCommon.h"

#include <QByteArray>
#include <QString>

#include <dlfcn.h>

struct CommonApi {
    void* handle = nullptr;
    QByteArray prefix;

    bool load(const QByteArray& file, const QByteArray& p)
    {
        prefix = p;
        handle = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
        return handle != nullptr;
    }
    template <typename Fn>
    Fn fn(const char* name) const
    {
        return reinterpret_cast<Fn>(dlsym(handle, (prefix + name).constData()));
    }
    // Runs one command line; the report lands in `report`.
    int run(const QByteArray& cmdLine, QByteArray* report = nullptr, intptr_t hwnd = 0) const
    {
        static char out[1 << 16];
        out[0] = '\0';
        auto command = fn<ArcCommandFn>("");
        int rc = command ? command(hwnd, cmdLine.constData(), out, sizeof out) : -1;
        if (report)
            *report = out;
        return rc;
    }
};

// A path as one command-line token: always in quotes, with quotes doubled.
inline QByteArray Quoted(const QString& path)
{
    QByteArray b = path.toUtf8();
    b.replace("\"", "\"\"");
    return "\"" + b + "\"";
}
