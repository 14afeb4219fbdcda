// unace.so: the ACE entry walk over our own decoder (AceArchive reads the blocks of every volume, AceDecoder
// unpacks, AceCipher decrypts). Members are read in archive order; a solid member needs the dictionary of the
// members before it, so those are decoded first when they were skipped.
#include "AceArchive.h"
#include "AceCipher.h"
#include "AceDecoder.h"
#include "ArchiverAce.h"
#include "Backend.h"
#include "EntryOutput.h"
#include "EntryGuard.h"
#include "FileIo.h"
#include "NameDecode.h"
#include "SafeWriter.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr size_t kChunk = 64 * 1024;  // a multiple of the cipher's 8-byte groups

struct AceHandle {
    std::string path;
    uint32_t mode = ACE_OPEN_LIST;
    ace::Archive archive;
    std::vector<int> fds;  // per volume, opened when first read
    size_t next = 0;       // the member the next header read delivers
    bool pending = false;  // the member before `next` was read and not processed yet
    std::optional<std::string> password;
    AceProcessDataProc dataProc = nullptr;
    std::unique_ptr<ace::Decoder> decoder;
    size_t decoded = 0;  // members before this index have passed through the dictionary
    // The writer of the last output folder: the members of one extraction share it.
    std::string writerDir;
    std::unique_ptr<arc::SafeWriter> writer;

    ~AceHandle()
    {
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
    }

    int volumeFd(size_t v)
    {
        if (fds.size() < archive.volumes.size())
            fds.resize(archive.volumes.size(), -1);
        if (fds[v] < 0)
            fds[v] = ::open(archive.volumes[v].c_str(), O_RDONLY | O_CLOEXEC);
        return fds[v];
    }
};

// A member's packed bytes, part after part through its volumes, decrypted when it is encrypted.
class MemberSource final : public ace::ByteSource {
public:
    MemberSource(AceHandle& h, const ace::Member& m, ace::Cipher* cipher) : h_(h), m_(m), cipher_(cipher)
    {
        if (cipher_)
            cipher_->restart();
    }
    long next(const uint8_t*& data) override
    {
        size_t filled = 0;
        while (filled < kChunk && part_ < m_.parts.size()) {
            const ace::Part& p = m_.parts[part_];
            if (inPart_ == p.size) {
                ++part_;
                inPart_ = 0;
                continue;
            }
            const size_t n = size_t(std::min<uint64_t>(kChunk - filled, p.size - inPart_));
            const int fd = h_.volumeFd(p.volume);
            if (fd < 0 || !arc::ReadAt(fd, p.offset + inPart_, buf_ + filled, n))
                return -1;
            filled += n;
            inPart_ += n;
        }
        if (filled == 0)
            return m_.complete ? 0 : -1;
        if (cipher_)
            cipher_->decrypt(buf_, filled & ~size_t(7));
        data = buf_;
        return long(filled);
    }

private:
    AceHandle& h_;
    const ace::Member& m_;
    ace::Cipher* cipher_;
    size_t part_ = 0;
    uint64_t inPart_ = 0;
    uint8_t buf_[kChunk];
};

// Counts the CRC and the length of what passes on to the target (nullptr: only checked), and tells the data
// callback: of each block, or, for a member decoded only to reach a later one (`pacing`), at every MiB.
class CheckSink final : public arc::DataSink {
public:
    CheckSink(arc::DataSink* target, AceProcessDataProc proc, bool pacing)
        : target_(target), proc_(proc), pacing_(pacing)
    {
    }
    int consume(const void* data, size_t size) override
    {
        crc_ = uint32_t(::crc32(crc_, static_cast<const Bytef*>(data), uInt(size)));
        const uint64_t before = total_;
        total_ += size;
        if (target_)
            if (const int r = target_->consume(data, size))
                return r;
        if (!proc_)
            return ARC_OK;
        bool goOn = true;
        if (!pacing_)
            goOn = proc_(static_cast<unsigned char*>(const_cast<void*>(data)), int32_t(size)) != 0;
        else if ((before >> 20) != (total_ >> 20))
            goOn = proc_(nullptr, 0) != 0;
        return goOn ? ARC_OK : ARC_ERR_STOPPED;
    }
    uint32_t crc() const { return crc_; }
    uint64_t total() const { return total_; }

private:
    arc::DataSink* target_;
    AceProcessDataProc proc_;
    bool pacing_;
    uint32_t crc_ = uint32_t(::crc32(0, nullptr, 0));
    uint64_t total_ = 0;
};

std::string EntryName(const ace::Member& m)
{
    std::string name = arc::DecodeName(m.rawName);
    for (char& c : name)
        if (c == '\\')
            c = '/';
    return name;
}

