#pragma once

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

#include "contents/ClsArcOp.h"
#include "forms/ImageList.h"
#include "forms/ListView.h"

#include "DosDates.h"
#include "TestFiles.h"

// One listing into a fresh list view, as the main window makes it.
struct Listing {
    ListView lv;
    ImageList small{QSize(16, 16)};
    ImageList large{QSize(32, 32)};

    void Run(const QString& path, void (ClsArcOp::*method)(), bool icons = false, bool largeIcons = false)
    {
        ClsArcOp op;
        op.TargetLv(&lv);
        op.TargetImglv(&small);
        op.TargetImglvBig(&large);
        op.strFileName(path);
        op.TargethWnd(0);
        op.IconVisible(icons);
        op.LargeIconVisible(largeIcons);
        (op.*method)();
    }
    QStringList Headers() const
    {
        QStringList h;
        for (int c = 1; c <= lv.ColumnHeadersCount(); ++c)
            h << lv.ColumnHeaderText(c);
        return h;
    }
    QList<int> Alignments() const
    {
        QList<int> a;
        for (int c = 1; c <= lv.ColumnHeadersCount(); ++c)
            a << lv.ColumnHeaderAlignment(c);
        return a;
    }
    QStringList Row(int item) const
    {
        QStringList r{lv.ItemText(item)};
        for (int c = 1; c < lv.ColumnHeadersCount(); ++c)
            r << lv.SubItem(item, c);
        return r;
    }
};

// Points the library search at the fake libraries (or at an empty folder) and notes their calls in a log.
class FakeLibraries {
public:
    explicit FakeLibraries(bool present = true)
    {
        qputenv("BRSK_ARCHIVER_PATH", present ? QByteArray(BRSK_FAKE_LISTER_DIR) : QFile::encodeName(dir_.path()));
        qputenv("FAKEARC_LOG", QFile::encodeName(dir_.filePath("calls.log")));
    }
    ~FakeLibraries()
    {
        qunsetenv("FAKEARC_LOG");
        qunsetenv("BRSK_ARCHIVER_PATH");
    }
    QStringList Calls() const
    {
        return QString::fromUtf8(ReadFile(dir_.filePath("calls.log"))).split(u'\n', Qt::SkipEmptyParts);
    }
    // A fake archive; each entry is "name\tunpacked\tpacked\tcrc\tratio\tdate\ttime\tattrtext\tattrword".
    QString Archive(const QStringList& entries, const QString& name = QStringLiteral("a.arc"))
    {
        return File(name, "FAKEARC\n" + entries.join(u'\n').toUtf8() + (entries.isEmpty() ? "" : "\n"));
    }
    QString File(const QString& name, const QByteArray& bytes) { return WriteFile(dir_.filePath(name), bytes); }
    QString Path(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};
