#include "services/DestinationHistory.h"

#include "services/FileSystem.h"
#include "services/IniAccess.h"
#include "services/SettingsSchema.h"

namespace ClassMdl {

QStringList ReadDestinationHistory()
{
    using namespace SettingsSchema;
    QStringList folders;
    for (int i = 0; i < kListSlots; ++i) {
        const QString value = FuncMdl::ReadIniString(QString::fromLatin1(ExtractPath.section), ListKeyName(ExtractPath, i));
        if (value.isEmpty())
            continue;
        // Read again for every slot, as the setting may be saved meanwhile.
        if (ReadFlag(Gene_01::ExistPath) && !FuncMdl::PathExists(value.chopped(1)))
            continue;
        folders.append(value);
    }
    return folders;
}

}
