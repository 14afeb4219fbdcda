// unrar.so: the RAR entry walk over libarchive (RAR 4 and RAR 5). libarchive reads and unpacks the data; the
// stored CRC, the encryption of RAR 5 entries and the DOS attributes come from our own header walk (RarHeaders).
// libarchive cannot decrypt RAR entries: an archive with encrypted entries or headers is handed to it in plain
// form (RarPlainStream), its data decrypted by our own code with the password set. Without the password, or with
// a wrong one, an encrypted entry answers RAR_BAD_PASSWORD and nothing is written; an archive whose headers are
// encrypted opens, and its first header read answers RAR_BAD_PASSWORD until a password opens the headers.
#include "ArchiverRar.h"
#include "Backend.h"
#include "EntryOutput.h"
#include "EntryGuard.h"
#include "NameDecode.h"
#include "RarCrypto.h"
#include "RarHeaders.h"
#include "RarPlainStream.h"
#include "SafeWriter.h"

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr size_t kBlock = 64 * 1024;

struct RarArchive {
    std::string path;
    int mode = RAR_OPEN_LIST;
    rar::Walk walk;
    struct archive* reader = nullptr;
    struct archive_entry* entry = nullptr;  // the entry of the last header read, until processed
    size_t index = 0;                       // entries read so far
    rar::EntryFacts facts;
    std::string name;                       // decoded, "/" between folders
    bool pending = false;                   // a header was read and its entry not processed yet
    bool locked = false;                    // the headers are encrypted and not opened yet
    std::string password;
    std::unique_ptr<rar::PlainStream> plain;
    bool tweakedCrc = false;                // the entry in hand: compare the CRC in its transformed form
    uint8_t hashKey[32] = {};
    RarProcessDataProc dataProc = nullptr;
    rar::KeyCache keys;                     // every key derived in this run
    // The key of an encrypted entry is set before libarchive reads its header, which may read on into the data.
    size_t keyFor = SIZE_MAX;               // the entry whose key was looked for, and with which password
    std::string keyPassword;
    int keyResult = RAR_OK;
    bool reread = false;                    // libarchive holds data of the entry in hand read without its key

    ~RarArchive()
    {
        if (reader)
            archive_read_free(reader);
        std::fill(password.begin(), password.end(), '\0');
        std::fill(keyPassword.begin(), keyPassword.end(), '\0');
        std::memset(hashKey, 0, sizeof hashKey);
    }
};

struct archive* NewReader()
{
    struct archive* a = archive_read_new();
    if (a) {
        archive_read_support_format_rar(a);
        archive_read_support_format_rar5(a);
    }
    return a;
}

// libarchive over the file itself, or over the plain form when anything is encrypted. A RAR result.
int StartReader(RarArchive& ar)
{
    ar.reader = NewReader();
    if (!ar.reader)
        return RAR_NO_MEMORY;
    int rc;
    if (!ar.walk.plain.empty()) {
        ar.plain = std::make_unique<rar::PlainStream>(ar.path, std::move(ar.walk.plain));
        ar.walk.plain.clear();
        rc = ar.plain->ok() ? ar.plain->open(ar.reader) : ARCHIVE_FATAL;
    } else {
        // Every volume found, in order: libarchive reads the data of a split entry across them.
        std::vector<const char*> volumes;
        for (const std::string& v : ar.walk.volumes)
            volumes.push_back(v.c_str());
        if (volumes.empty())
            volumes.push_back(ar.path.c_str());
        volumes.push_back(nullptr);
        rc = archive_read_open_filenames(ar.reader, volumes.data(), 10240);
    }
    return rc == ARCHIVE_OK ? RAR_OK : RAR_BAD_ARCHIVE;
}

