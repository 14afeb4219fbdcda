#include "services/IniAccess.h"

#include "platform/MessageBox.h"
#include "services/ClsIniRW.h"
#include "services/NumericText.h"

namespace FuncMdl {

QString ReadIniString(const QString& section, const QString& key)
{
    try {
        return ClsIniRW().ReadINIData(section, key);
    } catch (...) {
        // A settings read never fails its caller: whatever went wrong reads as an absent key.
        return QString();
    }
}

int32_t ReadIniLong(const QString& section, const QString& key)
{
    return ParseLongText(ReadIniString(section, key)).value_or(0);
}

bool WriteIniString(const QString& section, const QString& key, const QString& value)
{
    try {
        // A write the file refuses (read-only, disk full) is not examined: callers go on with their next key.
        ClsIniRW().WriteINIData(section, key, value);
        return true;
    } catch (...) {
        ShowMessage(QStringLiteral("エラー:INIWrite , セクション:") + section + QStringLiteral("エントリーネーム:") + key,
                    64, QStringLiteral("エラー:INIWrite"));
        return false;
    }
}

int32_t ShowMessage(const QString& text, int32_t style, const QString& title)
{
    return platform::ShowMessageBox(text, style, title);
}

void TraceLog(const QString&)
{
}

}
