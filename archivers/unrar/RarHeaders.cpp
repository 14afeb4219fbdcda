#include "RarHeaders.h"

#include "RarCrypto.h"

#include "FileIo.h"
#include "LittleEndian.h"

#include <array>
#include <cctype>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace rar {
namespace {

constexpr uint64_t kStubScan = 1u << 20;   // how far a self-extracting stub may reach
constexpr uint32_t kMaxHeader5 = 2u << 20; // RAR 5 headers are at most 2 MB by the format
const uint8_t kSig4[] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x00};
const uint8_t kSig5[] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x01, 0x00};

class Reader {
public:
    explicit Reader(int fd, uint64_t size) : fd_(fd), size_(size) {}
    uint64_t size() const { return size_; }
    bool read(uint64_t off, void* buf, size_t n) const
    {
        if (off > size_ || n > size_ - off)
            return false;
        return arc::ReadAt(fd_, off, buf, n);
    }

private:
    int fd_;
    uint64_t size_;
};

uint32_t Crc32(const uint8_t* p, size_t n)
{
    return uint32_t(::crc32(0, p, uInt(n)));
}

uint32_t DosFromUnix(int64_t t)
{
    time_t tt = time_t(t);
    struct tm tm {};
    if (!::localtime_r(&tt, &tm) || tm.tm_year < 80)
        return 0;
    return uint32_t(((tm.tm_year - 80) << 25) | ((tm.tm_mon + 1) << 21) | (tm.tm_mday << 16) | (tm.tm_hour << 11) |
                    (tm.tm_min << 5) | (tm.tm_sec / 2));
}

// A cursor over one header's bytes; every read is checked against the end.
struct Cursor {
    const uint8_t* p;
    size_t n;
    size_t at = 0;
    bool ok = true;
    uint64_t vint()
    {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (at >= n) {
                ok = false;
                return 0;
            }
            uint8_t b = p[at++];
            v |= uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80))
                return v;
        }
        ok = false;
        return 0;
    }
    uint32_t u32()
    {
        if (n - at < 4 || at > n) {
            ok = false;
            return 0;
        }
        uint32_t v = arc::LeN(p + at, 4);
        at += 4;
        return v;
    }
    uint64_t u64()
    {
        uint64_t lo = u32();
        return lo | uint64_t(u32()) << 32;
    }
    bool skip(uint64_t k)
    {
        if (k > n - at) {
            ok = false;
            return false;
        }
        at += size_t(k);
        return true;
    }
};

bool FindSignature(const Reader& r, uint64_t& off, int& version)
{
    uint64_t limit = std::min<uint64_t>(r.size(), kStubScan);
    std::vector<uint8_t> buf(static_cast<size_t>(limit));
    if (!r.read(0, buf.data(), buf.size()))
        return false;
    for (size_t i = 0; i + sizeof kSig4 <= buf.size(); ++i) {
        if (std::memcmp(&buf[i], kSig4, sizeof kSig4) == 0) {
            off = i + sizeof kSig4, version = 4;
            return true;
        }
        if (i + sizeof kSig5 <= buf.size() && std::memcmp(&buf[i], kSig5, sizeof kSig5) == 0) {
            off = i + sizeof kSig5, version = 5;
            return true;
        }
    }
    return false;
}

uint64_t Align16(uint64_t n) { return (n + 15) & ~uint64_t(15); }

void PutVint(std::string& out, uint64_t v)
{
    do {
        uint8_t b = v & 0x7F;
        v >>= 7;
        out += char(v ? (b | 0x80) : b);
    } while (v);
}

void PutLe(std::string& out, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}

void AddBytes(std::vector<PlainPart>& plain, std::string bytes)
{
    PlainPart p;
    p.size = bytes.size();
    p.bytes = std::move(bytes);
    plain.push_back(std::move(p));
}

void AddData(std::vector<PlainPart>& plain, uint64_t offset, uint64_t stored, uint64_t size, int entry)
{
    if (size == 0)
        return;
    PlainPart p;
    p.fileOffset = offset;
    p.storedSize = stored;
    p.size = size;
    p.entry = entry;
    plain.push_back(std::move(p));
}

