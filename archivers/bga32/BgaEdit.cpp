#include "BgaEdit.h"

#include "BgaHeader.h"
#include "FileIo.h"
#include "Match.h"
#include "NameDecode.h"
#include "WorkFile.h"

#include <unistd.h>

#include <vector>

namespace bga {

namespace {

struct Archive {
    ~Archive()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int fd = -1;
    uint64_t size = 0;
    uint64_t end = 0; // after the last member: what follows is kept as it is
    std::vector<Member> members;
};

int ReadMembers(const std::string& path, Archive& a)
{
    if (const int r = arc::OpenArchiveFile(path, a.fd, a.size))
        return r;
    uint64_t pos = 0;
    for (;;) {
        Member m;
        const int r = ReadMember(a.fd, a.size, pos, m);
        if (r == -1)
            break;
        if (r != ARC_OK)
            return r;
        if (m.end() > a.size)
            return ARC_ERR_READ;
        pos = m.end();
        a.members.push_back(std::move(m));
    }
    a.end = pos;
    return a.members.empty() ? ARC_ERR_NOT_ARCHIVE : ARC_OK;
}

struct Edit {
    enum Kind { Keep, Drop, Rename } kind = Keep;
    std::vector<uint8_t> header; // Rename: the new header with its names
};

int Rewrite(const std::string& path, const Archive& a, const std::vector<Edit>& edits)
{
    arc::Replacement out;
    if (const int r = out.open(path))
        return r;
    std::vector<uint8_t> buf(256 * 1024);
    for (size_t i = 0; i < a.members.size(); ++i) {
        const Member& m = a.members[i];
        int r = ARC_OK;
        switch (edits[i].kind) {
        case Edit::Drop:
            continue;
        case Edit::Rename:
            r = arc::WriteAll(out.fd(), edits[i].header.data(), edits[i].header.size());
            if (r == ARC_OK)
                r = arc::CopyRange(a.fd, out.fd(), m.dataOffset(), m.packedSize, buf);
            break;
        case Edit::Keep:
            r = arc::CopyRange(a.fd, out.fd(), m.offset, m.end() - m.offset, buf);
            break;
        }
        if (r != ARC_OK)
            return r;
    }
    if (const int r = arc::CopyRange(a.fd, out.fd(), a.end, a.size - a.end, buf))
        return r;
    return out.commit(arc::Replacement::ModeFor(path));
}

int Fail(arc::Job& job, std::string_view what, int error)
{
    job.reportLine("エラー", what, error);
    return error;
}

// The stored bytes of a new path ("/" between folders) beside the old stored name: folder ending in "\" (all
// of it for a folder entry) and file name.
void StoredPath(const Member& old, std::string path, std::string& folder, std::string& file)
{
    const bool isFolder = old.isDirectory();
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    const size_t slash = isFolder ? path.size() : path.rfind('/');
    const std::string oldRaw = old.folder + old.file;
    folder = slash == std::string::npos ? std::string() : arc::StoredNameLike(oldRaw, path.substr(0, slash) + '/');
    file = slash == std::string::npos ? arc::StoredNameLike(oldRaw, path)
                                      : isFolder ? std::string() : arc::StoredNameLike(oldRaw, path.substr(slash + 1));
    // "/" is never a CP932 trail byte, so the stored separator can be put in byte by byte.
    for (char& c : folder)
        if (c == '/')
            c = '\\';
}

}

int DeleteCommand(arc::Job& job)
{
    const arc::Request& req = job.request();
    // An empty selection deletes nothing: without names the command would otherwise mean every member.
    if (req.names.empty())
        return Fail(job, req.archive, ARC_ERR_FILE_NOT_FOUND);
    Archive a;
    if (const int r = ReadMembers(req.archive, a))
        return Fail(job, req.archive, r);
    arc::EntryMatcher matcher(req.names, req.fullPathMatch, true);
    std::vector<Edit> edits(a.members.size());
    std::vector<std::string> deleted;
    for (size_t i = 0; i < a.members.size(); ++i) {
        std::string path = a.members[i].path();
        if (matcher.matches(path)) {
            edits[i].kind = Edit::Drop;
            deleted.push_back(std::move(path));
        }
    }
    if (deleted.empty())
        return Fail(job, req.archive, ARC_ERR_FILE_NOT_FOUND);
    if (const int r = Rewrite(req.archive, a, edits))
        return Fail(job, req.archive, r);
    for (const std::string& path : deleted)
        job.reportLine("削除", path);
    return ARC_OK;
}

int RenameCommand(arc::Job& job)
{
    const arc::Request& req = job.request();
    // The old name is the one plain name of the line; the new one came with -f. A new name with blanks comes
    // quoted, and a quoted token is never read as a switch: "-f..." in quotes after the old name is taken here.
    std::vector<std::string> names = req.names;
    std::string newName = req.value;
    if (newName.empty() && names.size() == 2 && names[1].rfind("-f", 0) == 0) {
        newName = names[1].substr(2);
        names.pop_back();
    }
    if (names.size() != 1)
        return Fail(job, req.archive, ARC_ERR_COMMAND);
    if (newName.empty() || newName == "/")
        return Fail(job, names.front(), ARC_ERR_NAME_NEEDED);
    Archive a;
    if (const int r = ReadMembers(req.archive, a))
        return Fail(job, req.archive, r);
    arc::EntryMatcher isOld(names, true, true), isNew({newName}, true, true);
    int target = -1;
    for (size_t i = 0; i < a.members.size(); ++i) {
        const std::string path = a.members[i].path();
        if (target < 0 && isOld.matches(path))
            target = int(i);
        else if (isNew.matches(path))
            return Fail(job, newName, ARC_ERR_NAME_TAKEN);
    }
    if (target < 0)
        return Fail(job, names.front(), ARC_ERR_FILE_NOT_FOUND);
    const Member& m = a.members[size_t(target)];
    std::string folder, file;
    StoredPath(m, newName, folder, file);
    if (folder.size() > 0xFFFF || file.size() > 0xFFFF)
        return Fail(job, newName, ARC_ERR_PATH_TOO_LONG);
    std::vector<Edit> edits(a.members.size());
    edits[size_t(target)].kind = Edit::Rename;
    edits[size_t(target)].header = RenamedHeader(m, folder, file);
    if (const int r = Rewrite(req.archive, a, edits))
        return Fail(job, req.archive, r);
    job.reportLine("名前変更", names.front() + " -> " + newName);
    return ARC_OK;
}

}