// Derives the key of encrypted entry `index` with the password set now and gives it to the plain stream; the
// answer is kept for its processing. RAR_OK, RAR_BAD_PASSWORD (no password, a cipher we do not have, a check
// value that does not match) or RAR_BAD_DATA (a refused field).
int UnlockEntry(RarArchive& ar, size_t index)
{
    const rar::CryptInfo& c = ar.walk.entries[index].crypt;
    ar.keyFor = index;
    ar.keyPassword = ar.password;
    ar.tweakedCrc = false;
    int& rc = ar.keyResult;
    if (c.refused)
        return rc = RAR_BAD_DATA;  // an iteration count past the format's limit: no work is spent on it
    if (c.version == 0 || ar.password.empty() || !ar.plain)
        return rc = RAR_BAD_PASSWORD;
    const int entry = int(index);
    if (c.version == 3) {
        rar::Rar3Key k;
        ar.keys.rar3(ar.password, c.salt, c.saltSize, k);
        ar.reread = ar.plain->setKey(entry, k.key, 16, k.iv) || ar.reread;
        std::memset(&k, 0, sizeof k);
        return rc = RAR_OK;
    }
    rar::Rar5Key k;
    ar.keys.rar5(ar.password, c.salt, c.lg2Count, k);
    if (c.hasCheck && rar::Rar5CheckIntact(c.check) && std::memcmp(c.check, k.check, 8) != 0) {
        std::memset(&k, 0, sizeof k);
        return rc = RAR_BAD_PASSWORD;
    }
    ar.reread = ar.plain->setKey(entry, k.key, 32, c.iv) || ar.reread;
    ar.tweakedCrc = c.tweaked;
    std::memcpy(ar.hashKey, k.hashKey, 32);
    std::memset(&k, 0, sizeof k);
    return rc = RAR_OK;
}

// libarchive was handed data of the entry in hand before its key was known (the password came after the header
// was read): a new reader over the plain stream, walked up to the same entry, reads it decrypted.
int Reread(RarArchive& ar)
{
    ar.reread = false;
    archive_read_free(ar.reader);
    ar.entry = nullptr;
    ar.reader = NewReader();
    if (!ar.reader || ar.plain->open(ar.reader) != ARCHIVE_OK)
        return RAR_BAD_ARCHIVE;
    for (size_t i = 0; i < ar.index; ++i) {
        const int rc = archive_read_next_header(ar.reader, &ar.entry);
        if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN)
            return RAR_BAD_DATA;
    }
    return RAR_OK;
}

// Testing a link: its target stands for its data. RAR 4 stores the target as the data, so its length and CRC are
// checked; RAR 5 keeps it in a header record, checked with the header.
int TestLink(const RarArchive& ar)
{
    if (ar.walk.version == 5)
        return ar.facts.linkTarget.empty() && !archive_entry_symlink(ar.entry) ? RAR_BAD_DATA : RAR_OK;
    const char* raw = archive_entry_symlink(ar.entry);
    const std::string target = raw ? raw : "";
    if (target.empty() || target.size() != ar.facts.unpackedSize)
        return RAR_BAD_DATA;
    const uint32_t crc = uint32_t(::crc32(0, reinterpret_cast<const Bytef*>(target.data()), uInt(target.size())));
    return ar.facts.hasCrc && crc != ar.facts.crc ? RAR_BAD_DATA : RAR_OK;
}

// Feeds an entry's data to a sink, counting its CRC and handing each block to the data callback.
int ReadEntryData(RarArchive& ar, arc::DataSink* sink)
{
    std::vector<unsigned char> buf(kBlock);
    uint32_t crc = uint32_t(::crc32(0, nullptr, 0));
    uint64_t total = 0;
    for (;;) {
        la_ssize_t n = archive_read_data(ar.reader, buf.data(), buf.size());
        if (n < 0)
            return RAR_BAD_DATA;
        if (n == 0)
            break;
        crc = uint32_t(::crc32(crc, buf.data(), uInt(n)));
        total += uint64_t(n);
        if (sink && sink->consume(buf.data(), size_t(n)) != 0)
            return RAR_EWRITE;
        // The callback is told of every block; an answer of 0 stops the entry, which is then not kept.
        if (ar.dataProc && ar.dataProc(buf.data(), int32_t(n)) == 0)
            return RAR_EWRITE;
    }
    if (total != ar.facts.unpackedSize && !ar.facts.folder && !ar.facts.hardLink)
        return RAR_BAD_DATA;
    if (ar.facts.hasCrc && (ar.tweakedCrc ? rar::Rar5TweakCrc(ar.hashKey, crc) : crc) != ar.facts.crc)
        return RAR_BAD_DATA;
    return RAR_OK;
}

int WriterError(int arcError)
{
    switch (arcError) {
    case 0:
        return RAR_OK;
    case ARC_ERR_DISK_FULL:
    case ARC_ERR_WRITE:
        return RAR_EWRITE;
    default:  // refused paths, folders that cannot be made
        return RAR_ECREATE;
    }
}

