#include "IshText.h"

#include "ArchiverCommon.h"
#include "LittleEndian.h"
#include "NameDecode.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace ish {

namespace {

constexpr size_t kMinLine = 60;    // shorter lines are never ISH
constexpr size_t kMaxLine = 4096;  // longer ones are not either; only their start is kept

bool ValidEncoding(uint8_t e)
{
    return e == uint8_t(Encoding::Jis7) || e == uint8_t(Encoding::Jis8) || e == uint8_t(Encoding::Sjis) ||
           e == uint8_t(Encoding::NonKana);
}

std::string Field(const uint8_t* at, size_t n)
{
    std::string s(reinterpret_cast<const char*>(at), n);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.pop_back();
    return s;
}

bool ParseHeader(const std::vector<uint8_t>& r, Header& h)
{
    if (r.size() < kHeaderBytes || r[0] != 0 || !ValidEncoding(r[11]))
        return false;
    std::copy_n(r.begin(), kHeaderBytes, h.raw.begin());
    h.encoding = Encoding(r[11]);
    const size_t length = arc::Le16(&r[6]);
    if (length != RecordLength(h.encoding) || arc::Le16(&r[8]) != length - 1)
        return false;
    h.length = uint8_t(length);
    h.volume = r[1];
    h.size = arc::Le32(&r[2]);
    h.perVolume = h.volume ? arc::Le32(&r[40]) : 0;
    // A volume number is one byte, so a set that would need more volumes than that cannot be.
    if (h.volume && (h.perVolume == 0 || h.volumes() > kMaxVolumes || h.volume > h.volumes()))
        return false;
    h.hasTime = (r[26] & 1) != 0;
    h.dosTime = arc::Le16(&r[27]);
    h.dosDate = arc::Le16(&r[29]);
    return !Field(&r[12], 8).empty();
}

}

uint64_t Header::sliceLength() const
{
    if (volume == 0)
        return size;
    const uint64_t start = uint64_t(volume - 1) * perVolume;
    return std::min<uint64_t>(perVolume, size - std::min<uint64_t>(size, start));
}

std::string Header::rawName() const
{
    const std::string stem = Field(&raw[12], 8), ext = Field(&raw[20], 3);
    return ext.empty() ? stem : stem + "." + ext;
}

// ---- lines ---------------------------------------------------------------------------------------------

void TextParser::feed(std::string_view chunk)
{
    for (size_t i = 0; i < chunk.size();) {
        const size_t nl = chunk.find('\n', i);
        const size_t end = nl == std::string_view::npos ? chunk.size() : nl;
        const std::string_view piece = chunk.substr(i, end - i);
        if (!sawNul_ && piece.find('\0') != std::string_view::npos)
            sawNul_ = true;
        if (pending_.size() < kMaxLine)
            pending_.append(piece.substr(0, kMaxLine - pending_.size()));
        if (nl == std::string_view::npos)
            break;
        line(pending_);
        pending_.clear();
        i = nl + 1;
    }
}

void TextParser::finish()
{
    if (!pending_.empty())
        line(pending_);
    pending_.clear();
    close();
}

bool TextParser::header(std::string_view l, std::vector<uint8_t>& record) const
{
    // Header records are coded in jis7 (their lines start with "!") or jis8 ("#").
    if (l[0] == '!' && DecodeLine(l, Encoding::Jis7, record) && record[0] == 0)
        return true;
    return l[0] == '#' && DecodeLine(l, Encoding::Jis8, record) && record[0] == 0;
}

void TextParser::line(std::string_view l)
{
    if (!l.empty() && l.back() == '\r')
        l.remove_suffix(1);
    if (l.size() < kMinLine)
        return;
    if (found() && DecodeLine(l, out_.back().header.encoding, record_) && record_[0] != 0) {
        place(record_);
        return;
    }
    if (!header(l, record_))
        return;  // chatter, or a line that failed its CRC
    Header h;
    if (!ParseHeader(record_, h))
        return;
    // The header comes three times; a copy before any data line starts nothing new.
    if (found() && out_.back().blockSizes.empty() && out_.back().header.raw == h.raw)
        return;
    close();
    out_.push_back(Segment{h, {}, {}});
}

