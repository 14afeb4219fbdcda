#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// Our reader of the version resource of a Windows PE executable (.exe, .dll). Every offset and length read from
// the file is checked against the file and the block before use, so a hostile file yields "nothing found".
namespace platform {

// The raw VS_VERSIONINFO block of the file's first version resource; empty for a file without one, for any file
// that is not a PE executable and for any that cannot be read.
QByteArray ReadVersionInfoBlock(const QString& path);

struct VersionTranslation {
    uint16_t language = 0;
    uint16_t codePage = 0;
};

// The first entry of \VarFileInfo\Translation.
std::optional<VersionTranslation> QueryVersionTranslation(const QByteArray& block);

// \StringFileInfo\<table>\<name>, the value up to its first NUL; table and name compare without regard to case.
std::optional<QString> QueryVersionString(const QByteArray& block, const QString& table, const QString& name);

}