// A RAR 4 header in plain form: the salt and the encryption flags of a decryptable entry removed, the packed size
// of a stored one set to its true length (the padding is dropped on the way), the checksum made anew.
std::string PlainFile4(const std::vector<uint8_t>& block, size_t saltAt, bool decrypt, const EntryFacts& e)
{
    std::string h(reinterpret_cast<const char*>(block.data()), block.size());
    if (!decrypt)
        return h;
    uint32_t flags = arc::LeN(block.data() + 3, 2);
    if (flags & 0x0400)
        h.erase(saltAt, 8);
    flags &= ~uint32_t(0x0404);
    h[3] = char(flags & 0xFF);
    h[4] = char(flags >> 8);
    h[5] = char(h.size() & 0xFF);
    h[6] = char(h.size() >> 8);
    if (e.stored) {
        for (int i = 0; i < 4; ++i)
            h[7 + i] = char((e.unpackedSize >> (8 * i)) & 0xFF);
        if (flags & 0x0100)
            for (int i = 0; i < 4; ++i)
                h[32 + i] = char((e.unpackedSize >> (32 + 8 * i)) & 0xFF);
    }
    const uint32_t crc = Crc32(reinterpret_cast<const uint8_t*>(h.data()) + 2, h.size() - 2);
    h[0] = char(crc & 0xFF);
    h[1] = char((crc >> 8) & 0xFF);
    return h;
}

// What the headers of one volume say about the set.
struct VolumeFacts {
    bool isVolume = false;      // one volume of a set
    bool newNumbering = false;  // RAR 4: the volumes are named "x.partN.rar"
    bool nextVolume = false;    // the end block says another volume follows
};

// A part of an entry split over volumes joins the entry of its first part: the packed sizes add up, and the last
// part's CRC is the whole data's (the earlier parts hold the CRC of their own packed bytes).
void AddEntry(std::vector<EntryFacts>& out, EntryFacts&& e)
{
    if (e.splitBefore) {
        if (!out.empty() && out.back().splitAfter) {
            EntryFacts& first = out.back();
            first.packedSize += e.packedSize;
            first.crc = e.crc;
            first.hasCrc = e.hasCrc;
            first.splitAfter = e.splitAfter;
        }
        return; // a part whose beginning lies in a volume not read is no entry of its own
    }
    out.push_back(std::move(e));
}

