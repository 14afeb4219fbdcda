// Files on disk for the tests: writing and reading one file, and what lies below a folder.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// Writes bytes to path, replacing any file there and making its folder; the running test fails when it cannot.
// Answers path.
QString WriteFile(const QString& path, const QByteArray& bytes);

// The file's bytes; ifMissing when it cannot be read, so that a test can tell a missing file from an empty one.
QByteArray ReadFile(const QString& path, const QByteArray& ifMissing = QByteArray());

// Every path below root (folders, files, links), relative and sorted.
QStringList FileTree(const QString& root);

// Every file below root with its contents.
QMap<QString, QByteArray> FileContents(const QString& root);
