#include "engine/detect/ArcProbe.h"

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

bool Check(const Library& lib)
{
    if (lib.siblingDll && platform::FindArchiverDll(QLatin1String(lib.siblingDll)).isEmpty())
        return fail(lib.siblingMissingText);
    if (platform::FindArchiverDll(QLatin1String(lib.dll)).isEmpty())
        return fail(lib.missingText);
    if (!platform::DllHasFunction(QLatin1String(lib.dll), lib.entry))
        return fail(lib.noEntryText);
    return true;
}

const Library Unlha{"Unlha32.dll", "Unlha", "Unlha32.DLL が見つかりません。", "Unlha32.DLL内の関数 Unlha が見つかりません。"};
const Library UnZip{"UnZip32.dll", "UnZip", "UnZip32.DLL が見つかりません。", "UnZip32.DLL内の関数 UnZip が見つかりません。"};
const Library CabCommand{"Cab32.dll", "Cab", "Cab32.DLL が見つかりません。", "Cab32.dll内の関数 Cab が見つかりません。"};
const Library Cab{"Cab32.dll", "Cab", "Cab32.DLL が見つかりません。", "Cab32.DLL内の関数 Cab が見つかりません。"};
const Library Bga{"Bga32.dll", "Bga", "Bga32.DLL が見つかりません。", "Bga32.DLL内の関数 Bga が見つかりません。"};
const Library Tar{"Tar32.dll", "Tar", "Tar32.DLL が見つかりません。", "Tar32.DLL内の関数 Tar が見つかりません。"};
const Library UnArj{"UnArj32j.dll", "Unarj", "UnArj32j.DLL が見つかりません。", "UnArj32j.DLL内の関数 Unarj が見つかりません。"};
const Library Yz1{"Yz1.dll", "Yz1", "Yz1.DLL が見つかりません。", "Yz1.DLL内の関数 Yz1 が見つかりません。"};
const Library UnGca{"UnGCA32.dll", "UnGCA", "UnGCA32.DLL が見つかりません。", "UnGCA32.DLL内の関数 UnGCA が見つかりません。"};
const Library Ish{"Ish32.dll", "Ish", "Ish32.DLL が見つかりません。", "Ish32.DLL内の関数 Ish が見つかりません。"};
const Library ZipCommand{"Zip32j.dll", "Zip", "Zip32j.DLL が見つかりません。", "Zip32j.dll内の関数 Zip が見つかりません。",
                      "Zip32.dll", "Zip32.DLL が見つかりません。"};
const Library ZipDelete{"Zip32j.dll", "Zip", "Zip32j.DLL が見つかりません。", "Zip32j.DLL内の関数 Zip が見つかりません。",
                     "Zip32.dll", "Zip32.DLL が見つかりません。"};
const Library Lz{"lz32.dll", "LZOpenFileA", "Lz32.DLL が見つかりません。", "Lz32.DLL内の関数 LZOpenFileA が見つかりません。"};
const Library Rar{"Unrar.dll", "RAROpenArchive", "Unrar.DLL が見つかりません。", "Unrar.DLL内の関数 RAROpenArchive が見つかりません。"};
const Library AceCommand{"Unace.dll", "ACEOpenArchive", "UnAce.DLL が見つかりません。", "Unace.DLL内の関数 ACEOpenArchive が見つかりません。"};
const Library AceTest{"Unace.dll", "ACEOpenArchive", "Unace.DLL が見つかりません。", "Unace.DLL内の関数 ACEOpenArchive が見つかりません。"};

}
