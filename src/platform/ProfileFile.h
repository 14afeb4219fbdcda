#pragma once

#include <QString>

#include <span>

#include <climits>

// Profile (INI) files: "[Section]" lines followed by "key=value" lines, UTF-8.
//
// Reading: section and key names match without regard to case (first match wins), blanks and tabs around a
// name or value are dropped, and one pair of matching quotes (" or ') enclosing the whole value is removed. A
// value longer than kProfileValueMaxBytes (a hand-edited file) is cut to that many bytes at most, never inside a
// UTF-8 sequence. A missing file, section or key gives the default.
//
// Writing: an existing key's value is replaced in its own line, a new key goes after the last key of its section,
// a new section goes at the end of the file, a missing file (and its folder) is created. Lines that are not
// touched keep their bytes. The file is replaced atomically: a temporary file beside it is written, synced and
// renamed over it, so a crash leaves either the old or the new file, never a half-written one.
namespace platform {

// The longest value read or written, in bytes of UTF-8: room for the longest path the system allows, so that
// no stored folder or program path comes back cut.
inline constexpr qsizetype kProfileValueMaxBytes = PATH_MAX;

QString ReadProfileString(const QString& filePath, const QString& section, const QString& key,
                          const QString& defaultValue);

// false when the file could not be written (read-only file or folder, full disk); nothing is changed then.
// Throws std::invalid_argument for a name or value the format cannot hold: an empty key, a line break anywhere,
// "]" in the section name, "=" in the key name (letting those through would let the text add lines of its
// own), or a value longer than kProfileValueMaxBytes (it would read back cut).
bool WriteProfileString(const QString& filePath, const QString& section, const QString& key, const QString& value);

struct ProfileWrite {
    QString section;
    QString key;
    QString value;
};

// Several writes as one change of the file: applied in order as WriteProfileString would apply them one by one,
// then the file is replaced once. false when it could not be written; nothing is changed then. Throws
// std::invalid_argument, before anything is changed, when any write holds a name or value the format cannot hold.
bool WriteProfileStrings(const QString& filePath, std::span<const ProfileWrite> writes);
// The check both writers make: throws std::invalid_argument for a write the format cannot hold.
void CheckProfileWrite(const ProfileWrite& write);

}
