#include "platform/ArchiverLoader.h"

#include "platform/ArchiverLookupRun.h"
#include "platform/ProgramFolder.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <dlfcn.h>
#include <cstdlib>

namespace platform {

namespace {

QStringList SearchFolders()
{
    QStringList folders;
    // Empty elements are skipped: for the dynamic loader they would mean the current folder.
    const char* env = std::getenv("BRSK_ARCHIVER_PATH");
    if (env)
        for (const QString& f : QString::fromLocal8Bit(env).split(u':', Qt::SkipEmptyParts))
            folders << f;
    const QString prog = ProgramFolder();
    if (!prog.isEmpty()) {
        folders << prog + QStringLiteral("/../lib/brosskandelar/archivers");
        folders << prog + QStringLiteral("/archivers");
    }
    return folders;
}

void* OpenLibrary(const QString& logicalName)
{
    const QString path = FindArchiverDll(logicalName);
    if (path.isEmpty())
        return nullptr;
    // path is absolute, so dlopen never consults the system library folders.
    const QByteArray file = QFile::encodeName(path);
    void* handle = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    // Each library stays mapped from its first use on: loading and relocating it again for every probe of every
    // file cost a millisecond a file when a folder tree is identified. Operations still hold their own reference.
    static QSet<QByteArray> pinned;
    if (handle && !pinned.contains(file) && dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE))
        pinned.insert(file);
    return handle;
}

}

QString ArchiverFileName(const QString& logicalName)
{
    QString name = logicalName.toLower();
    if (name.endsWith(QStringLiteral(".dll")))
        name.chop(4);
    return name + QStringLiteral(".so");
}

QString FindArchiverDll(const QString& logicalName)
{
    const QString file = ArchiverFileName(logicalName);
    // A logical name is a bare file name; anything with a folder in it is not one of ours.
    if (logicalName.isEmpty() || file.contains(u'/'))
        return QString();
    QString found, searched;
    if (RecallArchiverPath(file, found))
        return found;
    for (const QString& folder : SearchFolders()) {
        const QFileInfo fi(folder + u'/' + file);
        if (fi.isFile()) {
            searched = fi.absoluteFilePath();
            found = QFileInfo(searched).canonicalFilePath();
            break;
        }
    }
    RememberArchiverPath(file, searched, found);
    return found;
}

bool DllHasFunction(const QString& logicalName, const char* entryPoint)
{
    ArchiverLibrary lib(logicalName);
    return lib.symbol(entryPoint) != nullptr;
}

ArchiverLibrary::ArchiverLibrary(const QString& logicalName) : handle_(OpenLibrary(logicalName)) {}

ArchiverLibrary::~ArchiverLibrary()
{
    if (handle_)
        dlclose(handle_);
}

void* ArchiverLibrary::symbol(const char* entryPoint) const
{
    if (!handle_ || !entryPoint || !*entryPoint)
        return nullptr;
    return dlsym(handle_, entryPoint);
}

}
