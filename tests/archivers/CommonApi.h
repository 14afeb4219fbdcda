// A common-interface archiver library loaded the program's way, by its logical name, for the tests.
#pragma once

#include "ArchiverCommon.h"
#include "platform/ArchiverLoader.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <string>

namespace arctest {

struct CommonApi {
    std::unique_ptr<platform::ArchiverLibrary> lib;
    ArcCommandFn command = nullptr;
    ArcCheckArchiveFn check = nullptr;
    ArcGetFileCountFn count = nullptr;
    ArcOpenArchiveFn open = nullptr;
    ArcFindFirstFn findFirst = nullptr;
    ArcFindNextFn findNext = nullptr;
    ArcCloseArchiveFn close = nullptr;
    ArcGetVersionFn version = nullptr;
    ArcSetOwnerWindowExFn setOwner = nullptr;
    ArcKillOwnerWindowExFn killOwner = nullptr;
    ArcSetPasswordProcExFn setPasswordProc = nullptr;

    // The library and its command entry point; the other entry points stay null where it does not export them.
    bool loadCommand(const QString& logical, const char* prefix)
    {
        lib = std::make_unique<platform::ArchiverLibrary>(logical);
        if (!lib->isLoaded())
            return false;
        const auto sym = [&](const char* name) { return lib->symbol((std::string(prefix) + name).c_str()); };
        command = reinterpret_cast<ArcCommandFn>(sym(""));
        check = reinterpret_cast<ArcCheckArchiveFn>(sym("CheckArchive"));
        count = reinterpret_cast<ArcGetFileCountFn>(sym("GetFileCount"));
        open = reinterpret_cast<ArcOpenArchiveFn>(sym("OpenArchive"));
        findFirst = reinterpret_cast<ArcFindFirstFn>(sym("FindFirst"));
        findNext = reinterpret_cast<ArcFindNextFn>(sym("FindNext"));
        close = reinterpret_cast<ArcCloseArchiveFn>(sym("CloseArchive"));
        version = reinterpret_cast<ArcGetVersionFn>(sym("GetVersion"));
        setOwner = reinterpret_cast<ArcSetOwnerWindowExFn>(sym("SetOwnerWindowEx"));
        killOwner = reinterpret_cast<ArcKillOwnerWindowExFn>(sym("KillOwnerWindowEx"));
        setPasswordProc = reinterpret_cast<ArcSetPasswordProcExFn>(sym("SetPasswordProcEx"));
        return command != nullptr;
    }

    // The library with every entry point of the common interface.
    bool load(const QString& logical, const char* prefix)
    {
        return loadCommand(logical, prefix) && check && count && open && findFirst && findNext && close && version &&
               setOwner && killOwner && setPasswordProc;
    }

    int run(const QString& line, QString* report = nullptr, intptr_t hwnd = 0, uint32_t size = 1 << 20) const
    {
        QByteArray out(int(size), '\0');
        const int r = command(hwnd, line.toUtf8().constData(), out.data(), size);
        if (report)
            *report = QString::fromUtf8(out.constData());
        return r;
    }

    // Every entry of a find walk: path -> record.
    QList<ArcFindInfo> walk(const QString& archive, const char* pattern = "*.*", uint32_t mode = 0) const
    {
        QList<ArcFindInfo> all;
        const intptr_t h = open(0, archive.toUtf8().constData(), mode);
        if (!h)
            return all;
        ArcFindInfo info{};
        for (int r = findFirst(h, pattern, &info); r == 0; r = findNext(h, &info))
            all.append(info);
        close(h);
        return all;
    }
};

}

// A path as one command-line token: always in quotes, with quotes doubled.
inline QByteArray Quoted(const QString& path)
{
    QByteArray b = path.toUtf8();
    b.replace("\"", "\"\"");
    return "\"" + b + "\"";
}