WalkResult Walk4(const Reader& r, uint64_t off, const std::string& password, KeyCache& keys, Walk& w,
                 VolumeFacts& vol)
{
    std::vector<EntryFacts>& out = w.entries;
    AddBytes(w.plain, std::string(reinterpret_cast<const char*>(kSig4), sizeof kSig4));
    bool hp = false;
    bool opened = false;  // a decrypted header checked out: later damage is damage, not a wrong password
    for (;;) {
        if (off == r.size())
            return WalkResult::Ok;  // no end block: old writers stop so
        std::vector<uint8_t> block;
        uint64_t onDisk = 0;
        if (hp) {
            // A salt, then the header encrypted in whole blocks.
            uint8_t salt[8], first[16];
            if (!r.read(off, salt, 8) || !r.read(off + 8, first, 16))
                return WalkResult::Broken;
            Rar3Key key;
            keys.rar3(password, salt, 8, key);
            CbcDecrypt(key.key, 16, key.iv).run(first, 16);
            // RAR 3 has no password check: a header that makes no sense is the sign of a wrong password.
            const WalkResult bad = opened ? WalkResult::Broken : WalkResult::WrongPassword;
            const uint32_t size = arc::LeN(first + 5, 2);
            if (size < 7)
                return bad;
            onDisk = 8 + Align16(size);
            std::vector<uint8_t> enc(size_t(Align16(size)));
            if (!r.read(off + 8, enc.data(), enc.size()))
                return bad;
            CbcDecrypt(key.key, 16, key.iv).run(enc.data(), enc.size());
            block.assign(enc.begin(), enc.begin() + size);
            if ((Crc32(block.data() + 2, size - 2) & 0xFFFF) != arc::LeN(block.data(), 2))
                return bad;
            opened = true;
        } else {
            uint8_t head[7];
            if (!r.read(off, head, sizeof head))
                return WalkResult::Broken;
            const uint32_t size = arc::LeN(head + 5, 2);
            if (size < 7)
                return WalkResult::Broken;
            block.resize(size);
            if (!r.read(off, block.data(), size))
                return WalkResult::Broken;
            if ((Crc32(block.data() + 2, size - 2) & 0xFFFF) != arc::LeN(head, 2) && head[2] != 0x72)
                return WalkResult::Broken;
            onDisk = size;
        }
        const uint8_t type = block[2];
        const uint32_t flags = arc::LeN(block.data() + 3, 2);
        const uint32_t size = uint32_t(block.size());
        uint64_t add = 0;
        if (type == 0x73) {
            vol.isVolume = (flags & 0x0001) != 0;
            vol.newNumbering = (flags & 0x0010) != 0;
        }
        if (type == 0x7B)
            vol.nextVolume = (flags & 0x0001) != 0;
        if (type == 0x73 && (flags & 0x0080)) {
            if (password.empty())
                return WalkResult::HeadersLocked;
            hp = w.headersEncrypted = true;
            std::string h(reinterpret_cast<const char*>(block.data()), block.size());
            h[3] = char(flags & ~0x0080u & 0xFF);
            const uint32_t crc = Crc32(reinterpret_cast<const uint8_t*>(h.data()) + 2, h.size() - 2);
            h[0] = char(crc & 0xFF);
            h[1] = char((crc >> 8) & 0xFF);
            AddBytes(w.plain, std::move(h));
            off += onDisk;
            continue;
        }
        if ((flags & 0x8000) || type == 0x74 || type == 0x7A) {
            if (size < 11)
                return WalkResult::Broken;
            add = arc::LeN(block.data() + 7, 4);
        }
        std::string plainHeader(reinterpret_cast<const char*>(block.data()), block.size());
        int dataEntry = -1;
        uint64_t plainData = add;
        if (type == 0x74) {
            if (size < 32)
                return WalkResult::Broken;
            const uint8_t* b = block.data();
            EntryFacts e;
            e.packedSize = arc::LeN(b + 7, 4);
            e.unpackedSize = arc::LeN(b + 11, 4);
            e.hostOs = b[15];
            e.crc = arc::LeN(b + 16, 4);
            e.hasCrc = true;
            e.dosTime = arc::LeN(b + 20, 4);
            e.unpackVersion = b[24];
            e.method = b[25];
            e.stored = e.method == 0x30;
            uint32_t nameSize = arc::LeN(b + 26, 2);
            uint32_t attr = arc::LeN(b + 28, 4);
            size_t at = 32;
            if (flags & 0x0100) {
                if (size < at + 8)
                    return WalkResult::Broken;
                uint64_t highPack = arc::LeN(b + 32, 4), highUnp = arc::LeN(b + 36, 4);
                e.packedSize |= highPack << 32;
                e.unpackedSize |= highUnp << 32;
                add = e.packedSize;
                at += 8;
            }
            if (size < at + nameSize)
                return WalkResult::Broken;
            e.rawName.assign(reinterpret_cast<const char*>(b + at), nameSize);
            if (flags & 0x0200) {
                e.unicodeName = true;
                // A Unicode name follows a NUL after the plain one; libarchive decodes it.
                size_t nul = e.rawName.find('\0');
                if (nul != std::string::npos)
                    e.rawName.resize(nul);
            }
            e.folder = (flags & 0x00E0) == 0x00E0;
            e.encrypted = (flags & 0x0004) != 0;
            e.splitBefore = (flags & 0x0001) != 0;
            e.splitAfter = (flags & 0x0002) != 0;
            e.attributes = DosAttributes(e.hostOs == 3, attr, e.folder);
            const size_t saltAt = at + nameSize;
            if (flags & 0x0400) {
                if (size < saltAt + 8)
                    return WalkResult::Broken;  // a salt cut short
                std::memcpy(e.crypt.salt, b + saltAt, 8);
                e.crypt.saltSize = 8;
            }
            // RAR 2.9 and later encrypt with AES; the ciphers of older versions are not read.
            const bool decryptable = e.encrypted && e.unpackVersion >= 29;
            if (decryptable)
                e.crypt.version = 3;
            plainHeader = PlainFile4(block, saltAt, decryptable, e);
            if (decryptable) {
                dataEntry = int(out.size());
                if (e.stored)
                    plainData = std::min(e.unpackedSize, add);
            }
            if (dataEntry < 0)
                AddEntry(out, std::move(e));
            else
                out.push_back(std::move(e));
        }
        if (add > r.size() || off + onDisk + add > r.size())
            return WalkResult::Broken;
        AddBytes(w.plain, std::move(plainHeader));
        AddData(w.plain, off + onDisk, add, plainData, dataEntry);
        if (type == 0x7B)
            return WalkResult::Ok;
        off += onDisk + add;
    }
}

