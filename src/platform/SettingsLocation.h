#pragma once

#include <QString>

// Where Brosskandelar.ini lives: beside the program when a file of that name is there (a portable install),
// otherwise $XDG_CONFIG_HOME/Brosskandelar/Brosskandelar.ini (~/.config/... when the variable is unset or not
// absolute). The folder is not created here; the profile writer makes it at the first write. Worked out again on
// every call, so a file put beside the program is used from the next read on.
namespace platform {

inline constexpr char kSettingsFileName[] = "Brosskandelar.ini";

QString SettingsFilePath();

// The same choice for given folders (each with or without a trailing "/"); SettingsFilePath() calls it with the
// program's folder and the configuration home.
QString SettingsFilePathFor(const QString& programFolder, const QString& configHome);

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config.
QString ConfigHome();

}
