#include "ArjReader.h"

#include "ArjDecoder.h"
#include "ArjHeader.h"
#include "NameDecode.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <vector>

namespace arj {

namespace {

constexpr uint8_t kHostUnix = 2;

bool IsLeadByte(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// True when the byte before `at` is a folder separator of its own, not the trail byte of a CP932 character.
bool SeparatorBefore(const std::string& raw, size_t at)
{
    size_t i = 0;
    while (i + 1 < at)
        i += IsLeadByte(uint8_t(raw[i])) ? 2 : 1;
    return i + 1 == at && (raw[i] == '/' || raw[i] == '\\');
}

// The stored name split where the header says the file name starts; where that position is missing or does not
// follow a separator, the whole name is decoded and split (never the raw bytes: 0x5C may be a trail byte).
std::string EntryPath(const std::string& raw, uint16_t filespec)
{
    if (filespec > 0 && filespec < raw.size() && SeparatorBefore(raw, filespec))
        return arc::DecodePath(std::string_view(raw).substr(0, filespec)) +
               arc::DecodePath(std::string_view(raw).substr(filespec));
    return arc::DecodePath(raw);
}

const char* MethodText(uint8_t method)
{
    static const char* const kNames[] = {"Stored", "Method 1", "Method 2", "Method 3", "Method 4"};
    return method < 5 ? kNames[method] : "Unknown";
}

struct Volume {
    std::string path;
    int fd = -1;
    uint64_t size = 0;
    uint8_t mainFlags = 0;
    uint8_t encryptionVersion = 0;
    uint64_t firstFile = 0; // offset of the first file header
};

struct Part {
    size_t volume;
    Header header;
};

class ArjReader final : public arc::Reader {
public:
    ~ArjReader() override
    {
        for (Volume& v : volumes_)
            if (v.fd >= 0)
                ::close(v.fd);
    }

    void configure(const arc::Request& req) override
    {
        skipBroken_ = req.skipBroken;
        password_ = req.password;
    }

    bool usePasswords(arc::Passwords& passwords) override
    {
        passwords_ = &passwords;
        // A password given with the command is the first one tried.
        if (!password_.empty())
            passwords.opened(password_);
        return true;
    }

    int open(const std::string& path) override
    {
        Volume v;
        v.path = path;
        const int r = arc::OpenArchiveFile(path, v.fd, v.size);
        volumes_.push_back(v);
        if (r != ARC_OK)
            return r;
        const int64_t main = FindMainHeader(v.fd, v.size);
        if (main < 0 || readMain(volumes_.back(), uint64_t(main)) != ARC_OK)
            return ARC_ERR_NOT_ARCHIVE;
        pos_ = volumes_.back().firstFile;
        return ARC_OK;
    }

    int next(arc::Entry& e) override
    {
        parts_.clear();
        if (error_ != ARC_OK)
            return error_;
        for (;;) {
            Volume& v = volumes_[current_];
            Header h;
            int r = ReadHeader(v.fd, v.size, pos_, h);
            if (r == -1) {
                // Having gone past damage, the walk ends with it, so that the damage is reported.
                if (!(v.mainFlags & kFlagVolume))
                    return damaged_ ? (error_ = ARC_ERR_BROKEN_HEADER) : -1;
                if ((r = enterNextVolume()) != ARC_OK)
                    return error_ = r;
                continue;
            }
            if (r != ARC_OK) {
                const int64_t at = skipBroken_ ? FindNextHeader(v.fd, v.size, pos_ + 1) : -1;
                if (at < 0)
                    return error_ = r;
                damaged_ = true;
                pos_ = uint64_t(at);
                continue;
            }
            pos_ = h.dataOffset + h.packedSize;
            // Volume labels and chapter marks carry nothing to write; a main header here is one found by going
            // past damage.
            if (h.fileType == kTypeMain || h.fileType == kTypeLabel || h.fileType == kTypeChapter)
                continue;
            // A part continued from a volume before this one, met without its start: the start is missing.
            incomplete_ = (h.flags & kFlagContinued) != 0;
            parts_.push_back({current_, h});
            followParts();
            fill(e);
            return ARC_OK;
        }
    }

    int readData(arc::DataSink& sink) override
    {
        if (parts_.empty())
            return ARC_ERR_READ;
        const Header& first = parts_.front().header;
        if (first.fileType == kTypeDirectory)
            return ARC_OK;
        if (incomplete_)
            return ARC_ERR_MISSING_DATA;
        if (!(first.flags & kFlagGarbled))
            return decode(sink, nullptr);
        // Only the original XOR garbling is known; the later GOST form is not.
        if (volumes_[parts_.front().volume].encryptionVersion > 1)
            return ARC_ERR_UNSUPPORTED_METHOD;
        // Garbling has no check value: a password is known to be right only when the data decodes with its
        // CRCs. Each candidate is tried on the data alone before anything is handed on; that work still paces
        // the progress callback, so that a stop ends it.
        class Discard final : public arc::DataSink {
        public:
            explicit Discard(arc::DataSink& outer) : outer_(outer) {}
            int consume(const void*, size_t size) override { return outer_.pace(size); }

        private:
            arc::DataSink& outer_;
        } discard(sink);
        std::string password;
        const auto opens = [&](const std::string& candidate, int& r) {
            r = decode(discard, &candidate);
            return r == ARC_OK;
        };
        int r = ARC_ERR_PASSWORD;
        if (passwords_) {
            for (arc::PasswordTries tries(*passwords_, entryPath_); tries.next(password);) {
                if (opens(password, r)) {
                    tries.opened();
                    break;
                }
                if (r != ARC_ERR_CHECKSUM)
                    return r; // damage that no password explains, or a stop
            }
        } else if (!password_.empty() && opens(password_, r)) {
            password = password_;
        }
        if (r != ARC_OK)
            return r == ARC_ERR_STOPPED ? r : ARC_ERR_PASSWORD;
        return decode(sink, &password);
    }

private:
    // The parts of the entry in hand, one after the other; password: nullptr when not garbled.
    int decode(arc::DataSink& sink, const std::string* password)
    {
        for (const Part& part : parts_) {
            const Header& h = part.header;
            const Volume& v = volumes_[part.volume];
            if (h.dataOffset + h.packedSize > v.size)
                return ARC_ERR_READ;
            PartSource src;
            src.fd = v.fd;
            src.offset = h.dataOffset;
            src.packedSize = h.packedSize;
            src.originalSize = h.originalSize;
            src.crc = h.crc;
            src.method = h.method;
            src.password = password;
            src.garbleModifier = h.garbleModifier;
            if (const int r = DecodePart(src, sink))
                return r;
        }
        return ARC_OK;
    }

    int readMain(Volume& v, uint64_t offset)
    {
        Header main;
        if (ReadHeader(v.fd, v.size, offset, main) != ARC_OK || main.fileType != kTypeMain)
            return ARC_ERR_NOT_ARCHIVE;
        v.mainFlags = main.flags;
        v.encryptionVersion = main.encryptionVersion;
        v.firstFile = main.dataOffset;
        return ARC_OK;
    }

    // Opens the volume after the current one (once) and makes it current. 0 or ARC_ERR_MISSING_DATA.
    int enterNextVolume()
    {
        if (current_ + 1 == volumes_.size()) {
            Volume v;
            v.path = NextVolumeName(volumes_[current_].path);
            const int r = v.path.empty() ? ARC_ERR_CANNOT_OPEN : arc::OpenArchiveFile(v.path, v.fd, v.size);
            const bool ok = r == ARC_OK && readMain(v, 0) == ARC_OK;
            if (!ok) {
                if (v.fd >= 0)
                    ::close(v.fd);
                return ARC_ERR_MISSING_DATA;
            }
            volumes_.push_back(v);
        }
        ++current_;
        pos_ = volumes_[current_].firstFile;
        return ARC_OK;
    }

    // A member that continues in the next volume: its parts there, each the first file of its volume.
    void followParts()
    {
        uint64_t position = parts_.back().header.originalSize;
        while (parts_.back().header.flags & kFlagVolume) {
            int r = enterNextVolume();
            Header h;
            if (r == ARC_OK) {
                const Volume& v = volumes_[current_];
                r = ReadHeader(v.fd, v.size, pos_, h);
                if (r == ARC_OK && (!(h.flags & kFlagContinued) || h.name != parts_.front().header.name ||
                                    h.partPosition != position))
                    r = ARC_ERR_BROKEN_HEADER;
            }
            if (r != ARC_OK) {
                // This member cannot be completed, and whatever followed it is out of reach.
                incomplete_ = true;
                error_ = r == -1 ? ARC_ERR_MISSING_DATA : r;
                return;
            }
            pos_ = h.dataOffset + h.packedSize;
            position += h.originalSize;
            parts_.push_back({current_, h});
        }
    }

    void fill(arc::Entry& e)
    {
        const Header& h = parts_.front().header;
        e.path = EntryPath(h.name, h.filespecPosition);
        e.kind = h.fileType == kTypeDirectory ? arc::EntryKind::Directory : arc::EntryKind::File;
        e.size = e.packedSize = 0;
        for (const Part& p : parts_) {
            e.size += p.header.originalSize;
            e.packedSize += p.header.packedSize;
        }
        e.crc = h.crc;
        if (h.hostOs == kHostUnix) {
            // The Unix arj stores seconds since the epoch where DOS writers put a DOS stamp (arj itself reads
            // them so).
            e.mtime = int64_t(h.dosStamp);
            e.mode = h.accessMode & 0777;
            e.hasMode = true;
        } else {
            e.mtime = arc::FromDosStamp(uint16_t(h.dosStamp >> 16), uint16_t(h.dosStamp));
            e.dosAttributes = uint8_t(h.accessMode & 0x27);
        }
        e.encrypted = (h.flags & kFlagGarbled) != 0;
        e.osType = h.hostOs;
        e.flags = h.flags;
        e.method = MethodText(h.method);
        entryPath_ = e.path;
    }

    std::vector<Volume> volumes_;
    size_t current_ = 0;
    uint64_t pos_ = 0;            // next header in the current volume
    std::vector<Part> parts_;     // of the entry in hand
    bool incomplete_ = false;
    int error_ = ARC_OK;          // the walk cannot go on: answered by every later next()
    bool skipBroken_ = false;
    bool damaged_ = false;        // gone past a damaged header
    std::string password_;        // from the command line
    arc::Passwords* passwords_ = nullptr;
    std::string entryPath_;       // of the entry in hand, for the password prompt
};

}

std::unique_ptr<arc::Reader> MakeReader() { return std::make_unique<ArjReader>(); }

int CheckArchive(const char* path, int)
{
    ArjReader reader;
    return reader.open(path) == ARC_OK ? 1 : 0;
}

std::string NextVolumeName(const std::string& path)
{
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + ".a01";
    const std::string ext = path.substr(dot + 1);
    const bool upper = !ext.empty() && ext[0] >= 'A' && ext[0] <= 'Z';
    int number = 0; // of this file in the set
    if (ext.size() == 3 && (ext[0] == 'a' || ext[0] == 'A') && isdigit(uint8_t(ext[1])) && isdigit(uint8_t(ext[2])))
        number = (ext[1] - '0') * 10 + (ext[2] - '0');
    else if (ext.size() == 3 && isdigit(uint8_t(ext[0])) && isdigit(uint8_t(ext[1])) && isdigit(uint8_t(ext[2])))
        number = std::stoi(ext);
    if (number + 1 > 999)
        return std::string();
    char next[16];
    if (number + 1 < 100)
        std::snprintf(next, sizeof next, "%c%02d", upper ? 'A' : 'a', number + 1);
    else
        std::snprintf(next, sizeof next, "%03d", number + 1);
    return path.substr(0, dot + 1) + next;
}

}
