#include "services/IniAccess.h"

#include "platform/MessageBox.h"
#include "services/ClsIniRW.h"
#include "services/NumericText.h"

#include <stdexcept>
#include <vector>

namespace FuncMdl {
namespace {

// The writes of the open batch; null when none is open.
std::vector<platform::ProfileWrite>* g_batch = nullptr;

void ShowWriteError(const QString& section, const QString& key)
{
    ShowMessage(QStringLiteral("エラー:INIWrite , セクション:") + section + QStringLiteral("エントリーネーム:") + key, 64,
                QStringLiteral("エラー:INIWrite"));
}

}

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
    if (g_batch) {
        const platform::ProfileWrite write{section, key, value};
        try {
            platform::CheckProfileWrite(write);
        } catch (const std::invalid_argument&) {
            ShowWriteError(section, key);
            return false;
        }
        g_batch->push_back(write);
        return true;
    }
    try {
        // A write the file refuses (read-only, disk full) is not examined: callers go on with their next key.
        ClsIniRW().WriteINIData(section, key, value);
        return true;
    } catch (...) {
        ShowWriteError(section, key);
        return false;
    }
}

IniWriteBatch::IniWriteBatch()
{
    if (g_batch)
        throw std::logic_error("settings write batches do not nest");
    g_batch = new std::vector<platform::ProfileWrite>;
}

IniWriteBatch::~IniWriteBatch()
{
    delete g_batch;
    g_batch = nullptr;
}

bool IniWriteBatch::Commit()
{
    std::vector<platform::ProfileWrite> writes = std::move(*g_batch);
    g_batch->clear();
    if (writes.empty())
        return true;
    bool stored = false;
    try {
        stored = ClsIniRW().WriteINIBatch(writes) != 0;
    } catch (...) {
        // Every write was checked when it was added; nothing else throws here.
    }
    if (!stored)
        ShowWriteError(writes.front().section, writes.front().key);   // the first key that did not reach the file
    return stored;
}

int32_t ShowMessage(const QString& text, int32_t style, const QString& title)
{
    return platform::ShowMessageBox(text, style, title);
}

void TraceLog(const QString&)
{
}

}
