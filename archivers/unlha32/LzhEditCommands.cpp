#include "LzhEditCommands.h"

#include "LzhEdit.h"
#include "Match.h"
#include "NameDecode.h"

namespace lzh {
namespace {

// The member's path as the listing shows it: decoded first, then "\" taken as a separator, folders ending in "/".
std::string ListedPath(const LzhEdit::Member& m)
{
    std::string name = arc::DecodePath(m.rawName);
    if (m.method == "-lhd-" && !name.empty() && name.back() != '/')
        name += '/';
    return name;
}

}  // namespace

int DeleteCommand(arc::Job& job)
{
    const arc::Request& req = job.request();
    if (req.names.empty()) {
        job.reportLine("エラー", req.archive, ARC_ERR_FILE_NOT_FOUND);
        return ARC_ERR_FILE_NOT_FOUND;
    }
    arc::EntryMatcher matcher(req.names, req.fullPathMatch, true);
    std::vector<std::string> deleted;
    int rc = LzhEdit::DeleteMembers(req.archive, [&](const LzhEdit::Member& m) {
        std::string path = ListedPath(m);
        bool hit = matcher.matches(path);
        if (hit)
            deleted.push_back(std::move(path));
        return hit;
    });
    if (rc != 0) {
        job.reportLine("エラー", req.archive, rc);
        return rc;
    }
    for (const std::string& path : deleted)
        job.reportLine("削除", path);
    return 0;
}

int RenameCommand(arc::Job& job)
{
    const arc::Request& req = job.request();
    // The old name is the one plain name of the line; the new one came with -gr. A new name with blanks must be
    // quoted, and a quoted token is never read as a switch: "-gr..." in quotes after the old name is taken here.
    std::vector<std::string> names = req.names;
    std::string newName = req.value;
    if (newName.empty() && names.size() == 2 && names[1].rfind("-gr", 0) == 0) {
        newName = names[1].substr(3);
        names.pop_back();
    }
    if (names.size() != 1 || newName.empty()) {
        job.reportLine("エラー", req.archive, ARC_ERR_COMMAND);
        return ARC_ERR_COMMAND;
    }
    arc::EntryMatcher isOld(names, true, true);
    arc::EntryMatcher isNew({newName}, true, true);
    int rc = LzhEdit::RenameMember(
        req.archive, [&](const LzhEdit::Member& m) { return isOld.matches(ListedPath(m)); },
        [&](const LzhEdit::Member& m) { return isNew.matches(ListedPath(m)); }, newName);
    if (rc != 0) {
        job.reportLine("エラー", names.front(), rc);
        return rc;
    }
    job.reportLine("名前変更", names.front() + " -> " + newName);
    return 0;
}

}  // namespace lzh
