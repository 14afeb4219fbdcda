// The RAR library's entry points for the tests, and an open helper that gives the raw handle.
#pragma once

#include "ArchiverRar.h"
#include "engine/commands/RarAceArchives.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTest>

// The program's own wrapper resolves the entry points (from BRSK_ARCHIVER_PATH, the build's archiver folder).
struct RarApi : RarAce::RarLibrary {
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
