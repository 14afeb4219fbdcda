#include "platform/IconTheme.h"

#include <QIcon>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace platform {

void UseDesktopIconTheme()
{
    static const QString kFallback = QStringLiteral("breeze");
    // A platform without a desktop theme of its own (offscreen, a bare window manager) searches Qt's resources
    // only; the themes live in the data folders' "icons".
    QStringList paths = QIcon::themeSearchPaths();
    const QStringList dataIcons =
        QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory);
    bool added = false;
    for (const QString& folder : dataIcons)
        if (!paths.contains(folder)) {
            paths.append(folder);
            added = true;
        }
    if (added)
        QIcon::setThemeSearchPaths(paths);
    if (QIcon::fallbackThemeName() != kFallback)
        QIcon::setFallbackThemeName(kFallback);
    // Without a desktop Qt names no theme, or only the base "hicolor" that holds the programs' own icons: every
    // type icon would be the generic one.
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || theme == QLatin1String("hicolor"))
        QIcon::setThemeName(kFallback);
}

}
