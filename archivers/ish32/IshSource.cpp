#include "IshSource.h"

#include "ArchiverCommon.h"
#include "Backend.h"

#include <unistd.h>

#include <cstdio>
#include <set>

namespace ish {

namespace {

constexpr uint64_t kBinaryGiveUp = 4 << 20;   // a binary file without a header this far in is no ISH text
constexpr uint64_t kHeaderWithin = 16 << 20;  // nor is any file: the type probe reads every unknown file
constexpr size_t kMaxSiblingTries = 1024;     // names tried for missing volumes, whatever the headers claim

// Appends the segments of one text to out. 0, ARC_ERR_CANNOT_OPEN, or ARC_ERR_STOPPED when the progress
// callback, asked at every MiB read, said so.
int ReadText(const std::string& path, std::deque<Segment>& out, arc::Progress* progress)
{
    int fd = -1;
    uint64_t size = 0;
    const int r = arc::OpenArchiveFile(path, fd, size);
    if (r != ARC_OK) {
        if (fd >= 0)
            ::close(fd);
        return ARC_ERR_CANNOT_OPEN;
    }
    TextParser parser(out);
    std::vector<char> buf(1 << 16);
    uint64_t read = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n < 0) {
            ::close(fd);
            return ARC_ERR_CANNOT_OPEN;
        }
        if (n == 0)
            break;
        parser.feed(std::string_view(buf.data(), size_t(n)));
        read += uint64_t(n);
        if (progress && progress->paced(read)) {
            ::close(fd);
            return ARC_ERR_STOPPED;
        }
        if ((read >= kBinaryGiveUp && parser.hopeless()) || (read >= kHeaderWithin && !parser.found()))
            break;
    }
    ::close(fd);
    parser.finish();
    return ARC_OK;
}

// Where volume k of an item may be: the archive's own name with the volume's number, and the header's stem.
std::vector<std::string> SiblingNames(const std::string& path, const Item& item, size_t k)
{
    std::vector<std::string> names;
    char ext[16];
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash) && dot + 2 < path.size() &&
        (path[dot + 1] == 'i' || path[dot + 1] == 'I')) {
        std::snprintf(ext, sizeof ext, "%c%02zu", path[dot + 1], k);
        names.push_back(path.substr(0, dot + 1) + ext);
    }
    const std::string raw = item.header().rawName();
    const std::string stem = raw.substr(0, raw.find('.'));
    for (const char* form : {"i%02zu", "I%02zu"}) {
        std::snprintf(ext, sizeof ext, form, k);
        names.push_back(folder + stem + "." + ext);
    }
    return names;
}

}

int Load(const std::string& path, Source& source, arc::Progress* progress)
{
    if (const int r = ReadText(path, source.segments, progress))
        return r;
    source.items = Items(source.segments);
    // Segments of siblings go on at the end of the deque, where the items' segments stay put.
    std::set<std::string> tried{path};
    bool added = false;
    for (const Item& item : source.items) {
        if (!item.volumeSet())
            continue;
        const uint32_t count = item.header().volumes();
        for (uint32_t k = 1; k <= count && tried.size() < kMaxSiblingTries; ++k) {
            if (item.part(k))
                continue;
            for (const std::string& name : SiblingNames(path, item, k)) {
                std::deque<Segment> more;
                if (!tried.insert(name).second)
                    continue;
                if (const int r = ReadText(name, more, progress)) {
                    if (r == ARC_ERR_STOPPED)
                        return r;
                    continue;
                }
                for (Segment& s : more)
                    if (s.header.volume && s.header.setKey() == item.header().setKey()) {
                        source.segments.push_back(std::move(s));
                        added = true;
                    }
            }
        }
    }
    if (added)
        source.items = Items(source.segments);
    return source.items.empty() ? ARC_ERR_NOT_ARCHIVE : ARC_OK;
}

}
