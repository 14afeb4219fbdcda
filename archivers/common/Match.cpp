#include "Match.h"

namespace arc {

namespace {

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool EqualFold(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i]))
            return false;
    return true;
}

std::string_view StripSlash(std::string_view s)
{
    while (s.size() > 1 && s.back() == '/')
        s.remove_suffix(1);
    return s;
}

std::string_view FileNameOf(std::string_view path)
{
    path = StripSlash(path);
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}

bool WildcardMatch(std::string_view p, std::string_view t)
{
    // Iterative matcher with one backtrack point: linear for the patterns people write, no recursion.
    size_t pi = 0, ti = 0, starP = std::string_view::npos, starT = 0;
    while (ti < t.size()) {
        if (pi < p.size() && (p[pi] == '?' || (p[pi] != '*' && Fold(p[pi]) == Fold(t[ti])))) {
            if (p[pi] == '?') {
                // "?" takes one character, not one byte of a UTF-8 sequence.
                ++ti;
                while (ti < t.size() && (static_cast<unsigned char>(t[ti]) & 0xC0) == 0x80)
                    ++ti;
            } else {
                ++ti;
            }
            ++pi;
        } else if (pi < p.size() && p[pi] == '*') {
            starP = pi++;
            starT = ti;
        } else if (starP != std::string_view::npos) {
            pi = starP + 1;
            ti = ++starT;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

EntryMatcher::EntryMatcher(const std::vector<std::string>& names, bool fullPath, bool backslash)
{
    for (std::string n : names) {
        if (backslash)
            for (char& c : n)
                if (c == '\\')
                    c = '/';
        while (n.size() > 1 && n.front() == '/')
            n.erase(0, 1);
        if (n == "*" || n == "*.*") {
            all_ = true;
            continue;
        }
        // "*.*" stands for every name, also one without a dot.
        if (n.size() >= 3 && n.compare(n.size() - 3, 3, "*.*") == 0 && (n.size() == 3 || n[n.size() - 4] == '/'))
            n.resize(n.size() - 2);
        Pattern p;
        p.wildcard = n.find_first_of("*?") != std::string::npos;
        p.wholePath = fullPath || n.find('/') != std::string::npos;
        p.text = std::string(StripSlash(n));
        patterns_.push_back(std::move(p));
    }
    if (patterns_.empty())
        all_ = true;
}

int EntryMatcher::firstMatch(std::string_view entryPath, size_t from) const
{
    const std::string_view whole = StripSlash(entryPath);
    const std::string_view name = FileNameOf(entryPath);
    for (size_t i = from; i < patterns_.size(); ++i) {
        const Pattern& p = patterns_[i];
        const std::string_view subject = p.wholePath ? whole : name;
        // A name that holds "*" or "?" may still be a real entry name: an exact hit counts too.
        if (EqualFold(p.text, subject) || (p.wildcard && WildcardMatch(p.text, subject)))
            return int(i);
    }
    return -1;
}

bool EntryMatcher::matches(std::string_view entryPath) const { return all_ || firstMatch(entryPath, 0) >= 0; }

bool EntryMatcher::matchesAndMark(std::string_view entryPath)
{
    bool hit = all_;
    for (int i = firstMatch(entryPath, 0); i >= 0; i = firstMatch(entryPath, size_t(i) + 1)) {
        patterns_[size_t(i)].used = true;
        hit = true;
    }
    return hit;
}

bool EntryMatcher::allNamesUsed() const
{
    for (const Pattern& p : patterns_)
        if (!p.used)
            return false;
    return true;
}

}
