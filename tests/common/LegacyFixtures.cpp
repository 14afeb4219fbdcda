#include "LegacyFixtures.h"

#include "TestFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

QString LegacyDir(const QString& format)
{
    return QStringLiteral(BRSK_LEGACY_FIXTURES_DIR "/") + format + u'/';
}

QList<LegacyFixture> LegacyFixtures(const QString& format)
{
    QList<LegacyFixture> all;
    const QJsonDocument doc = QJsonDocument::fromJson(ReadFile(LegacyDir(format) + "expected.json"));
    const QJsonObject root = doc.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        LegacyFixture f;
        f.file = it.key();
        for (const QJsonValue& v : o.value("files").toArray())
            f.files << v.toString();
        f.hostile = o.value("hostile").toBool();
        for (const QJsonValue& v : o.value("entries").toArray()) {
            const QJsonObject e = v.toObject();
            LegacyEntry entry;
            entry.name = e.value("name").toString();
            entry.folder = e.value("kind").toString() == u"dir";
            entry.size = qint64(e.value("size").toDouble());
            entry.sha256 = e.value("sha256").toString().toLatin1();
            f.entries << entry;
        }
        all << f;
    }
    return all;
}

QByteArray Sha256Hex(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QString CompareWithEntries(const QString& dir, const QList<LegacyEntry>& entries)
{
    QSet<QString> expected;
    for (const LegacyEntry& e : entries) {
        const QString path = QDir(dir).filePath(e.name);
        expected.insert(e.name);
        if (e.folder) {
            if (!QFileInfo(path).isDir())
                return QStringLiteral("folder missing: ") + e.name;
            continue;
        }
        if (!QFileInfo(path).isFile())
            return QStringLiteral("file missing: ") + e.name;
        if (Sha256Hex(ReadFile(path)) != e.sha256)
            return QStringLiteral("wrong contents: ") + e.name;
    }
    for (const QString& rel : FileTree(dir)) {
        // Folders on the way to an entry need no entry of their own.
        bool onTheWay = false;
        for (const QString& name : expected)
            if (name.startsWith(rel + u'/'))
                onTheWay = true;
        if (!expected.contains(rel) && !onTheWay)
            return QStringLiteral("not an entry: ") + rel;
    }
    return QString();
}
