#include "platform/OsName.h"

#include <QFile>
#include <QStringList>

namespace platform {

namespace {

// os-release values are shell-style: one pair of quotes, and inside double quotes \" \\ \$ \` are escapes.
QString ShellValue(const QString& raw)
{
    const QString v = raw.trimmed();
    if (v.size() >= 2 && v.startsWith(u'\'') && v.endsWith(u'\''))
        return v.mid(1, v.size() - 2);
    if (v.size() < 2 || !v.startsWith(u'"') || !v.endsWith(u'"'))
        return v;
    QString out;
    const QString inner = v.mid(1, v.size() - 2);
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner[i] == u'\\' && i + 1 < inner.size() && QStringView(u"\"\\$`").contains(inner[i + 1]))
            ++i;
        out += inner[i];
    }
    return out;
}

}

QString OsPrettyName(const QString& osReleaseFile)
{
    const QStringList files = osReleaseFile.isEmpty()
        ? QStringList{QStringLiteral("/etc/os-release"), QStringLiteral("/usr/lib/os-release")}
        : QStringList{osReleaseFile};
    for (const QString& name : files) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (line.startsWith(QLatin1String("PRETTY_NAME=")))
                return ShellValue(line.mid(12));
        }
        return {};
    }
    return {};
}

}
