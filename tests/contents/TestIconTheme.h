#pragma once

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>

// A tiny icon theme of our own, so that icon lookups answer the same on every machine.
class TestIconTheme {
public:
    explicit TestIconTheme(const QStringList& icons)
    {
        const QString root = dir_.path() + QStringLiteral("/brsktest");
        QDir().mkpath(root);
        QFile index(root + QStringLiteral("/index.theme"));
        index.open(QIODevice::WriteOnly);
        index.write("[Icon Theme]\nName=brsktest\nDirectories=16x16/mimetypes,32x32/mimetypes\n\n"
                    "[16x16/mimetypes]\nSize=16\nType=Fixed\n\n[32x32/mimetypes]\nSize=32\nType=Fixed\n");
        index.close();
        for (int size : {16, 32}) {
            const QString folder = root + QStringLiteral("/%1x%1/mimetypes").arg(size);
            QDir().mkpath(folder);
            for (const QString& icon : icons) {
                QImage image(size, size, QImage::Format_ARGB32);
                image.fill(QColor::fromHsv(int(qHash(icon) % 360), 200, 200));
                image.save(folder + u'/' + icon + QStringLiteral(".png"));
            }
        }
        QIcon::setThemeSearchPaths({dir_.path()});
        QIcon::setThemeName(QStringLiteral("brsktest"));
    }

private:
    QTemporaryDir dir_;
};
