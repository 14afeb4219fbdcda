#pragma once

#include <QString>

namespace Version {
// The program's name and version as the windows and messages show them.
inline const QString ProductName = QStringLiteral("Brosskandelar");
inline const QString VersionText = QStringLiteral("1.26i");
inline QString Caption() { return ProductName + QStringLiteral(" v") + VersionText; }
}