// Where an extraction goes: the folder argument, if any, joined with the name.
void Destination(const RarArchive& ar, const char* destFolder, const char* destName, std::string& outDir,
                 std::string& relative)
{
    std::string folder = destFolder ? destFolder : "";
    const std::string name = destName ? destName : "";
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    if (name.empty()) {
        arc::SplitDestination(folder.empty() ? std::string() : folder + ar.name, ar.name, outDir, relative);
        return;
    }
    arc::SplitDestination((!folder.empty() && name.front() != '/') ? folder + name : name, ar.name, outDir,
                          relative);
}

// The target of a symbolic link as UTF-8: libarchive's locale forms lose a target that is not ASCII in the C
// locale, so the UTF-8 form comes first and the stored bytes are decoded as names are.
std::string LinkTarget(const RarArchive& ar)
{
    if (ar.walk.version == 5 && !ar.facts.linkTarget.empty())
        return arc::DecodeName(ar.facts.linkTarget, true);
    if (const char* utf8 = archive_entry_symlink_utf8(ar.entry))
        return arc::DecodeName(utf8, true);
    const char* raw = archive_entry_symlink(ar.entry);
    return raw ? arc::DecodeName(raw) : std::string();
}

int Extract(RarArchive& ar, const char* destFolder, const char* destName)
{
    std::string outDir, relative;
    Destination(ar, destFolder, destName, outDir, relative);
    std::vector<std::string> parts;
    if (!arc::SplitEntryPath(relative, false, parts) || parts.empty())
        return RAR_ECREATE;
    arc::SafeWriter writer;
    arc::WritePolicy policy;
    if (int rc = writer.open(outDir, policy); rc != 0)
        return WriterError(rc);
    mode_t type = archive_entry_filetype(ar.entry);
    if (ar.facts.folder || type == AE_IFDIR)
        return WriterError(writer.makeDirectory(parts));
    arc::Skip skip = arc::Skip::None;
    if (type == AE_IFLNK)
        return WriterError(writer.makeSymlink(parts, LinkTarget(ar), skip));
    if (ar.facts.hardLink) {
        // No data of its own: a hard link to the entry it names, written before into the same folder.
        std::vector<std::string> targetParts;
        if (!arc::SplitEntryPath(arc::DecodeName(ar.facts.linkTarget, true), false, targetParts) ||
            targetParts.empty())
            return RAR_ECREATE;
        return WriterError(writer.makeHardLink(parts, targetParts, skip));
    }
    if (type != AE_IFREG && type != 0)
        return RAR_OK;  // devices, FIFOs and sockets are never made
    arc::WriteFacts facts;
    facts.mtime = archive_entry_mtime_is_set(ar.entry) ? int64_t(archive_entry_mtime(ar.entry)) : 0;
    facts.readOnly = (ar.facts.attributes & 0x01) != 0;
    int dataError = RAR_OK;  // the entry's own failure, in RAR's numbers
    const int r = arc::WriteFileEntry(writer, parts, facts, [&](arc::DataSink& file) {
        dataError = ReadEntryData(ar, &file);
        return dataError == RAR_OK ? ARC_OK : ARC_ERR_READ;
    });
    return dataError != RAR_OK ? dataError : WriterError(r);
}

void FillHeader(const RarArchive& ar, RarEntryHeader* h)
{
    std::memset(h, 0, sizeof *h);
    arc::CopyText(h->ArchiveName, sizeof h->ArchiveName, ar.path);
    arc::CopyText(h->EntryName, sizeof h->EntryName, ar.name);
    h->Flags = ar.facts.encrypted ? RAR_ENTRY_ENCRYPTED : 0;
    h->PackedSize = ar.facts.packedSize;
    h->UnpackedSize = ar.facts.unpackedSize;
    h->HostOs = ar.facts.hostOs;
    h->FileCrc = ar.facts.crc;
    h->DosDateTime = ar.facts.dosTime;
    h->UnpackVersion = ar.facts.unpackVersion;
    h->Method = ar.facts.method;
    h->Attributes = ar.facts.attributes;
}

