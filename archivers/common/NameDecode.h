// Entry names between archive bytes and UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace arc {

bool IsValidUtf8(std::string_view s);

// UTF-8 when the archive marks the name so or when it is valid UTF-8; otherwise CP932. Bytes that decode in
// neither become U+FFFD; control characters become "_". Separators are not touched: split the result, never the
// raw bytes (a CP932 trail byte may be 0x5C).
std::string DecodeName(std::string_view raw, bool markedUtf8 = false);

// A stored path: DecodeName, then "\" taken as a folder separator ("/"). Decoding first is what keeps a CP932
// trail byte 0x5C inside its character.
std::string DecodePath(std::string_view raw, bool markedUtf8 = false);

// Bytes of `utf8` as a stored name beside `oldRaw`: CP932 when the old name is not UTF-8 and every character has a
// CP932 form, else UTF-8.
std::string StoredNameLike(std::string_view oldRaw, std::string_view utf8);

// The CP932 form of a UTF-8 name. False when a character has none (or CP932 is not available); out is then
// incomplete.
bool EncodeCp932(std::string_view utf8, std::string& out);

}