void TextParser::place(const std::vector<uint8_t>& record)
{
    Segment& s = out_.back();
    const int seq = record[0];
    const int L = s.header.length;
    const size_t M = s.recordBytes();
    if (seq > L)
        return;
    const int last = s.blockSizes.empty() ? 0 : s.records[s.records.size() - M];
    // A block ends after its diagonal line, or where the numbers start again.
    if (s.blockSizes.empty() || last == L || seq < last) {
        s.blockSizes.push_back(0);
    } else if (seq == last) {
        return;  // the same line twice
    }
    s.records.insert(s.records.end(), record.begin(), record.begin() + std::ptrdiff_t(M));
    ++s.blockSizes.back();
}

void TextParser::close()
{
    // What a segment grew by doubling is given back once it is complete.
    if (found()) {
        out_.back().records.shrink_to_fit();
        out_.back().blockSizes.shrink_to_fit();
    }
}

// ---- blocks --------------------------------------------------------------------------------------------

namespace {

// One block as the checks see it: lines 1 ... M (M the vertical line) of M bytes each.
class Matrix {
public:
    // count records of M bytes each from `records`, in ascending sequence numbers.
    Matrix(const uint8_t* records, size_t count, int L, int needed)
        : M_(L - 2), rows_(size_t(M_) + 1, std::vector<uint8_t>(size_t(M_), 0))
    {
        known_.assign(size_t(M_) + 1, false);
        const uint8_t* diagonal = nullptr;
        for (size_t k = 0; k < count; ++k) {
            const uint8_t* r = records + k * size_t(M_);
            const int n = r[0];
            if (n == L)
                diagonal = r;
            else if (n >= 1 && n <= M_ && !(n > needed && n < M_)) {
                std::copy_n(r, M_, rows_[size_t(n)].begin());
                known_[size_t(n)] = true;
            }
        }
        for (int n = needed + 1; n < M_; ++n) {
            rows_[size_t(n)][0] = uint8_t(n);  // lines the last block does not have
            known_[size_t(n)] = true;
        }
        hasDiagonal_ = diagonal != nullptr;
        if (hasDiagonal_) {
            diagonal_.assign(size_t(M_) + 1, 0);
            int sum = 0;
            for (int t = 1; t < M_; ++t) {
                diagonal_[size_t(t)] = diagonal[t];
                sum += diagonal[t];
            }
            // G[M] is not sent (its place holds the CRC); the sums of all lines give it.
            const int c = -(M_ * (M_ + 1) / 2);
            diagonal_[size_t(M_)] = uint8_t((c - sum) & 255);
        }
    }

    std::vector<int> lost() const
    {
        std::vector<int> l;
        for (int n = 1; n <= M_; ++n)
            if (!known_[size_t(n)])
                l.push_back(n);
        return l;
    }

    // Line a from the columns (the vertical line makes every column 1 ... M-1 sum to 0).
    void fromColumns(int a)
    {
        rows_[size_t(a)][0] = uint8_t(a);
        for (int i = 1; i < M_; ++i)
            rows_[size_t(a)][size_t(i)] = uint8_t(-columnSumWithout(i, a));
        known_[size_t(a)] = true;
    }

    // Lines a < b from the diagonals and the columns in turn.
    bool fromDiagonals(int a, int b)
    {
        if (!hasDiagonal_)
            return false;
        rows_[size_t(a)][0] = uint8_t(a);
        rows_[size_t(b)][0] = uint8_t(b);
        int x = 0;
        for (int k = 1; k < M_; ++k) {
            const int t = mod(x - b + 1) + 1;
            const int y = mod(x + a - b);
            int sum = diagonal_[size_t(t)];
            for (int n = 1; n <= M_; ++n)
                if (n != a)
                    sum += rows_[size_t(n)][size_t(mod(t + n - 2))];
            rows_[size_t(a)][size_t(y)] = uint8_t(-sum);
            rows_[size_t(b)][size_t(y)] = uint8_t(-columnSumWithout(y, b));
            x = y;
        }
        known_[size_t(a)] = known_[size_t(b)] = true;
        return true;
    }

