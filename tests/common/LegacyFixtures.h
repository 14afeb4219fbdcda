// The sample files of the legacy formats (../shared/fixtures/legacy/<format>/) and what their expected.json says
// each holds.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct LegacyEntry {
    QString name;     // "/" between folders, no trailing "/"
    bool folder = false;
    qint64 size = 0;
    QByteArray sha256;  // hex; empty for a folder
};

struct LegacyFixture {
    QString file;     // the first (or only) file of the set
    QStringList files;
    bool hostile = false;
    QList<LegacyEntry> entries;
};

// The folder of one format's fixtures ("ace", "ish", ...), ending in "/".
QString LegacyDir(const QString& format);

// Every fixture of a format, in the order of its expected.json.
QList<LegacyFixture> LegacyFixtures(const QString& format);

// Compares what lies below dir with a fixture's entries: every file with its hash, every folder. Answers a
// description of the first difference, empty when everything is there (files that are not listed count too).
QString CompareWithEntries(const QString& dir, const QList<LegacyEntry>& entries);

// Hex SHA-256 of bytes.
QByteArray Sha256Hex(const QByteArray& bytes);
