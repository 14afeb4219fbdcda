#include "engine/commands/CommandLines.h"

#include "services/SettingsSchema.h"

#include <initializer_list>
#include <limits>

namespace ClassMdl {
namespace {

namespace A1 = SettingsSchema::ArcSetting_01;
namespace A2 = SettingsSchema::ArcSetting_02;
namespace LF = SettingsSchema::ListFile;
using SettingsSchema::ReadFlag;
using SettingsSchema::ReadValue;

struct Switch {
    const SettingsSchema::Key& key;
    const char* text;
};

// A switch is added only when its key reads exactly 1 (a check box saved grayed as 2 adds nothing).
QString withSwitches(QString base, std::initializer_list<Switch> switches)
{
    for (const Switch& s : switches)
        if (ReadFlag(s.key))
            base += QLatin1String(s.text);
    return base;
}

}

QString GetUnlhaExtractCmd()
{
    // This key has the opposite sense: on means "do not restore attributes".
    const QString base = QStringLiteral("x -m1 -x1 -jf0 -n1 -gp0")
        + (ReadFlag(A2::UnlhaFileElement) ? QStringLiteral(" -a0") : QStringLiteral(" -a1"));
    return withSwitches(base, {{A2::UnlhaAllQYes, " -y1"},
                               {A2::UnlhaUnExistFile, " -u1"},
                               {A2::UnlhaIgnoreErr, " -jc1"},
                               {A2::UnlhaAllErrYes, " -gm1"},
                               {A2::UnlhaReadOnly, " -ga1"}});
}

QString GetUnZipExtractCmd()
{
    return withSwitches(QStringLiteral("-x --i"), {{A1::UnZipIgnoreFolder, " -j"},
                                                   {A1::UnZipNotOverWrite, " -n"},
                                                   {A1::UnZipOverWrite, " -o"},
                                                   {A1::UnZipSilentInfo, " -qq"}});
}

QString GetCabExtractCmd()
{
    return withSwitches(QStringLiteral("-x -i"),
                        {{A1::Cab32IgnoreFolder, " -j"}, {A1::Cab32UnExistFile, " -n"}, {A1::Cab32OverWrite, " -o"}});
}

QString GetUnArjExtractCmd()
{
    return withSwitches(QStringLiteral("x -i+"), {{A1::UnArjExistFile, " -f+"},
                                                  {A1::UnArjUnExistFile, " -n+"},
                                                  {A1::UnArjAllQYes, " -y+"},
                                                  {A1::UnArjIgnoreErr, " -jr+"},
                                                  {A1::UnArjAllErrYes, " -hm+"}});
}

QString GetUnGcaExtractCmd()
{
    return QStringLiteral("e") + (ReadFlag(A1::UnGCAAllQYes) ? QStringLiteral(" -yx0") : QStringLiteral(" -yx1"))
        + (ReadFlag(A1::UnGCADialog) ? QStringLiteral(" -sx0") : QStringLiteral(" -sx1"));
}

QString GetBgaExtractCmd()
{
    // Opposite sense again: on means "leave hidden and system entries out", i.e. no -a.
    const QString base = QStringLiteral("x -i") + (ReadFlag(A1::Bga32AllElement) ? QString() : QStringLiteral(" -a"));
    return withSwitches(base, {{A1::Bga32IgnoreFolder, " -j"},
                               {A1::Bga32UnExistFile, " -n"},
                               {A1::Bga32OverWrite, " -o"},
                               {A1::Bga32SubSearch, " -r"}});
}

QString GetYz1ExtractCmd() { return withSwitches(QStringLiteral("x -i"), {{A1::Yz1AllQYes, " -y"}}); }

QString GetTarExtractCmd() { return QStringLiteral("-xvf"); }

QString GetUnlhaListCmd() { return ReadValue(LF::UnlhaListMode) == 0 ? QStringLiteral("l") : QStringLiteral("v"); }

QString GetUnZipListCmd()
{
    switch (ReadValue(LF::UnZipListMode)) {
    case 0: return QStringLiteral("-l");
    case 1: return QStringLiteral("-lv");
    default: return QStringLiteral("-v");
    }
}

QString GetUnArjListCmd()
{
    switch (ReadValue(LF::UnArjListMode)) {
    case 0: return QStringLiteral("l");
    case 2: return QStringLiteral("lv");
    case 3: return QStringLiteral("vv");
    default: return QStringLiteral("v");
    }
}

QString GetCabListCmd() { return QStringLiteral("-l"); }

int32_t GetListBufferSize()
{
    // A byte count that does not fit 32 bits reads as 0, so the command object falls back to its own small
    // buffer instead of a wrapped length.
    const int64_t bytes = SettingsSchema::ListBufferSize();
    return (bytes < 0 || bytes > std::numeric_limits<int32_t>::max()) ? 0 : static_cast<int32_t>(bytes);
}

int32_t GetLineCodeSetting() { return ReadValue(LF::LineCode); }
int32_t GetDivDialogSetting() { return ReadValue(A2::DivDialog); }
int32_t GetArcDialogSetting() { return ReadValue(A2::ArcDialog); }

}
