#include "services/ClsIniRW.h"

#include "platform/ProfileFile.h"
#include "platform/SettingsLocation.h"

QString ClsIniRW::GetIniPath()
{
    return platform::SettingsFilePath();
}

QString ClsIniRW::ReadINIData(const QString& Section, const QString& EntryName) const
{
    return platform::ReadProfileString(GetIniPath(), Section, EntryName, QString());
}

int32_t ClsIniRW::WriteINIData(const QString& Section, const QString& EntryName, const QString& Value) const
{
    return platform::WriteProfileString(GetIniPath(), Section, EntryName, Value) ? 1 : 0;
}

int32_t ClsIniRW::WriteINIBatch(std::span<const platform::ProfileWrite> writes) const
{
    return platform::WriteProfileStrings(GetIniPath(), writes) ? 1 : 0;
}