// Decodes member i into target (nullptr: only checked; pacing: only to reach a later member). 0,
// ACE_PASSWORD_NEEDED, or an archiver error number (ARC_ERR_STOPPED when the data callback said so).
int Decode(AceHandle& h, size_t i, arc::DataSink* target, bool pacing = false)
{
    const ace::Member& m = h.archive.members[i];
    if (m.folder())
        return ARC_OK;
    if (m.encrypted() && !h.password)
        return ACE_PASSWORD_NEEDED;
    if (m.compression > ace::kBlocked)
        return ARC_ERR_UNSUPPORTED_METHOD;
    if (m.encrypted() && m.packedSize % 8 != 0)
        return ARC_ERR_CHECKSUM;
    if (!h.decoder) {
        h.decoder.reset(new (std::nothrow) ace::Decoder);
        if (!h.decoder)
            return ARC_ERR_NO_MEMORY;
    }
    if (!m.solid())
        h.decoder->resetDictionary();
    std::unique_ptr<ace::Cipher> cipher;
    if (m.encrypted())
        cipher = std::make_unique<ace::Cipher>(*h.password);
    auto source = std::make_unique<MemberSource>(h, m, cipher.get());
    CheckSink sink(target, h.dataProc, pacing);
    int r = m.compression == ace::kStored ? h.decoder->store(*source, m.size, sink)
                                           : h.decoder->unpack(*source, m.size, m.compression == ace::kBlocked, sink);
    if (r == ARC_OK && (sink.total() != m.size || sink.crc() != m.crc))
        r = ARC_ERR_CHECKSUM;
    // Wrong passwords show only as garbage: any failure of an encrypted member is reported as one.
    if (m.encrypted() && (r == ARC_ERR_CHECKSUM))
        r = ARC_ERR_PASSWORD;
    return r;
}

// Brings the dictionary up to member i: solid members go on from every member before them. 0 or
// ARC_ERR_STOPPED.
int CatchUp(AceHandle& h, size_t i)
{
    if (!h.archive.members[i].solid()) {
        h.decoded = i;
        return ARC_OK;
    }
    for (; h.decoded < i; ++h.decoded)
        if (Decode(h, h.decoded, nullptr, true) == ARC_ERR_STOPPED)
            return ARC_ERR_STOPPED;  // any other failure shows in member i's own check
    return ARC_OK;
}

int Extract(AceHandle& h, size_t i, const char* destPath)
{
    const ace::Member& m = h.archive.members[i];
    const std::string entry = EntryName(m);
    std::string outDir, relative;
    arc::SplitDestination(destPath ? destPath : "", entry, outDir, relative);
    std::vector<std::string> parts;
    if (!arc::SplitEntryPath(relative, false, parts) || parts.empty())
        return ARC_ERR_UNSAFE_PATH;
    if (m.encrypted() && !h.password)
        return ACE_PASSWORD_NEEDED;
    if (!h.writer || h.writerDir != outDir) {
        h.writer.reset();
        auto writer = std::make_unique<arc::SafeWriter>();
        if (const int r = writer->open(outDir, arc::WritePolicy{}))
            return r;
        h.writer = std::move(writer);
        h.writerDir = outDir;
    }
    arc::SafeWriter& writer = *h.writer;
    if (m.folder())
        return writer.makeDirectory(parts);
    arc::WriteFacts facts;
    facts.mtime = arc::FromDosStamp(uint16_t(m.dosDateTime >> 16), uint16_t(m.dosDateTime));
    facts.readOnly = (m.attributes & 0x01) != 0;
    return arc::WriteFileEntry(writer, parts, facts, [&](arc::DataSink& file) { return Decode(h, i, &file); });
}

void FillHeader(const AceHandle& h, const ace::Member& m, AceEntryHeader* out)
{
    std::memset(out, 0, sizeof *out);
    arc::CopyText(out->ArchiveName, sizeof out->ArchiveName, h.path);
    arc::CopyText(out->EntryName, sizeof out->EntryName, EntryName(m));
    out->Flags = m.flags;
    out->PackedSize = m.packedSize;
    out->UnpackedSize = m.size;
    out->FileCrc = m.crc;
    out->DosDateTime = m.dosDateTime;
    out->HostOs = h.archive.hostOs;
    out->Method = m.compression;
    out->Attributes = m.attributes;
}

}  // namespace

