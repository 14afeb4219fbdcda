#include "TarCommandLine.h"

#include <cctype>

namespace tar {

namespace {

constexpr std::string_view kLetters = "xtcvfinzGB"; // the letters that may stand in a bundle

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// "xvf" or "cz9f": switch letters, each optionally followed by digits (its level).
bool IsBundle(std::string_view word)
{
    if (word.empty() || kLetters.find(word[0]) == std::string_view::npos)
        return false;
    for (char c : word)
        if (kLetters.find(c) == std::string_view::npos && !std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

void AppendSpelled(std::string& out, std::string_view bundle)
{
    for (size_t i = 0; i < bundle.size();) {
        size_t j = i + 1;
        while (j < bundle.size() && std::isdigit(static_cast<unsigned char>(bundle[j])))
            ++j;
        if (!out.empty())
            out += ' ';
        out += '-';
        out.append(bundle.substr(i, j - i));
        i = j;
    }
}

}

std::string SpellOutSwitches(std::string_view line)
{
    std::string out;
    size_t pos = 0;
    bool first = true;
    // Only the leading words: from the first word that is not a switch on (the archive, in quotes or not) the
    // line is kept as it stands.
    for (;;) {
        while (pos < line.size() && IsBlank(line[pos]))
            ++pos;
        size_t end = pos;
        while (end < line.size() && !IsBlank(line[end]))
            ++end;
        const std::string_view word = line.substr(pos, end - pos);
        if (word.size() >= 2 && word[0] == '-' && IsBundle(word.substr(1))) {
            AppendSpelled(out, word.substr(1));
        } else if (first && word.size() >= 2 && IsBundle(word)) {
            AppendSpelled(out, word); // the old form: the first word without a dash
        } else {
            break;
        }
        first = false;
        pos = end;
    }
    if (pos < line.size()) {
        if (!out.empty())
            out += ' ';
        out.append(line.substr(pos));
    }
    return out;
}

}
