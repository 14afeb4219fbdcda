#include "IshText.h"

#include "ArchiverCommon.h"
#include "LittleEndian.h"
#include "NameDecode.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace ish {

namespace {

constexpr size_t kMinLine = 60;       // shorter lines are never ISH
constexpr size_t kMaxLine = 4096;     // longer ones are not either; only their start is kept
constexpr size_t kHeaderBytes = 46;

bool ValidEncoding(uint8_t e)
{
    return e == uint8_t(Encoding::Jis7) || e == uint8_t(Encoding::Jis8) || e == uint8_t(Encoding::Sjis) ||
           e == uint8_t(Encoding::NonKana);
}

bool ParseHeader(const std::vector<uint8_t>& r, Header& h)
{
    if (r.size() < kHeaderBytes || r[0] != 0 || !ValidEncoding(r[11]))
        return false;
    h.raw = r;
    h.encoding = Encoding(r[11]);
    h.length = arc::Le16(&r[6]);
    if (h.length != RecordLength(h.encoding) || arc::Le16(&r[8]) != h.length - 1)
        return false;
    h.volume = r[1];
    h.size = arc::Le32(&r[2]);
    h.perVolume = h.volume ? arc::Le32(&r[40]) : 0;
    if (h.volume && (h.perVolume == 0 || h.volume > h.volumes()))
        return false;
    h.hasTime = (r[26] & 1) != 0;
    h.dosTime = arc::Le16(&r[27]);
    h.dosDate = arc::Le16(&r[29]);
    const auto field = [&](size_t at, size_t n) {
        std::string s(reinterpret_cast<const char*>(&r[at]), n);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
            s.pop_back();
        return s;
    };
    const std::string stem = field(12, 8), ext = field(20, 3);
    h.rawName = ext.empty() ? stem : stem + "." + ext;
    return !stem.empty();
}

}

uint64_t Header::sliceLength() const
{
    if (volume == 0)
        return size;
    const uint64_t start = uint64_t(volume - 1) * perVolume;
    return std::min<uint64_t>(perVolume, size - std::min<uint64_t>(size, start));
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
    std::vector<uint8_t> record;
    if (!segments_.empty() && DecodeLine(l, segments_.back().header.encoding, record) && record[0] != 0) {
        place(std::move(record));
        return;
    }
    if (!header(l, record))
        return;  // chatter, or a line that failed its CRC
    Header h;
    if (!ParseHeader(record, h))
        return;
    // The header comes three times; a copy before any data line starts nothing new.
    if (!segments_.empty() && segments_.back().blocks.empty() && segments_.back().header.raw == h.raw)
        return;
    segments_.push_back(Segment{std::move(h), {}});
}

void TextParser::place(std::vector<uint8_t>&& record)
{
    Segment& s = segments_.back();
    const int seq = record[0];
    const int L = int(s.header.length);
    if (seq > L)
        return;
    // A block ends after its diagonal line, or where the numbers start again.
    if (s.blocks.empty() || s.blocks.back().last == L || seq < s.blocks.back().last) {
        s.blocks.emplace_back();
        s.blocks.back().records.resize(size_t(L) + 1);
    }
    Block& b = s.blocks.back();
    if (seq == b.last)
        return;  // the same line twice
    b.records[size_t(seq)] = std::move(record);
    b.last = seq;
}

// ---- blocks --------------------------------------------------------------------------------------------