std::string EntryName(const RarArchive& ar)
{
    if (ar.walk.version == 5) {
        // An older version of a file keeps its number, as "name;n", so that versions never overwrite each other.
        std::string name = arc::DecodeName(ar.facts.rawName, true);
        if (ar.facts.fileVersion != 0)
            name += ';' + std::to_string(ar.facts.fileVersion);
        return name;
    }
    // The Unicode form of a RAR 4 name is packed in a way of its own; libarchive unpacks it.
    const char* utf8 = ar.facts.unicodeName ? archive_entry_pathname_utf8(ar.entry) : nullptr;
    std::string name = utf8 ? arc::DecodeName(utf8, true) : arc::DecodeName(ar.facts.rawName);
    // RAR 2 to 4 store "\\" between folders whatever the host (RAR 5 stores "/"); after decoding no CP932 trail
    // byte can be mistaken for one.
    for (char& c : name)
        if (c == '\\')
            c = '/';
    return name;
}

}  // namespace

extern "C" {

static intptr_t OpenRar(RarOpenInfo* info)
{
    if (!info)
        return 0;
    info->OpenResult = RAR_OK;
    if (!info->ArchivePath) {
        info->OpenResult = RAR_EOPEN;
        return 0;
    }
    if (info->CommentBuf && info->CommentBufSize > 0)
        info->CommentBuf[0] = '\0';
    std::unique_ptr<RarArchive> ar(new (std::nothrow) RarArchive);
    if (!ar) {
        info->OpenResult = RAR_NO_MEMORY;
        return 0;
    }
    ar->path = info->ArchivePath;
    ar->mode = int(info->OpenMode);
    ar->walk = rar::ReadHeaders(ar->path);
    switch (ar->walk.result) {
    case rar::WalkResult::CannotOpen:
        info->OpenResult = RAR_EOPEN;
        return 0;
    case rar::WalkResult::NotRar:
        info->OpenResult = RAR_UNKNOWN_FORMAT;
        return 0;
    case rar::WalkResult::HeadersLocked:
        ar->locked = true;  // the headers are read when a password is set
        return reinterpret_cast<intptr_t>(ar.release());
    case rar::WalkResult::WrongPassword:  // not without a password
        info->OpenResult = RAR_BAD_ARCHIVE;
        return 0;
    case rar::WalkResult::Broken:
        if (ar->walk.entries.empty()) {
            info->OpenResult = RAR_BAD_ARCHIVE;
            return 0;
        }
        break;  // the entries before the damage can still be read
    case rar::WalkResult::Ok:
        break;
    }
    if (const int rc = StartReader(*ar)) {
        info->OpenResult = uint32_t(rc);
        return 0;
    }
    return reinterpret_cast<intptr_t>(ar.release());
}

static int ReadRarHeader(intptr_t handle, RarEntryHeader* header)
{
    auto* ar = reinterpret_cast<RarArchive*>(handle);
    if (!ar || !header)
        return RAR_BAD_CALL;
    ar->pending = false;  // reading on skips the entry in hand
    if (ar->locked) {
        // Encrypted headers: the walk is made again with the password; a wrong one leaves the archive locked.
        if (ar->password.empty())
            return RAR_BAD_PASSWORD;
        rar::Walk walk = rar::ReadHeaders(ar->path, ar->password, &ar->keys);
        if (walk.result == rar::WalkResult::WrongPassword || walk.result == rar::WalkResult::HeadersLocked)
            return RAR_BAD_PASSWORD;
        if (walk.result == rar::WalkResult::CannotOpen)
            return RAR_EOPEN;
        if (walk.result == rar::WalkResult::Broken && walk.entries.empty())
            return RAR_BAD_ARCHIVE;
        ar->walk = std::move(walk);
        ar->locked = false;
        if (const int rc = StartReader(*ar))
            return rc;
    }
    if (ar->index >= ar->walk.entries.size()) {
        if (!ar->walk.missingVolume.empty())
            return RAR_EOPEN; // the set goes on in a volume that is not there
        return ar->walk.result == rar::WalkResult::Broken ? RAR_BAD_DATA : RAR_END_ARCHIVE;
    }
    ar->reread = false;
    if (ar->mode == RAR_OPEN_EXTRACT && !ar->password.empty()) {
        const rar::EntryFacts& next = ar->walk.entries[ar->index];
        if (next.encrypted && !next.folder)
            UnlockEntry(*ar, ar->index);
    }
    int rc = archive_read_next_header(ar->reader, &ar->entry);
    if (rc == ARCHIVE_EOF)
        return RAR_END_ARCHIVE;
    if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN)
        return RAR_BAD_DATA;
    ar->facts = ar->walk.entries[ar->index++];
    ar->name = EntryName(*ar);
    ar->pending = true;
    FillHeader(*ar, header);
    return RAR_OK;
}

