// Which entries a command's names select.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace arc {

// Entry paths use "/" between folders; a folder entry may end in "/".
class EntryMatcher {
public:
    // No names, "*" or "*.*" select every entry. "*" and "?" are wildcards ("*" also crosses "/"); a name with
    // no wildcard selects the entry of that path. A name without "/" is compared with the entry's file name in any
    // folder, unless fullPath. Letter case is ignored (ASCII letters). backslash: "\" in names counts as "/".
    EntryMatcher(const std::vector<std::string>& names, bool fullPath, bool backslash);

    bool matchesAll() const { return all_; }
    bool matches(std::string_view entryPath) const;
    // Marks which names selected something, for the "not found" answer of explicit names.
    bool matchesAndMark(std::string_view entryPath);
    bool allNamesUsed() const;

private:
    struct Pattern {
        std::string text;
        bool wildcard;
        bool wholePath;
        bool used = false;
    };
    int firstMatch(std::string_view entryPath, size_t from) const;
    std::vector<Pattern> patterns_;
    bool all_ = false;
};

// Wildcard comparison with ASCII case folding; exposed for the tests and for the libraries' own uses.
bool WildcardMatch(std::string_view pattern, std::string_view text);

}