namespace {

// One block as the checks see it: lines 1 ... M (M the vertical line) of M bytes each.
class Matrix {
public:
    Matrix(const Block& b, int L, int needed) : M_(L - 2), rows_(size_t(M_) + 1, std::vector<uint8_t>(size_t(M_), 0))
    {
        known_.assign(size_t(M_) + 1, false);
        for (int n = 1; n <= M_; ++n) {
            const auto& r = b.records[size_t(n)];
            if (n > needed && n < M_) {
                rows_[size_t(n)][0] = uint8_t(n);  // lines the last block does not have
                known_[size_t(n)] = true;
            } else if (!r.empty()) {
                std::copy_n(r.begin(), M_, rows_[size_t(n)].begin());
                known_[size_t(n)] = true;
            }
        }
        const auto& d = b.records[size_t(L)];
        hasDiagonal_ = !d.empty();
        if (hasDiagonal_) {
            diagonal_.assign(size_t(M_) + 1, 0);
            int sum = 0;
            for (int t = 1; t < M_; ++t) {
                diagonal_[size_t(t)] = d[size_t(t)];
                sum += d[size_t(t)];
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

}

bool DecodeSegment(const Segment& s, std::vector<uint8_t>& data, int& repaired, std::string& damage)
{
    const int L = int(s.header.length);
    const uint64_t n = s.header.sliceLength();
    const uint64_t perLine = uint64_t(L - 3);
    const uint64_t lines = (n + 2 + perLine - 1) / perLine;
    const uint64_t blocks = (lines + perLine - 1) / perLine;
    if (blocks > s.blocks.size()) {
        damage = "ブロック " + std::to_string(s.blocks.size() + 1) + " 以降がありません";
        return false;
    }
    std::vector<uint8_t> payload;
    payload.reserve(size_t(lines * perLine));
    for (uint64_t b = 0; b < blocks; ++b) {
        const int needed = int(std::min<uint64_t>(perLine, lines - b * perLine));
        Matrix m(s.blocks[size_t(b)], L, needed);
        const std::vector<int> lost = m.lost();
        const int M = m.width();
        const bool dataLost = !lost.empty() && lost.front() < M;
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
            return false;
        }
        if (dataLost)
            repaired += int(std::count_if(lost.begin(), lost.end(), [M](int x) { return x < M; }));
        for (int line = 1; line <= needed; ++line)
            payload.insert(payload.end(), m.row(line).begin() + 1, m.row(line).end());
    }
    if (payload.size() < n + 2 || Crc16(payload.data(), size_t(n + 2)) != kCrc16Residue) {
        damage = "CRC が一致しません";
        return false;
    }
    payload.resize(size_t(n));
    data = std::move(payload);
    return true;
}

// ---- files ---------------------------------------------------------------------------------------------

std::string Item::name() const
{
    // An 8.3 name, never a path: separators in it are no folders.
    std::string name = arc::DecodeName(header.rawName);
    for (char& c : name)
        if (c == '/' || c == '\\')
            c = '_';
    return name;
}

std::vector<Item> Items(const std::vector<Segment>& segments)
{
    std::vector<Item> items;
    std::map<std::string, size_t> sets;
    for (const Segment& s : segments) {
        if (s.header.volume == 0) {
            items.push_back(Item{s.header, {&s}});
            continue;
        }
        const auto [it, fresh] = sets.try_emplace(s.header.setKey(), items.size());
        if (fresh) {
            items.push_back(Item{s.header, {}});
            items.back().parts.resize(s.header.volumes(), nullptr);
        }
        Item& item = items[it->second];
        const size_t k = size_t(s.header.volume) - 1;
        if (!item.parts[k])
            item.parts[k] = &s;
    }
    return items;
}

bool DecodeItem(const Item& item, std::vector<uint8_t>& data, int& repaired, std::string& damage)
{
    if (!item.volumeSet())
        return DecodeSegment(*item.parts[0], data, repaired, damage);
    data.clear();
    for (size_t k = 0; k < item.parts.size(); ++k) {
        if (!item.parts[k]) {
            damage = "分割ファイルの " + std::to_string(k + 1) + " 番がありません";
            return false;
        }
        std::vector<uint8_t> slice;
        if (!DecodeSegment(*item.parts[k], slice, repaired, damage)) {
            damage = std::to_string(k + 1) + " 番: " + damage;
            return false;
        }
        data.insert(data.end(), slice.begin(), slice.end());
    }
    // The joined file against the CRCs of the whole file that every volume's header carries.
    const uint8_t* raw = item.header.raw.data();
    std::vector<uint8_t> check(data);
    check.push_back(raw[34]);
    check.push_back(raw[35]);
    const uint32_t crc32 = uint32_t(::crc32(0, data.data(), uInt(data.size())));
    if (data.size() != item.header.size || Crc16(check.data(), check.size()) != kCrc16Residue ||
        crc32 != arc::Le32(raw + 36)) {
        damage = "結合したファイルの CRC が一致しません";
        return false;
    }
    return true;
}

}