// The fields of a RAR 5 header body (from its type on).
struct Body5 {
    uint64_t type = 0, hflags = 0, extraSize = 0, dataSize = 0;
    size_t fieldsAt = 0;  // the type's own fields
};

bool ParseBody5(Cursor& c, Body5& b)
{
    b.type = c.vint();
    b.hflags = c.vint();
    b.extraSize = (b.hflags & 0x01) ? c.vint() : 0;
    b.dataSize = (b.hflags & 0x02) ? c.vint() : 0;
    b.fieldsAt = c.at;
    return c.ok && b.extraSize <= c.n - c.at;
}

// A RAR 5 file header in plain form: no encryption record; with transformed checksums no CRC and no hash record
// either (the checksum is verified on our side); a stored entry's data size set to its true length.
std::string PlainFile5(const uint8_t* body, size_t n, const Body5& b, const EntryFacts& e, uint64_t dataSize)
{
    const bool dropSums = e.crypt.tweaked;
    std::string fields;
    Cursor c{body, n - size_t(b.extraSize), b.fieldsAt};
    const uint64_t fileFlags = c.vint();
    PutVint(fields, dropSums ? fileFlags & ~uint64_t(0x04) : fileFlags);
    PutVint(fields, c.vint());  // unpacked size
    PutVint(fields, c.vint());  // attributes
    if (fileFlags & 0x02)
        PutLe(fields, c.u32(), 4);
    if (fileFlags & 0x04) {
        const uint32_t crc = c.u32();
        if (!dropSums)
            PutLe(fields, crc, 4);
    }
    fields.append(reinterpret_cast<const char*>(body + c.at), c.n - c.at);
    std::string extra;
    Cursor x{body + (n - size_t(b.extraSize)), size_t(b.extraSize)};
    while (x.at < x.n) {
        const size_t recAt = x.at;
        const uint64_t recSize = x.vint();
        const size_t recStart = x.at;
        Cursor rec{x.p + recStart, size_t(recSize)};
        const uint64_t recType = rec.vint();
        x.at = recStart + size_t(recSize);
        if (recType == 0x01 || (dropSums && recType == 0x02))
            continue;
        extra.append(reinterpret_cast<const char*>(x.p + recAt), x.at - recAt);
    }
    std::string out;
    PutVint(out, b.type);
    PutVint(out, (b.hflags & ~uint64_t(0x01)) | (extra.empty() ? 0 : 0x01));
    if (!extra.empty())
        PutVint(out, extra.size());
    if (b.hflags & 0x02)
        PutVint(out, dataSize);
    out += fields;
    out += extra;
    std::string head;
    PutVint(head, out.size());
    head += out;
    std::string block;
    PutLe(block, Crc32(reinterpret_cast<const uint8_t*>(head.data()), head.size()), 4);
    return block + head;
}

// Reads the encryption fields shared by the archive encryption header and the file encryption record.
bool ReadCrypt5(Cursor& c, bool withIv, CryptInfo& crypt)
{
    const uint64_t version = c.vint();
    const uint64_t flags = c.vint();
    if (!c.ok || c.n - c.at < 1 + 16 + (withIv ? 16u : 0u) + ((flags & 0x01) ? 12u : 0u))
        return false;  // a salt, IV or check value cut short
    crypt.version = version == 0 ? 5 : 0;
    crypt.lg2Count = c.p[c.at++];
    crypt.refused = crypt.lg2Count > kRar5MaxLg2Count;
    std::memcpy(crypt.salt, c.p + c.at, 16);
    crypt.saltSize = 16;
    c.at += 16;
    if (withIv) {
        std::memcpy(crypt.iv, c.p + c.at, 16);
        c.at += 16;
    }
    if (flags & 0x01) {
        crypt.hasCheck = true;
        std::memcpy(crypt.check, c.p + c.at, 12);
        c.at += 12;
    }
    crypt.tweaked = (flags & 0x02) != 0;
    return true;
}

