#pragma once

#include "platform/SettingsLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

// Replaces the whole settings file of the test's private configuration home with the given text.
inline void WriteTestSettings(const QString& iniText)
{
    const QString path = platform::SettingsFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(iniText.toUtf8());
}
