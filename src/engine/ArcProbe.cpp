#include "engine/ArcProbe.h"

#include "platform/ArchiverLoader.h"
#include "services/IniAccess.h"

namespace ArcProbe {
namespace {

const QString kAppTitle = QStringLiteral("BrskSrc");

bool fail(const char* text)
{
    FuncMdl::ShowMessage(QString::fromUtf8(text), 16, kAppTitle);
    return false;
}

}

bool Check(const Spec& spec)
{
    if (spec.siblingDll && platform::FindArchiverDll(QLatin1String(spec.siblingDll)).isEmpty())
        return fail(spec.siblingMissingText);
    if (platform::FindArchiverDll(QLatin1String(spec.dll)).isEmpty())
        return fail(spec.missingText);
    if (!platform::DllHasFunction(QLatin1String(spec.dll), spec.entry))
        return fail(spec.noEntryText);
    return true;
}

const Spec Unlha{"Unlha32.dll", "Unlha", "Unlha32.DLL が見つかりません。", "Unlha32.DLL内の関数 Unlha が見つかりません。"};
const Spec UnZip{"UnZip32.dll", "UnZip", "UnZip32.DLL が見つかりません。", "UnZip32.DLL内の関数 UnZip が見つかりません。"};
const Spec CabCommand{"Cab32.dll", "Cab", "Cab32.DLL が見つかりません。", "Cab32.dll内の関数 Cab が見つかりません。"};
const Spec Cab{"Cab32.dll", "Cab", "Cab32.DLL が見つかりません。", "Cab32.DLL内の関数 Cab が見つかりません。"};
const Spec Bga{"Bga32.dll", "Bga", "Bga32.DLL が見つかりません。", "Bga32.DLL内の関数 Bga が見つかりません。"};
const Spec Tar{"Tar32.dll", "Tar", "Tar32.DLL が見つかりません。", "Tar32.DLL内の関数 Tar が見つかりません。"};
const Spec UnArj{"UnArj32j.dll", "Unarj", "UnArj32j.DLL が見つかりません。", "UnArj32j.DLL内の関数 Unarj が見つかりません。"};
const Spec Yz1{"Yz1.dll", "Yz1", "Yz1.DLL が見つかりません。", "Yz1.DLL内の関数 Yz1 が見つかりません。"};
const Spec UnGca{"UnGCA32.dll", "UnGCA", "UnGCA32.DLL が見つかりません。", "UnGCA32.DLL内の関数 UnGCA が見つかりません。"};
const Spec Ish{"Ish32.dll", "Ish", "Ish32.DLL が見つかりません。", "Ish32.DLL内の関数 Ish が見つかりません。"};
const Spec ZipCommand{"Zip32j.dll", "Zip", "Zip32j.DLL が見つかりません。", "Zip32j.dll内の関数 Zip が見つかりません。",
                      "Zip32.dll", "Zip32.DLL が見つかりません。"};
const Spec ZipDelete{"Zip32j.dll", "Zip", "Zip32j.DLL が見つかりません。", "Zip32j.DLL内の関数 Zip が見つかりません。",
                     "Zip32.dll", "Zip32.DLL が見つかりません。"};
const Spec Lz{"lz32.dll", "LZOpenFileA", "Lz32.DLL が見つかりません。", "Lz32.DLL内の関数 LZOpenFileA が見つかりません。"};
const Spec Rar{"Unrar.dll", "RAROpenArchive", "Unrar.DLL が見つかりません。", "Unrar.DLL内の関数 RAROpenArchive が見つかりません。"};
const Spec AceCommand{"Unace.dll", "ACEOpenArchive", "UnAce.DLL が見つかりません。", "Unace.DLL内の関数 ACEOpenArchive が見つかりません。"};
const Spec AceTest{"Unace.dll", "ACEOpenArchive", "Unace.DLL が見つかりません。", "Unace.DLL内の関数 ACEOpenArchive が見つかりません。"};

}