    const std::vector<uint8_t>& row(int n) const { return rows_[size_t(n)]; }
    int width() const { return M_; }

private:
    int mod(int v) const { return ((v % M_) + M_) % M_; }
    int columnSumWithout(int i, int skip) const
    {
        int sum = 0;
        for (int n = 1; n <= M_; ++n)
            if (n != skip)
                sum += rows_[size_t(n)][size_t(i)];
        return sum;
    }
    int M_;
    std::vector<std::vector<uint8_t>> rows_;
    std::vector<bool> known_;
    bool hasDiagonal_ = false;
    std::vector<uint8_t> diagonal_;
};

std::string Numbers(const std::vector<int>& v)
{
    std::string s;
    for (int n : v)
        s += (s.empty() ? "" : ", ") + std::to_string(n);
    return s;
}

// Where the decoded bytes of an item go: gathered into large writes for the sink, and counted into the whole
// file's CRCs for a volume set.
class Output {
public:
    Output(arc::DataSink* sink, bool wholeFileCrcs) : sink_(sink), crcs_(wholeFileCrcs) {}
    int put(const uint8_t* p, size_t n)
    {
        total_ += n;
        if (crcs_) {
            crc16_ = Crc16(p, n, crc16_);
            crc32_ = uint32_t(::crc32_z(crc32_, p, n));
        }
        if (!sink_)
            return ARC_OK;
        buf_.insert(buf_.end(), p, p + n);
        return buf_.size() >= kFlushAt ? flush() : ARC_OK;
    }
    int flush()
    {
        const int r = buf_.empty() ? ARC_OK : sink_->consume(buf_.data(), buf_.size());
        buf_.clear();
        return r;
    }
    uint64_t total() const { return total_; }
    uint16_t crc16() const { return crc16_; }
    uint32_t crc32() const { return crc32_; }

private:
    static constexpr size_t kFlushAt = 256 * 1024;
    arc::DataSink* sink_;
    bool crcs_;
    std::vector<uint8_t> buf_;
    uint64_t total_ = 0;
    uint16_t crc16_ = 0xFFFF;
    uint32_t crc32_ = uint32_t(::crc32(0, nullptr, 0));
};

// Data lines of a segment, and the blocks they fill.
void Counts(const Segment& s, uint64_t& lines, uint64_t& blocks)
{
    const uint64_t perLine = uint64_t(s.header.length - 3);
    lines = (s.header.sliceLength() + 2 + perLine - 1) / perLine;
    blocks = (lines + perLine - 1) / perLine;
}

// Whether the segment has as many blocks as its header's size needs (a header's size alone sizes nothing).
bool HasBlocks(const Segment& s, std::string& damage)
{
    uint64_t lines = 0, blocks = 0;
    Counts(s, lines, blocks);
    if (blocks <= s.blockSizes.size())
        return true;
    damage = "ブロック " + std::to_string(s.blockSizes.size() + 1) + " 以降がありません";
    return false;
}

// Streams the data of one segment into out, blocks rebuilt where lines were lost, and checks its payload CRC.
// The segment has its blocks (AllPresent).
int DecodeSegment(const Segment& s, Output& out, int& repaired, std::string& damage)
{
    const int L = s.header.length;
    const uint64_t n = s.header.sliceLength();
    const uint64_t perLine = uint64_t(L - 3);
    uint64_t lines = 0, blocks = 0;
    Counts(s, lines, blocks);
    const size_t M = s.recordBytes();
    uint64_t at = 0;  // payload bytes so far: the data, then its CRC
    uint16_t crc = 0xFFFF;
    const uint8_t* records = s.records.data();
    for (uint64_t b = 0; b < blocks; ++b) {
        const size_t count = s.blockSizes[size_t(b)];
        const int needed = int(std::min<uint64_t>(perLine, lines - b * perLine));
        Matrix m(records, count, L, needed);
        records += count * M;
        const std::vector<int> lost = m.lost();
        const int width = m.width();
        const bool dataLost = !lost.empty() && lost.front() < width;
        bool ok = true;
        if (!dataLost) {
            // Nothing to rebuild (a lost check line alone needs nothing).
        } else if (lost.size() == 1) {
            m.fromColumns(lost[0]);
        } else if (lost.size() == 2) {
            ok = m.fromDiagonals(lost[0], lost[1]);
        } else {
            ok = false;
        }
        if (!ok) {
            damage = "ブロック " + std::to_string(b + 1) + " の行 " + Numbers(lost) + " を復元できません";
            return ARC_ERR_CHECKSUM;
        }
        if (dataLost)
            repaired += int(std::count_if(lost.begin(), lost.end(), [width](int x) { return x < width; }));
        for (int line = 1; line <= needed && at < n + 2; ++line) {
            const uint8_t* p = m.row(line).data() + 1;
            const size_t len = size_t(std::min<uint64_t>(perLine, n + 2 - at));
            crc = Crc16(p, len, crc);
            const size_t data = size_t(std::min<uint64_t>(len, n > at ? n - at : 0));
            if (data > 0)
                if (const int r = out.put(p, data))
                    return r;
            at += len;
        }
    }
    if (at < n + 2 || crc != kCrc16Residue) {
        damage = "CRC が一致しません";
        return ARC_ERR_CHECKSUM;
    }
    return ARC_OK;
}

}

