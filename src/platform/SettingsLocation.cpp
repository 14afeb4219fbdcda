#include "platform/SettingsLocation.h"

#include "platform/FolderSlash.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>

namespace platform {
QString ConfigHome()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

QString SettingsFilePathFor(const QString& programFolder, const QString& configHome)
{
    const QString beside = WithSlash(programFolder) + QLatin1String(kSettingsFileName);
    if (QFileInfo(beside).isFile()) return beside;
    return WithSlash(configHome) + QStringLiteral("Brosskandelar/") + QLatin1String(kSettingsFileName);
}

QString SettingsFilePath()
{
    return SettingsFilePathFor(ProgramFolder(), ConfigHome());
}

}
