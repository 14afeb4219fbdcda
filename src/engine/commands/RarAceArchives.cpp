#include "engine/commands/RarAceArchives.h"

namespace RarAce {

RarArchive::RarArchive(const RarLibrary& api, const QString& path, uint32_t mode) : api_(api)
{
    const QByteArray bytes = path.toUtf8();
    RarOpenInfo info{};
    info.ArchivePath = bytes.constData();
    info.OpenMode = mode;
    info.CommentBuf = comment_;
    info.CommentBufSize = sizeof comment_;
    handle_ = api_.open(&info);
    openResult_ = handle_ != 0 ? 0 : info.OpenResult != 0 ? int32_t(info.OpenResult) : RAR_EOPEN;
}

RarArchive::~RarArchive()
{
    if (handle_ != 0)
        api_.close(handle_);
}

AceArchive::AceArchive(const AceLibrary& api, const QString& path, uint32_t mode) : api_(api)
{
    const QByteArray bytes = path.toUtf8();
    AceOpenInfo info{};
    info.ArchivePath = bytes.constData();
    info.OpenMode = mode;
    handle_ = api_.open(&info);
    openResult_ = info.OpenResult != 0 ? int32_t(info.OpenResult) : handle_ == 0 ? -1 : 0;
}

bool AceArchive::close()
{
    if (handle_ == 0)
        return false;
    const bool failed = api_.close(handle_) != 0;
    handle_ = 0;
    return failed;
}

}