WalkResult Walk5(const Reader& r, uint64_t off, const std::string& password, KeyCache& keys, Walk& w,
                 VolumeFacts& vol)
{
    std::vector<EntryFacts>& out = w.entries;
    AddBytes(w.plain, std::string(reinterpret_cast<const char*>(kSig5), sizeof kSig5));
    bool hp = false, hpChecked = false;
    Rar5Key hpKey{};
    for (;;) {
        if (off == r.size())
            return WalkResult::Ok;
        std::vector<uint8_t> block;
        uint64_t onDisk = 0;
        size_t sizeLen = 0;
        uint64_t headSize = 0;
        if (hp) {
            uint8_t iv[16], first[16];
            if (!r.read(off, iv, 16) || !r.read(off + 16, first, 16))
                return WalkResult::Broken;
            CbcDecrypt(hpKey.key, 32, iv).run(first, 16);
            // Without a check value, a header that makes no sense is the sign of a wrong password.
            const WalkResult bad = hpChecked ? WalkResult::Broken : WalkResult::WrongPassword;
            Cursor sizeCur{first + 4, 12};
            headSize = sizeCur.vint();
            if (!sizeCur.ok || headSize == 0 || headSize > kMaxHeader5)
                return bad;
            sizeLen = sizeCur.at;
            const uint64_t total = 4 + sizeLen + headSize;
            if (Align16(total) > r.size() - off - 16)
                return bad;
            std::vector<uint8_t> enc(size_t(Align16(total)));
            if (!r.read(off + 16, enc.data(), enc.size()))
                return WalkResult::Broken;
            CbcDecrypt(hpKey.key, 32, iv).run(enc.data(), enc.size());
            block.assign(enc.begin(), enc.begin() + total);
            onDisk = 16 + enc.size();
            if (Crc32(block.data() + 4, block.size() - 4) != arc::LeN(block.data(), 4))
                return bad;
            hpChecked = true;
        } else {
            uint8_t first[4 + 3];
            size_t firstLen = size_t(std::min<uint64_t>(sizeof first, r.size() - off));
            if (firstLen < 5 || !r.read(off, first, firstLen))
                return WalkResult::Broken;
            Cursor sizeCur{first + 4, firstLen - 4};
            headSize = sizeCur.vint();
            if (!sizeCur.ok || headSize == 0 || headSize > kMaxHeader5)
                return WalkResult::Broken;
            sizeLen = sizeCur.at;
            const uint64_t total = 4 + sizeLen + headSize;
            if (total > r.size() - off)
                return WalkResult::Broken;
            block.resize(size_t(total));
            if (!r.read(off, block.data(), block.size()))
                return WalkResult::Broken;
            if (Crc32(block.data() + 4, block.size() - 4) != arc::LeN(block.data(), 4))
                return WalkResult::Broken;
            onDisk = total;
        }
        const uint8_t* body = block.data() + 4 + sizeLen;
        Cursor c{body, size_t(headSize)};
        Body5 b;
        if (!ParseBody5(c, b))
            return WalkResult::Broken;
        const uint64_t dataSize = b.dataSize;
        if (dataSize > r.size() - off - onDisk)
            return WalkResult::Broken;
        if (b.type == 4) {
            CryptInfo crypt;
            if (!ReadCrypt5(c, false, crypt) || crypt.refused || crypt.version != 5)
                return WalkResult::Broken;
            if (password.empty())
                return WalkResult::HeadersLocked;
            keys.rar5(password, crypt.salt, crypt.lg2Count, hpKey);
            if (crypt.hasCheck) {
                if (!Rar5CheckIntact(crypt.check))
                    return WalkResult::Broken;
                if (std::memcmp(crypt.check, hpKey.check, 8) != 0)
                    return WalkResult::WrongPassword;
                hpChecked = true;
            }
            hp = w.headersEncrypted = true;
            off += onDisk;
            continue;
        }
        std::string plainHeader(reinterpret_cast<const char*>(block.data()), block.size());
        int dataEntry = -1;
        uint64_t plainData = dataSize;
        if (b.type == 1 || b.type == 5) {
            Cursor flagsAt{body, size_t(headSize), b.fieldsAt};
            const uint64_t f = flagsAt.vint();
            (b.type == 1 ? vol.isVolume : vol.nextVolume) = flagsAt.ok && (f & 0x0001) != 0;
        }
        if (b.type == 3) {
            // Service headers (comments, quick-open data) are left out of the plain form: nothing is read from them.
            off += onDisk + dataSize;
            continue;
        }
        if (b.type == 2) {
            EntryFacts e;
            uint64_t fileFlags = c.vint();
            e.unpackedSize = c.vint();
            uint64_t attr = c.vint();
            if (fileFlags & 0x02)
                e.unixTime = c.u32();
            if (fileFlags & 0x04) {
                e.crc = c.u32();
                e.hasCrc = true;
            }
            uint64_t comp = c.vint();
            e.hostOs = uint32_t(c.vint());
            uint64_t nameLen = c.vint();
            if (!c.ok || nameLen > c.n - c.at)
                return WalkResult::Broken;
            e.rawName.assign(reinterpret_cast<const char*>(c.p + c.at), size_t(nameLen));
            c.at += size_t(nameLen);
            e.nameIsUtf8 = true;
            e.folder = (fileFlags & 0x01) != 0;
            e.packedSize = dataSize;
            e.unpackVersion = uint32_t(comp & 0x3F);
            e.method = uint32_t((comp >> 7) & 0x07);
            e.stored = e.method == 0;
            e.attributes = DosAttributes(e.hostOs == 1, uint32_t(attr), e.folder);
            // The extra area is the header's last extraSize bytes.
            if (b.extraSize > 0) {
                Cursor x{c.p + (c.n - size_t(b.extraSize)), size_t(b.extraSize)};
                while (x.ok && x.at < x.n) {
                    uint64_t recSize = x.vint();
                    size_t recStart = x.at;
                    if (!x.ok || recSize == 0 || recSize > x.n - x.at)
                        return WalkResult::Broken;
                    Cursor rec{x.p + recStart, size_t(recSize)};
                    uint64_t recType = rec.vint();
                    if (recType == 0x01) {
                        e.encrypted = true;
                        if (!ReadCrypt5(rec, true, e.crypt))
                            return WalkResult::Broken;
                    } else if (recType == 0x04) {
                        rec.vint(); // flags
                        e.fileVersion = rec.vint();
                    } else if (recType == 0x05) {
                        // Redirection: 1 Unix link, 2 Windows link, 3 junction, 4 hard link, 5 copy of a file.
                        const uint64_t redirType = rec.vint();
                        rec.vint(); // flags
                        const uint64_t nameLen = rec.vint();
                        if (rec.ok && nameLen <= rec.n - rec.at) {
                            e.linkTarget.assign(reinterpret_cast<const char*>(rec.p + rec.at), size_t(nameLen));
                            e.hardLink = redirType == 4 || redirType == 5;
                        }
                    } else if (recType == 0x03) {
                        uint64_t tflags = rec.vint();
                        if (tflags & 0x02)
                            e.unixTime = (tflags & 0x01) ? int64_t(rec.u32())
                                                         : int64_t(rec.u64() / 10000000u) - 11644473600;
                    }
                    x.at = recStart + size_t(recSize);
                }
            }
            if (e.unixTime > 0)
                e.dosTime = DosFromUnix(e.unixTime);
            e.splitBefore = (b.hflags & 0x0008) != 0;
            e.splitAfter = (b.hflags & 0x0010) != 0;
            if (e.encrypted && e.crypt.version == 5) {
                dataEntry = int(out.size());
                if (e.stored)
                    plainData = std::min(e.unpackedSize, dataSize);
                plainHeader = PlainFile5(body, size_t(headSize), b, e, plainData);
            }
            if (dataEntry < 0)
                AddEntry(out, std::move(e));
            else
                out.push_back(std::move(e));
        }
        AddBytes(w.plain, std::move(plainHeader));
        AddData(w.plain, off + onDisk, dataSize, plainData, dataEntry);
        if (b.type == 5)
            return WalkResult::Ok;
        off += onDisk + dataSize;
    }
}

}  // namespace

