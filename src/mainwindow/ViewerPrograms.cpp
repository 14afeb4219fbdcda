#include "mainwindow/ViewerPrograms.h"

#include "engine/detect/FileFacts.h"
#include "platform/Launcher.h"
#include "services/FileSystem.h"
#include "services/IniAccess.h"
#include "services/PathText.h"
#include "services/SettingsSchema.h"

namespace ViewerPrograms {
QString Program(int slot)
{
    using namespace SettingsSchema;
    return FuncMdl::ReadIniString(QString::fromLatin1(ApplicationPath.section), ListKeyName(ApplicationPath, slot));
}

QString Caption(const QString& program)
{
    const QString comment = ClassMdl::GetExeComment(program);
    const QString name = FuncMdl::GetFileNameOnly(program);
    return comment.isEmpty() ? name : comment + QStringLiteral(" (") + name + QStringLiteral(")");
}

QList<Viewer> Load()
{
    QList<Viewer> viewers;
    for (int slot = 0; slot < SettingsSchema::kListSlots; ++slot) {
        const QString program = Program(slot);
        if (!program.isEmpty())
            viewers.append({slot, program, Caption(program)});
    }
    return viewers;
}

bool Start(int slot, const QString& file)
{
    const QString program = Program(slot);
    if (program.isEmpty() || !FuncMdl::PathExists(program))
        return false;
    return platform::StartProgram(program, {file});
}

void OpenInTextEditor(const QString& file)
{
    platform::OpenWithAssociated(file, QStringLiteral("text/plain"));
}

}
