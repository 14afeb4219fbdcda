// The LZH member walk of delete and rename, and a rewrite that drops every other member and renames one.
#include "FuzzFile.h"
#include "LzhEdit.h"
#include "NameDecode.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LzhEdit::Archive a;
    {
        FuzzFile file(data, size);
        if (!file.ok() || LzhEdit::ReadMembers(file.path(), a) != 0)
            return 0;
    }
    for (const LzhEdit::Member& m : a.members)
        if (m.offset + m.headerSize + m.dataSize > a.fileSize)
            std::abort();
    // The rewrite renames its work file over the archive, so it needs a real folder.
    static const std::string dir = [] {
        const char* t = std::getenv("TMPDIR");
        std::string d = std::string(t && *t ? t : "/tmp") + "/fuzz_lzhedit.XXXXXX";
        return std::string(mkdtemp(d.data()) ? d.c_str() : "/tmp");
    }();
    const std::string path = dir + "/a.lzh";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return 0;
    const bool whole = write(fd, data, size) == ssize_t(size);
    close(fd);
    if (whole) {
        std::vector<LzhEdit::Edit> edits(a.members.size());
        for (size_t i = 0; i < edits.size(); ++i) {
            if (i % 2)
                edits[i].kind = LzhEdit::Edit::Drop;
            else if (i == 0)
                edits[i] = {LzhEdit::Edit::Rename, arc::StoredNameLike(a.members[i].rawName, "新/name.txt")};
        }
        LzhEdit::Rewrite(path, a, edits);
    }
    unlink(path.c_str());
    return 0;
}