uint32_t DosAttributes(bool unixHost, uint32_t stored, bool folder)
{
    if (!unixHost)
        return (stored & 0x27) | (folder ? 0x10u : 0u);
    uint32_t dos = folder ? 0x10u : 0x20u;
    if (!(stored & 0200))
        dos |= 0x01;
    return dos;
}

namespace {

bool AnyEncrypted(const Walk& w)
{
    bool encrypted = w.headersEncrypted;
    for (const EntryFacts& e : w.entries)
        encrypted = encrypted || e.crypt.version != 0;
    return encrypted;
}

}  // namespace

Walk ReadHeaders(const std::string& path, const std::string& password, KeyCache* cache)
{
    KeyCache own;
    KeyCache& keys = cache ? *cache : own;
    Walk w;
    std::string volume = path;
    // A set has far fewer volumes; the bound keeps a hostile chain of names finite.
    for (int n = 0; n < 10000; ++n) {
        const int fd = ::open(volume.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            if (fd >= 0)
                ::close(fd);
            if (n == 0) {
                w.result = WalkResult::CannotOpen;
            } else {
                w.missingVolume = volume;
                if (!w.entries.empty() && w.entries.back().splitAfter)
                    w.entries.back().incomplete = true;
            }
            return w;
        }
        Reader r(fd, uint64_t(st.st_size));
        uint64_t off = 0;
        int version = 0;
        VolumeFacts vol;
        // Later volumes are walked on their own and joined: the plain form (for encrypted archives) is the
        // first volume's.
        Walk part;
        Walk& into = n == 0 ? w : part;
        const size_t before = w.entries.size();
        if (n > 0)
            part.entries = std::move(w.entries); // so that a split entry's next part joins it
        if (!FindSignature(r, off, version) || (n > 0 && version != w.version)) {
            into.result = n == 0 ? WalkResult::NotRar : WalkResult::Broken;
        } else {
            into.version = version;
            into.result = version == 4 ? Walk4(r, off, password, keys, into, vol)
                                        : Walk5(r, off, password, keys, into, vol);
        }
        ::close(fd);
        if (n > 0) {
            bool encrypted = part.headersEncrypted;
            for (size_t i = before; i < part.entries.size(); ++i)
                encrypted = encrypted || part.entries[i].crypt.version != 0;
            if (encrypted)
                part.entries.resize(before); // an encrypted set is read as far as it is not encrypted
            w.entries = std::move(part.entries);
            w.result = part.result;
            if (encrypted)
                return w;
        } else if (w.result == WalkResult::NotRar) {
            return w;
        } else if (!AnyEncrypted(w)) {
            w.plain.clear(); // libarchive reads the files themselves
        }
        w.volumes.push_back(volume);
        const bool continues = !w.entries.empty() && w.entries.back().splitAfter;
        if (w.result != WalkResult::Ok || !vol.isVolume || (!vol.nextVolume && !continues) || !w.plain.empty())
            return w;
        volume = NextVolumeName(volume, w.version == 5 || vol.newNumbering);
    }
    return w;
}

