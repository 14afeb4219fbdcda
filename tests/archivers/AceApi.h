// The ACE library's entry points for the tests, a walk that processes every entry, and a maker of small stored
// ACE archives (ACE can only be read here: no free ACE compressor exists).
#pragma once

#include "ArchiverAce.h"
#include "LegacyFixtures.h"
#include "engine/commands/RarAceArchives.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMap>
#include <QString>

#include <zlib.h>

struct AceApi : RarAce::AceLibrary {
    // Opens path in mode; 0 and the open result on failure.
    intptr_t openArchive(const QByteArray& path, uint32_t mode, uint32_t* result = nullptr)
    {
        AceOpenInfo info {};
        info.ArchivePath = path.constData();
        info.OpenMode = mode;
        const intptr_t h = open(&info);
        if (result)
            *result = info.OpenResult;
        return h;
    }

    struct Walk {
        QMap<QByteArray, int> results;  // entry name -> result of its processing
        QList<AceEntryHeader> headers;
        int lastRead = 0;               // the header read that ended the walk
    };
    // Processes every entry with `operation` (extract: into outDir, as the program passes it).
    Walk walk(const QByteArray& path, int operation, const QByteArray& outDir = {}, const char* password = nullptr)
    {
        Walk w;
        const intptr_t h = openArchive(path, operation == ACE_SKIP ? ACE_OPEN_LIST : ACE_OPEN_EXTRACT,
                                       reinterpret_cast<uint32_t*>(&w.lastRead));
        if (!h)
            return w;
        if (password)
            setPassword(h, password);
        AceEntryHeader hdr;
        while ((w.lastRead = readHeader(h, &hdr)) == ACE_OK) {
            w.headers << hdr;
            const QByteArray dest = operation == ACE_EXTRACT ? outDir + '/' + hdr.EntryName : QByteArray();
            w.results[hdr.EntryName] = processFile(h, operation, dest.constData());
        }
        close(h);
        return w;
    }
};

inline QByteArray AceFixture(const QString& name) { return QFile::encodeName(LegacyDir("ace") + name); }

// A stored ACE 2.0 archive of the given members (name in CP932 or ASCII bytes, "\" between folders).
struct AceMemberSpec {
    QByteArray name;
    QByteArray data;
    bool folder = false;
    bool wide = false;  // 64-bit size fields (block type 3)
    bool encrypted = false;  // flagged so (the data is not encrypted: enough for walks that do not read it)
    bool solid = false;      // goes on from the members before it
};

inline QByteArray AceBlock(const QByteArray& body)
{
    const uint32_t crc = ~uint32_t(::crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())));
    QByteArray b;
    b.append(char(crc & 0xFF)).append(char((crc >> 8) & 0xFF));
    b.append(char(body.size() & 0xFF)).append(char(body.size() >> 8));
    return b + body;
}

inline QByteArray AceStoredArchive(const QList<AceMemberSpec>& members)
{
    const auto le = [](QByteArray& b, uint64_t v, int n) {
        for (int i = 0; i < n; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
    };
    QByteArray main;
    main.append(char(0));
    le(main, 1u << 8, 2);  // ACE 2.0 format
    main.append("**ACE**");
    main.append(char(20)).append(char(20)).append(char(2)).append(char(0));
    le(main, (uint32_t(0x5821) << 16) | 0x6000, 4);  // 2024-01-01 12:00
    main.append(QByteArray(8, '\0'));
    main.append(char(0));  // no AV string
    QByteArray out = AceBlock(main);
    for (const AceMemberSpec& m : members) {
        QByteArray h;
        h.append(char(m.wide ? 3 : 1));
        le(h, 1u | (m.wide ? 4u : 0u) | (m.encrypted ? 1u << 14 : 0u) | (m.solid ? 1u << 15 : 0u), 2);
        le(h, uint64_t(m.data.size()), m.wide ? 8 : 4);
        le(h, uint64_t(m.data.size()), m.wide ? 8 : 4);
        le(h, (uint32_t(0x5821) << 16) | 0x6000, 4);
        le(h, m.folder ? 0x10 : 0x20, 4);
        le(h, ~uint32_t(::crc32(0, reinterpret_cast<const Bytef*>(m.data.constData()), uInt(m.data.size()))), 4);
        h.append(char(0)).append(char(0));  // stored, quality 0
        le(h, 0x0A, 2);
        le(h, 0, 2);
        le(h, uint64_t(m.name.size()), 2);
        h.append(m.name);
        out += AceBlock(h) + m.data;
    }
    return out;
}
