#include "NameDecode.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

namespace arc {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence at s[i], 0 when none (overlong forms, surrogates and values above U+10FFFF
// are invalid).
size_t Utf8SequenceAt(std::string_view s, size_t i)
{
    const auto b = [&](size_t k) { return static_cast<uint8_t>(s[i + k]); };
    const size_t left = s.size() - i;
    const uint8_t c = b(0);
    if (c < 0x80)
        return 1;
    const auto cont = [&](size_t k) { return k < left && (b(k) & 0xC0) == 0x80; };
    if (c >= 0xC2 && c <= 0xDF)
        return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(1) || !cont(2))
            return 0;
        if (c == 0xE0 && b(1) < 0xA0)
            return 0;
        if (c == 0xED && b(1) >= 0xA0)
            return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3))
            return 0;
        if (c == 0xF0 && b(1) < 0x90)
            return 0;
        if (c == 0xF4 && b(1) >= 0x90)
            return 0;
        return 4;
    }
    return 0;
}

// Valid UTF-8 as it stands; each invalid byte becomes U+FFFD.
std::string RepairUtf8(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const size_t n = Utf8SequenceAt(s, i);
        if (n == 0) {
            out += kReplacement;
            ++i;
        } else {
            out.append(s, i, n);
            i += n;
        }
    }
    return out;
}

// One direction of iconv, opened once per thread that needs it.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (usable())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool usable() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts s into out. With replaceBad, a byte that does not convert becomes U+FFFD and the conversion goes
    // on; without it the conversion stops there. out holds what was converted; true when all of s was.
    bool convert(std::string_view s, bool replaceBad, std::string& out)
    {
        out.clear();
        if (!usable())
            return false;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // Room for the widest case: one CP932 byte becomes at most 3 bytes of UTF-8, and UTF-8 never grows.
        out.resize(s.size() * 3 + 4);
        char* in = const_cast<char*>(s.data());
        size_t inLeft = s.size();
        char* dst = out.data();
        size_t dstLeft = out.size();
        bool whole = true;
        while (inLeft > 0) {
            if (iconv(cd_, &in, &inLeft, &dst, &dstLeft) != static_cast<size_t>(-1))
                break;
            // E2BIG cannot happen with the room above, but never loop on it. EILSEQ or EINVAL (a lead byte at
            // the end) is a byte that does not convert.
            if (errno == E2BIG || !replaceBad || dstLeft < kReplacement.size()) {
                whole = false;
                break;
            }
            for (char c : kReplacement)
                *dst++ = c;
            dstLeft -= kReplacement.size();
            ++in;
            --inLeft;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        out.resize(out.size() - dstLeft);
        return whole;
    }

private:
    iconv_t cd_;
};

void ReplaceControls(std::string& s)
{
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<uint8_t>(s[i]);
        if (c < 0x20 || c == 0x7F) {
            s[i] = '_';
        } else if (c == 0xC2 && i + 1 < s.size() && static_cast<uint8_t>(s[i + 1]) >= 0x80 &&
                   static_cast<uint8_t>(s[i + 1]) <= 0x9F) {
            s.replace(i, 2, "_"); // C1 control characters
        }
    }
}

}

bool IsValidUtf8(std::string_view s)
{
    for (size_t i = 0; i < s.size();) {
        const size_t n = Utf8SequenceAt(s, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::string DecodeName(std::string_view raw, bool markedUtf8)
{
    std::string out;
    if (markedUtf8 || IsValidUtf8(raw)) {
        out = RepairUtf8(raw);
    } else {
        thread_local Converter fromCp932("UTF-8", "CP932");
        if (fromCp932.usable())
            fromCp932.convert(raw, true, out);
        else
            out = RepairUtf8(raw);
    }
    ReplaceControls(out);
    return out;
}

std::string DecodePath(std::string_view raw, bool markedUtf8)
{
    std::string path = DecodeName(raw, markedUtf8);
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

bool EncodeCp932(std::string_view utf8, std::string& out)
{
    thread_local Converter toCp932("CP932", "UTF-8");
    return toCp932.convert(utf8, false, out);
}

std::string StoredNameLike(std::string_view oldRaw, std::string_view utf8)
{
    if (IsValidUtf8(oldRaw))
        return std::string(utf8);
    std::string cp932;
    return EncodeCp932(utf8, cp932) ? cp932 : std::string(utf8);
}

}