// ---- files ---------------------------------------------------------------------------------------------

const Segment* Item::part(uint32_t volume) const
{
    for (const Segment* s : volumes)
        if (s->header.volume == volume)
            return s;
    return nullptr;
}

std::string Item::name() const
{
    // An 8.3 name, never a path: separators in it are no folders.
    std::string name = arc::DecodeName(header().rawName());
    for (char& c : name)
        if (c == '/' || c == '\\')
            c = '_';
    return name;
}

std::vector<Item> Items(const std::deque<Segment>& segments)
{
    std::vector<Item> items;
    std::map<std::string_view, size_t> sets;  // keys point into the segments, which stay where they are
    for (const Segment& s : segments) {
        if (s.header.volume == 0) {
            items.push_back(Item{&s, {}});
            continue;
        }
        const auto [it, fresh] = sets.try_emplace(s.header.setKey(), items.size());
        if (fresh)
            items.push_back(Item{&s, {}});
        Item& item = items[it->second];
        if (!item.part(s.header.volume))
            item.volumes.push_back(&s);
    }
    return items;
}

bool AllPresent(const Item& item, std::string& damage)
{
    if (!item.volumeSet())
        return HasBlocks(*item.first, damage);
    for (uint32_t k = 1; k <= item.header().volumes(); ++k) {
        const Segment* s = item.part(k);
        if (!s) {
            damage = "分割ファイルの " + std::to_string(k) + " 番がありません";
            return false;
        }
        if (!HasBlocks(*s, damage)) {
            damage = std::to_string(k) + " 番: " + damage;
            return false;
        }
    }
    return true;
}

int DecodeItem(const Item& item, arc::DataSink* out, int& repaired, std::string& damage)
{
    if (!AllPresent(item, damage))
        return ARC_ERR_CHECKSUM;
    Output output(out, item.volumeSet());
    if (!item.volumeSet()) {
        const int r = DecodeSegment(*item.first, output, repaired, damage);
        return r != ARC_OK || !out ? r : output.flush();
    }
    const uint32_t count = item.header().volumes();
    for (uint32_t k = 1; k <= count; ++k)
        if (const int r = DecodeSegment(*item.part(k), output, repaired, damage)) {
            if (r == ARC_ERR_CHECKSUM)
                damage = std::to_string(k) + " 番: " + damage;
            return r;
        }
    // The joined file against the CRCs of the whole file that every volume's header carries.
    const uint8_t* raw = item.header().raw.data();
    if (output.total() != item.header().size || Crc16(raw + 34, 2, output.crc16()) != kCrc16Residue ||
        output.crc32() != arc::Le32(raw + 36)) {
        damage = "結合したファイルの CRC が一致しません";
        return ARC_ERR_CHECKSUM;
    }
    return out ? output.flush() : ARC_OK;
}

}
