// The RAR library's entry points, loaded from the build's archiver folder, and a walk helper for the tests.
#pragma once

#include "ArchiverRar.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTest>

#include <dlfcn.h>

struct RarApi {
    RarOpenArchiveFn open = nullptr;
    RarReadHeaderFn readHeader = nullptr;
    RarProcessFileFn process = nullptr;
    RarSetPasswordFn setPassword = nullptr;
    RarSetProcessDataProcFn setDataProc = nullptr;
    RarCloseArchiveFn close = nullptr;

    bool load()
    {
        void* h = dlopen(BRSK_ARCHIVERS_DIR "/unrar.so", RTLD_NOW | RTLD_LOCAL);
        if (!h)
            return false;
        open = reinterpret_cast<RarOpenArchiveFn>(dlsym(h, "RAROpenArchive"));
        readHeader = reinterpret_cast<RarReadHeaderFn>(dlsym(h, "RARReadHeader"));
        process = reinterpret_cast<RarProcessFileFn>(dlsym(h, "RARProcessFile"));
        setPassword = reinterpret_cast<RarSetPasswordFn>(dlsym(h, "RARSetPassword"));
        setDataProc = reinterpret_cast<RarSetProcessDataProcFn>(dlsym(h, "RARSetProcessDataProc"));
        close = reinterpret_cast<RarCloseArchiveFn>(dlsym(h, "RARCloseArchive"));
        return open && readHeader && process && setPassword && setDataProc && close;
    }

    // Opens `path` in `mode`; 0 and the open result on failure.
    intptr_t openArchive(const QByteArray& path, uint32_t mode, uint32_t* result = nullptr)
    {
        static char comment[256];
        RarOpenInfo info {};
        info.ArchivePath = path.constData();
        info.OpenMode = mode;
        info.CommentBuf = comment;
        info.CommentBufSize = sizeof comment;
        intptr_t h = open(&info);
        if (result)
            *result = info.OpenResult;
        return h;
    }
};

inline QByteArray RarFixture(const char* name)
{
    return QByteArray(BRSK_FIXTURES_DIR "/rar/") + name;
}