extern "C" {

static intptr_t OpenAce(AceOpenInfo* info)
{
    if (!info)
        return 0;
    info->OpenResult = ACE_OK;
    if (!info->ArchivePath || !*info->ArchivePath) {
        info->OpenResult = ARC_ERR_CANNOT_OPEN;
        return 0;
    }
    std::unique_ptr<AceHandle> h(new (std::nothrow) AceHandle);
    if (!h) {
        info->OpenResult = ARC_ERR_NO_MEMORY;
        return 0;
    }
    h->path = info->ArchivePath;
    h->mode = info->OpenMode;
    if (const int r = ace::ReadArchive(h->path, h->archive)) {
        info->OpenResult = uint32_t(r);
        return 0;
    }
    if (h->archive.members.empty() && h->archive.broken) {
        info->OpenResult = ARC_ERR_BROKEN_HEADER;
        return 0;
    }
    return reinterpret_cast<intptr_t>(h.release());
}

static int ReadAceHeader(intptr_t handle, AceEntryHeader* header)
{
    auto* h = reinterpret_cast<AceHandle*>(handle);
    if (!h || !header)
        return ARC_ERR_COMMAND;
    h->pending = false;  // reading on skips the member in hand
    if (h->next >= h->archive.members.size())
        return h->archive.broken ? int(ARC_ERR_BROKEN_HEADER) : int(ACE_END_OF_ARCHIVE);
    FillHeader(*h, h->archive.members[h->next], header);
    ++h->next;
    h->pending = true;
    return ACE_OK;
}

static int ProcessAceFile(intptr_t handle, int operation, const char* destPath)
{
    auto* h = reinterpret_cast<AceHandle*>(handle);
    if (!h || !h->pending)
        return ARC_ERR_COMMAND;
    h->pending = false;
    const size_t i = h->next - 1;
    const ace::Member& m = h->archive.members[i];
    // The probes learn of a password from the skip as well.
    if (m.encrypted() && !h->password && !m.folder())
        return ACE_PASSWORD_NEEDED;
    if (operation == ACE_SKIP)
        return ACE_OK;
    if ((operation != ACE_TEST && operation != ACE_EXTRACT) || h->mode != ACE_OPEN_EXTRACT)
        return ARC_ERR_COMMAND;
    if (!m.complete)
        return ARC_ERR_READ;  // a later volume is missing
    if (const int r = CatchUp(*h, i))
        return r;
    const int r = operation == ACE_TEST ? Decode(*h, i, nullptr) : Extract(*h, i, destPath);
    h->decoded = i + 1;
    return r;
}

static int SetAcePassword(intptr_t handle, const char* password)
{
    auto* h = reinterpret_cast<AceHandle*>(handle);
    if (!h)
        return ARC_ERR_COMMAND;
    if (password && *password)
        h->password = std::string(password);
    else
        h->password.reset();
    return ACE_OK;
}

static int SetAceDataProc(intptr_t handle, AceProcessDataProc callback)
{
    auto* h = reinterpret_cast<AceHandle*>(handle);
    if (!h)
        return ARC_ERR_COMMAND;
    h->dataProc = callback;
    return ACE_OK;
}

static int CloseAce(intptr_t handle)
{
    delete reinterpret_cast<AceHandle*>(handle);
    return ACE_OK;
}

// The exported entry points: each body runs guarded, so that no exception reaches the caller.

BRSK_ARCHIVER_API intptr_t ACEOpenArchive(AceOpenInfo* info)
{
    intptr_t handle = 0;
    const int r = arc::Guarded(int(ARC_ERR_NO_MEMORY), int(ARC_ERR_BROKEN_HEADER), [&] {
        handle = OpenAce(info);
        return int(ACE_OK);
    });
    if (r != ACE_OK && info)
        info->OpenResult = uint32_t(r);
    return r == ACE_OK ? handle : 0;
}

BRSK_ARCHIVER_API int ACEReadHeader(intptr_t handle, AceEntryHeader* header)
{
    return arc::Guarded(int(ARC_ERR_NO_MEMORY), int(ARC_ERR_BROKEN_HEADER),
                        [&] { return ReadAceHeader(handle, header); });
}

BRSK_ARCHIVER_API int ACEProcessFile(intptr_t handle, int operation, const char* destPath)
{
    return arc::Guarded(int(ARC_ERR_NO_MEMORY), int(ARC_ERR_BROKEN_HEADER),
                        [&] { return ProcessAceFile(handle, operation, destPath); });
}

BRSK_ARCHIVER_API int ACESetPassword(intptr_t handle, const char* password)
{
    return arc::Guarded(int(ARC_ERR_NO_MEMORY), int(ARC_ERR_BROKEN_HEADER),
                        [&] { return SetAcePassword(handle, password); });
}

BRSK_ARCHIVER_API int ACESetProcessDataProc(intptr_t handle, AceProcessDataProc callback)
{
    return arc::Guarded(int(ARC_ERR_NO_MEMORY), int(ARC_ERR_BROKEN_HEADER),
                        [&] { return SetAceDataProc(handle, callback); });
}

BRSK_ARCHIVER_API int ACECloseArchive(intptr_t handle)
{
    return arc::Guarded(int(ARC_ERR_NO_MEMORY), int(ARC_ERR_BROKEN_HEADER), [&] { return CloseAce(handle); });
}

}  // extern "C"
