#include "engine/operations/ExtractionFailures.h"

#include "engine/commands/ClsArcCmd.h"
#include "services/PathText.h"
#include "services/IniAccess.h"

namespace {
constexpr int32_t kStopped = 0x8020;   // the user stopped it: nothing to report
}

void ExtractionFailures::Add(const QString& file, int32_t error)
{
    if (error == 0 || error == kStopped)
        return;
    AddText(file, ClsArcCmd::ErrorText(error));
}

void ExtractionFailures::AddText(const QString& file, const QString& reason)
{
    lines_ += FuncMdl::GetFileNameOnly(file) + QStringLiteral(" : ") + reason + QLatin1Char('\n');
}

void ExtractionFailures::Show() const
{
    if (!lines_.isEmpty())
        FuncMdl::ShowMessage(QStringLiteral("展開できなかったファイルがあります。\n\n") + lines_, 16,
                             QStringLiteral("Brosskandelar"));
}
