#include "platform/IconTheme.h"

#include <QIcon>
#include <QString>

namespace platform {

void UseDesktopIconTheme()
{
    static const QString kFallback = QStringLiteral("breeze");
    if (QIcon::fallbackThemeName() != kFallback)
        QIcon::setFallbackThemeName(kFallback);
    // Without a desktop (a bare window manager, a test run) Qt names no theme, or only the base "hicolor" that
    // holds the programs' own icons: every type icon would be the generic one.
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || theme == QLatin1String("hicolor"))
        QIcon::setThemeName(kFallback);
}

}