static int ProcessRarFile(intptr_t handle, int operation, const char* destFolder, const char* destName)
{
    auto* ar = reinterpret_cast<RarArchive*>(handle);
    if (!ar || !ar->pending)
        return RAR_BAD_CALL;
    ar->pending = false;
    if (operation == RAR_SKIP)
        return RAR_OK;
    if (operation != RAR_TEST && operation != RAR_EXTRACT)
        return RAR_BAD_CALL;
    if (ar->mode != RAR_OPEN_EXTRACT)
        return RAR_BAD_CALL;
    if (ar->facts.incomplete)
        return RAR_EOPEN;  // the rest of the data is in the missing next volume
    const size_t inHand = ar->index - 1;
    if (ar->facts.encrypted && !ar->facts.folder) {
        // The password may have been set, or changed, since the header was read.
        if (ar->keyFor != inHand || ar->keyPassword != ar->password)
            UnlockEntry(*ar, inHand);
        if (ar->keyResult != RAR_OK)
            return ar->keyResult;  // nothing is written
        if (ar->reread)
            if (const int rc = Reread(*ar))
                return rc;
    } else {
        ar->tweakedCrc = false;
    }
    const bool noData = ar->facts.folder || ar->facts.hardLink;
    const bool link = archive_entry_filetype(ar->entry) == AE_IFLNK;
    const int rc = operation != RAR_TEST ? Extract(*ar, destFolder, destName)
                   : noData              ? RAR_OK
                   : link                ? TestLink(*ar)
                                         : ReadEntryData(*ar, nullptr);
    // Without a check value a wrong password shows only as data that does not match its checksum.
    return rc == RAR_BAD_DATA && ar->facts.encrypted ? RAR_BAD_PASSWORD : rc;
}

static void SetRarPassword(intptr_t handle, const char* password)
{
    if (auto* ar = reinterpret_cast<RarArchive*>(handle))
        ar->password = password ? password : "";
}

static void SetRarDataProc(intptr_t handle, RarProcessDataProc callback)
{
    if (auto* ar = reinterpret_cast<RarArchive*>(handle))
        ar->dataProc = callback;
}

static int CloseRar(intptr_t handle)
{
    delete reinterpret_cast<RarArchive*>(handle);
    return RAR_OK;
}

// The exported entry points: each body runs guarded, so that no exception reaches the caller.

BRSK_ARCHIVER_API intptr_t RAROpenArchive(RarOpenInfo* info)
{
    intptr_t handle = 0;
    const int r = arc::Guarded(int(RAR_NO_MEMORY), int(RAR_BAD_ARCHIVE), [&] {
        handle = OpenRar(info);
        return int(RAR_OK);
    });
    if (r != RAR_OK && info)
        info->OpenResult = uint32_t(r);
    return r == RAR_OK ? handle : 0;
}

BRSK_ARCHIVER_API int RARReadHeader(intptr_t handle, RarEntryHeader* header)
{
    return arc::Guarded(int(RAR_NO_MEMORY), int(RAR_BAD_ARCHIVE), [&] { return ReadRarHeader(handle, header); });
}

BRSK_ARCHIVER_API int RARProcessFile(intptr_t handle, int operation, const char* destFolder, const char* destName)
{
    return arc::Guarded(int(RAR_NO_MEMORY), int(RAR_BAD_ARCHIVE),
                        [&] { return ProcessRarFile(handle, operation, destFolder, destName); });
}

BRSK_ARCHIVER_API void RARSetPassword(intptr_t handle, const char* password)
{
    arc::Guarded([&] { SetRarPassword(handle, password); });
}

BRSK_ARCHIVER_API void RARSetProcessDataProc(intptr_t handle, RarProcessDataProc callback)
{
    arc::Guarded([&] { SetRarDataProc(handle, callback); });
}

BRSK_ARCHIVER_API int RARCloseArchive(intptr_t handle)
{
    return arc::Guarded(int(RAR_NO_MEMORY), int(RAR_BAD_ARCHIVE), [&] { return CloseRar(handle); });
}

}  // extern "C"