std::string NextVolumeName(const std::string& path, bool newNumbering)
{
    const size_t base = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
    const size_t dot = path.rfind('.');
    const bool hasExt = dot != std::string::npos && dot >= base;
    if (newNumbering && hasExt) {
        // The last run of digits before the extension: "part1" -> "part2", "part09" -> "part10".
        size_t start = dot;
        while (start > base && std::isdigit(static_cast<unsigned char>(path[start - 1])))
            --start;
        if (start < dot) {
            std::string digits = path.substr(start, dot - start);
            size_t i = digits.size();
            while (i > 0 && digits[i - 1] == '9')
                digits[--i] = '0';
            if (i == 0)
                digits.insert(digits.begin(), '1');
            else
                ++digits[i - 1];
            return path.substr(0, start) + digits + path.substr(dot);
        }
    }
    // "x.rar" -> "x.r00" ... "x.r99" -> "x.s00", in the letter case of the extension.
    const std::string ext = hasExt ? path.substr(dot + 1) : std::string();
    if (ext.size() == 3 && std::isalpha(static_cast<unsigned char>(ext[0])) &&
        std::isdigit(static_cast<unsigned char>(ext[1])) && std::isdigit(static_cast<unsigned char>(ext[2]))) {
        int number = (ext[1] - '0') * 10 + (ext[2] - '0') + 1;
        char letter = ext[0];
        if (number == 100) {
            number = 0;
            ++letter;
        }
        return path.substr(0, dot + 1) + letter + char('0' + number / 10) + char('0' + number % 10);
    }
    const bool upper = !ext.empty() && std::isupper(static_cast<unsigned char>(ext[0]));
    return (hasExt ? path.substr(0, dot) : path) + (upper ? ".R00" : ".r00");
}

}  // namespace rar
