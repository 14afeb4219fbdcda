#include "engine/CommandLines.h"

#include "services/IniAccess.h"

#include <initializer_list>
#include <limits>

namespace ClassMdl {
namespace {

const QString kArc01 = QStringLiteral("ArcSetting_01");
const QString kArc02 = QStringLiteral("ArcSetting_02");
const QString kList = QStringLiteral("ListFile");

bool isOn(const QString& section, const char* key)
{
    // A check box saved grayed ("2") adds nothing: only exactly 1 counts.
    return FuncMdl::ReadIniLong(section, QLatin1String(key)) == 1;
}

struct Switch {
    const char* key;
    const char* text;
};

QString withSwitches(QString base, const QString& section, std::initializer_list<Switch> switches)
{
    for (const Switch& s : switches)
        if (isOn(section, s.key))
            base += QLatin1String(s.text);
    return base;
}

int32_t clamped(const QString& section, const char* key, int32_t high)
{
    const int32_t v = FuncMdl::ReadIniLong(section, QLatin1String(key));
    return (v < 0 || v > high) ? 0 : v;
}

}

QString GetUnlhaExtractCmd()
{
    QString cmd = QStringLiteral("x -m1 -x1 -jf0 -n1 -gp0");
    // This key has the opposite sense: on means "do not restore attributes".
    cmd += isOn(kArc02, "UnlhaFileElement") ? QStringLiteral(" -a0") : QStringLiteral(" -a1");
    return withSwitches(cmd, kArc02,
                        {{"UnlhaAllQYes", " -y1"},
                         {"UnlhaUnExistFile", " -u1"},
                         {"UnlhaIgnoreErr", " -jc1"},
                         {"UnlhaAllErrYes", " -gm1"},
                         {"UnlhaReadOnly", " -ga1"}});
}

QString GetUnZipExtractCmd()
{
    return withSwitches(QStringLiteral("-x --i"), kArc01,
                        {{"UnZipIgnoreFolder", " -j"},
                         {"UnZipNotOverWrite", " -n"},
                         {"UnZipOverWrite", " -o"},
                         {"UnZipSilentInfo", " -qq"}});
}

QString GetCabExtractCmd()
{
    return withSwitches(QStringLiteral("-x -i"), kArc01,
                        {{"Cab32IgnoreFolder", " -j"}, {"Cab32UnExistFile", " -n"}, {"Cab32OverWrite", " -o"}});
}

QString GetUnArjExtractCmd()
{
    return withSwitches(QStringLiteral("x -i+"), kArc01,
                        {{"UnArjExistFile", " -f+"},
                         {"UnArjUnExistFile", " -n+"},
                         {"UnArjAllQYes", " -y+"},
                         {"UnArjIgnoreErr", " -jr+"},
                         {"UnArjAllErrYes", " -hm+"}});
}

QString GetUnGcaExtractCmd()
{
    QString cmd = QStringLiteral("e");
    cmd += isOn(kArc01, "UnGCAAllQYes") ? QStringLiteral(" -yx0") : QStringLiteral(" -yx1");
    cmd += isOn(kArc01, "UnGCADialog") ? QStringLiteral(" -sx0") : QStringLiteral(" -sx1");
    return cmd;
}

QString GetBgaExtractCmd()
{
    // Opposite sense again: on means "leave hidden and system entries out", i.e. no -a.
    QString cmd = QStringLiteral("x -i");
    if (!isOn(kArc01, "Bga32AllElement"))
        cmd += QStringLiteral(" -a");
    return withSwitches(cmd, kArc01,
                        {{"Bga32IgnoreFolder", " -j"},
                         {"Bga32UnExistFile", " -n"},
                         {"Bga32OverWrite", " -o"},
                         {"Bga32SubSearch", " -r"}});
}

QString GetYz1ExtractCmd()
{
    return withSwitches(QStringLiteral("x -i"), kArc01, {{"Yz1AllQYes", " -y"}});
}

QString GetTarExtractCmd() { return QStringLiteral("-xvf"); }

QString GetUnlhaListCmd()
{
    return FuncMdl::ReadIniLong(kList, QStringLiteral("UnlhaListMode")) == 0 ? QStringLiteral("l")
                                                                               : QStringLiteral("v");
}

QString GetUnZipListCmd()
{
    switch (FuncMdl::ReadIniLong(kList, QStringLiteral("UnZipListMode"))) {
    case 0: return QStringLiteral("-l");
    case 1: return QStringLiteral("-lv");
    default: return QStringLiteral("-v");
    }
}

QString GetUnArjListCmd()
{
    switch (FuncMdl::ReadIniLong(kList, QStringLiteral("UnArjListMode"))) {
    case 0: return QStringLiteral("l");
    case 2: return QStringLiteral("lv");
    case 3: return QStringLiteral("vv");
    default: return QStringLiteral("v");
    }
}

QString GetCabListCmd() { return QStringLiteral("-l"); }

int32_t GetListBufferSize()
{
    if (FuncMdl::ReadIniLong(kList, QStringLiteral("ListFileSize")) != 1)
        return 65536;
    // Kilobytes; a negative or oversized value would not give a usable 32-bit byte count, so it reads as 0
    // and the command object falls back to its own small buffer.
    const int64_t kb = FuncMdl::ReadIniLong(kList, QStringLiteral("ListFileBufSize"));
    const int64_t bytes = kb * 1024;
    if (kb < 0 || bytes > std::numeric_limits<int32_t>::max())
        return 0;
    return static_cast<int32_t>(bytes);
}

int32_t GetLineCodeSetting() { return clamped(kList, "LineCode", 2); }
int32_t GetDivDialogSetting() { return clamped(kArc02, "DivDialog", 1); }
int32_t GetArcDialogSetting() { return clamped(kArc02, "ArcDialog", 1); }

}
