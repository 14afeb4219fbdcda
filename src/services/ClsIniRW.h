#pragma once

#include "platform/ProfileFile.h"

#include <QString>

#include <cstdint>
#include <span>

// One read or one write of the settings file, Brosskandelar.ini. The facades ReadIniString, ReadIniLong and
// WriteIniString, and the write batch of IniAccess.h, are its only users; each makes one object for one call.
// Shows nothing and catches nothing.
class ClsIniRW {
public:
    // The stored value, at most platform::kProfileValueMaxBytes bytes; "" when the file, section or key is absent.
    QString ReadINIData(const QString& Section, const QString& EntryName) const;

    // Non-zero when the value was stored, 0 when the file could not be written. Throws std::invalid_argument
    // for a name or value that the file cannot hold (see platform::WriteProfileString).
    int32_t WriteINIData(const QString& Section, const QString& EntryName, const QString& Value) const;

    // Several writes as one replacement of the file (platform::WriteProfileStrings); non-zero when stored.
    int32_t WriteINIBatch(std::span<const platform::ProfileWrite> writes) const;

private:
    // Full path of the settings file, worked out again on each call (platform::SettingsFilePath).
    static QString GetIniPath();
};
