#include "contents/ListerSupport.h"

#include "engine/commands/ClsArcCmd.h"
#include "services/IniAccess.h"

void ReportListingCutShort(int32_t error)
{
    FuncMdl::ShowMessage(QStringLiteral("書庫が壊れているため、一覧は途中までです。\n\n") + ClsArcCmd::ErrorText(error), 48,
                         QStringLiteral("Brosskandelar"));
}
