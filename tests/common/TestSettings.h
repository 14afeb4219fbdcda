#pragma once

// The settings file of the test's private configuration home, read and written whole.
#include "TestFiles.h"
#include "platform/SettingsLocation.h"

#include <QByteArray>
#include <QString>

// Replaces the whole settings file with the given text; the running test fails when it cannot.
inline void WriteTestSettings(const QString& iniText) { WriteFile(platform::SettingsFilePath(), iniText.toUtf8()); }

// The settings file's bytes as they stand; "" when there is none.
inline QByteArray ReadTestSettings() { return ReadFile(platform::SettingsFilePath()); }
