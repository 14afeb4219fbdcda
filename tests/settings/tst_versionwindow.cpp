// The version window: its lines with and without the archiver libraries, the copied text, the links and the
// hover style.
#include "TestFiles.h"

#include "platform/Launcher.h"
#include "platform/MessageBox.h"
#include "platform/ShellDialogs.h"
#include "settings/frmVersion.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <vector>

class TestVersionWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void libraryLines_data();
    void libraryLines();
    void otherLinesAndCopiedText();
    void linksAskFirst_data();
    void linksAskFirst();
    void linkOpensOrSaysWhereItLeads();
    void mailLinkWithoutAddressSaysSo();
    void hoverMovesTheLinkStyle();

private:
    QTemporaryDir empty_;
    QTemporaryDir data_;
};

namespace {

// What was handed to the desktop: each start of a program, and each "open with" question (no program known).
struct Launches {
    QStringList opened;   // the file or address of each
    Launches()
    {
        platform::SetLaunchRecorder([this](const platform::LaunchRequest& r) {
            opened.append(r.arguments.isEmpty() ? r.target : r.arguments.last());
            return true;
        });
        platform::SetDialogHook([this](const platform::DialogRequest& r) {
            if (r.kind == platform::DialogRequest::OpenWith)
                opened.append(r.path);
            return QString();
        });
    }
    ~Launches()
    {
        platform::SetLaunchRecorder({});
        platform::SetDialogHook({});
    }
};

bool Underlined(const QLabel* label) { return label->font().underline(); }
QColor Back(const QLabel* label) { return label->palette().color(QPalette::Window); }

void MoveOver(QWidget* widget)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

}  // namespace

void TestVersionWindow::initTestCase()
{
    // Only the system's mime database and one viewer of our own for text files, so that no program of this
    // machine answers when a link opens the README.
    const QString sysData = data_.filePath(QStringLiteral("sysdata"));
    QVERIFY(QDir().mkpath(sysData));
    QVERIFY(QFile::link(QStringLiteral("/usr/share/mime"), sysData + QStringLiteral("/mime")));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(sysData));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(sysData));
    const QString apps = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/applications/";
    WriteFile(apps + "brsk-viewer.desktop", "[Desktop Entry]\nType=Application\nName=Viewer\n"
                                            "Exec=brsk-viewer %f\nMimeType=text/plain;text/markdown;\n");
}

void TestVersionWindow::libraryLines_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<int>("library");
    QTest::addColumn<QString>("line");
    struct Row {
        int library;
        const char16_t* start;
        const char* installed;
        const char* missing;
        const char16_t* credit;
    };
    const Row rows[] = {
        {1, u"LZH書庫解凍 UNLHA32.DLL ", "v1.82", "未導入", u"(C) Brosskandelar / liblhasa"},
        {2, u"ZIP書庫解凍 UNZIP32.DLL ", "v2.00", "未導入", u"(C) Brosskandelar / libarchive"},
        {3, u"CAB書庫解凍 CAB32.DLL   ", "v3.03", "未導入", u"(C) Brosskandelar / libmspack"},
        {4, u"RAR書庫解凍 UNRAR.DLL   ", "v2.00", "v2.00", u"(C) Brosskandelar / libarchive"},
        {5, u"BGA書庫解凍 BGA32.DLL   ", "v5.05", "未導入", u"(C) Brosskandelar"},
        {6, u"YZ1書庫解凍 YZ1.DLL     ", "v6.06", "未導入", u"(C) Brosskandelar"},
        {7, u"ACE書庫解凍 UNACE.DLL   ", "v1.20", "v1.20", u"(C) Brosskandelar"},
        {8, u"ARJ書庫解凍 UNARJ32J.DLL", "v8.08", "未導入", u"(C) Brosskandelar"},
        {9, u"ISH書庫解凍 ISH32.DLL   ", "v9.09", "未導入", u"(C) Brosskandelar"},
        {10, u"GCA書庫解凍 UNGCA32.DLL ", "v10.10", "未導入", u"(C) Brosskandelar"},
        {11, u"TAR書庫解凍 TAR32.DLL   ", "v11.11", "未導入", u"(C) Brosskandelar / libarchive"},
        {12, u"MS-COMPRESS LZ32.DLL    ", "v4.00", "v4.00", u"(C) Brosskandelar / libmspack"},
    };
    for (const Row& r : rows) {
        for (const bool installed : {true, false}) {
            const QString line = QString::fromUtf16(r.start) + u'\t'
                + QString::fromUtf8(installed ? r.installed : r.missing) + u'\t' + QString::fromUtf16(r.credit);
            QTest::addRow("%d %s", r.library, installed ? "installed" : "missing") << installed << r.library << line;
        }
    }
}

void TestVersionWindow::libraryLines()
{
    QFETCH(bool, installed);
    QFETCH(int, library);
    QFETCH(QString, line);
    qputenv("BRSK_ARCHIVER_PATH", installed ? QByteArray(BRSK_VERSION_FAKE_DIR) : QFile::encodeName(empty_.path()));
    platform::MessageBoxRecorder boxes;
    frmVersion window;
    QCOMPARE(window.List1->count(), 17);
    QCOMPARE(window.List1->item(library)->text(), line);
    QCOMPARE(boxes.calls.size(), size_t(0));
    QCOMPARE(frmVersion::GetDllVersion(0), QString());
    QCOMPARE(frmVersion::GetDllVersion(13), QString());
}

void TestVersionWindow::otherLinesAndCopiedText()
{
    qputenv("BRSK_ARCHIVER_PATH", QFile::encodeName(empty_.path()));
    frmVersion window;
    QCOMPARE(window.windowTitle(), QStringLiteral("バージョン情報"));
    QCOMPARE(window.List1->item(0)->text(), QStringLiteral("◆アーカイバDLL関連情報◆"));
    QCOMPARE(window.List1->item(13)->text(), QStringLiteral("◆その他情報◆"));

    QFile release(QStringLiteral("/etc/os-release"));
    QVERIFY(release.open(QIODevice::ReadOnly));
    QString pretty;
    for (const QByteArray& raw : release.readAll().split('\n'))
        if (raw.startsWith("PRETTY_NAME="))
            pretty = QString::fromUtf8(raw.mid(12)).remove(u'"');
    QCOMPARE(window.List1->item(14)->text(), QStringLiteral("OS: ") + pretty);
    QCOMPARE(window.List1->item(15)->text(), QStringLiteral("IE: "));
    const QString date = window.List1->item(16)->text();
    QVERIFY2(date.startsWith(QStringLiteral("LastUpDate: ")) && !date.endsWith(QStringLiteral("Unknown Date")),
             qPrintable(date));

    QString expected;
    for (int i = 0; i < 17; ++i)
        expected += window.List1->item(i)->text() + QStringLiteral("\r\n");
    QCOMPARE(window.VersionText(), expected);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    window.Command2->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
}

void TestVersionWindow::linksAskFirst_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    for (const int answer : {platform::kAnswerYes, platform::kAnswerNo}) {
        const char* said = answer == platform::kAnswerYes ? "yes" : "no";
        QTest::addRow("home page %s", said) << "Label1" << answer << QStringLiteral("作者のHPに移動しますか？");
        QTest::addRow("library page %s", said)
            << "List1" << answer
            << QStringLiteral("統合アーカイバプロジェクトに移動しますか？\n※Kelvaro氏が管理運営を行っているHPです。\n"
                              "アーカイバDLLの最新版はこのHPより取得することができます。");
    }
}

void TestVersionWindow::linksAskFirst()
{
    QFETCH(QString, link);
    QFETCH(int, answer);
    QFETCH(QString, question);
    Launches launches;
    platform::MessageBoxRecorder boxes({answer});
    frmVersion window;
    if (link == u"Label1") {
        QTest::mouseClick(window.Label1, Qt::LeftButton);
    } else {
        window.List1_DblClick();
    }
    QCOMPARE(boxes.calls[0].text, question);
    QCOMPARE(boxes.calls[0].style, 68);
    QCOMPARE(boxes.calls[0].title, QStringLiteral("Brosskandelar"));
    if (answer == platform::kAnswerNo) {
        QCOMPARE(boxes.calls.size(), size_t(1));
        QCOMPARE(launches.opened, QStringList());
        return;
    }
    // By default both lead to the program's README: beside a test program there is none, so the installed one,
    // which this machine has not got. The user is told so, with the path, instead of nothing happening.
    const QString target = link == u"Label1" ? frmVersion::HomePageTarget() : frmVersion::ArchiverProjectTarget();
    QVERIFY2(target.startsWith(u'/') && target.endsWith(QStringLiteral("/doc/Brosskandelar/README.md")), qPrintable(target));
    if (QFileInfo::exists(target))
        QSKIP("the program is installed on this machine");
    QCOMPARE(launches.opened, QStringList());
    QCOMPARE(boxes.calls.size(), size_t(2));
    QCOMPARE(boxes.calls[1].text, QStringLiteral("リンク先のファイルが見つかりません。\n\n") + target);
    QCOMPARE(boxes.calls[1].style, 48);
}

// The README beside the program is the one opened; an address that no program takes is shown in a box.
void TestVersionWindow::linkOpensOrSaysWhereItLeads()
{
    const QString readme = WriteFile(data_.filePath(QStringLiteral("README.md")), "# Brosskandelar\n");
    const QString web = QStringLiteral("https://example.org/brsk/");
    Launches launches;
    platform::MessageBoxRecorder boxes({platform::kAnswerYes, platform::kAnswerYes});
    frmVersion window;
    window.OpenLink(QStringLiteral("q"), QUrl::fromLocalFile(readme).toString());
    QCOMPARE(launches.opened, QStringList{readme});
    QCOMPARE(boxes.calls.size(), size_t(1));
    window.OpenLink(QStringLiteral("q"), web);   // no program for web addresses here
    QCOMPARE(launches.opened, QStringList{readme});
    QCOMPARE(boxes.calls.size(), size_t(3));
    QCOMPARE(boxes.calls[2].text, QStringLiteral("リンク先を開くプログラムが見つかりません。\n\n") + web);
    QCOMPARE(boxes.calls[2].style, 48);
    QCOMPARE(boxes.calls[2].title, QStringLiteral("Brosskandelar"));
}

void TestVersionWindow::mailLinkWithoutAddressSaysSo()
{
    QVERIFY(frmVersion::MailAddress().isEmpty());
    Launches launches;
    platform::MessageBoxRecorder boxes;
    frmVersion window;
    QTest::mouseClick(window.Label3, Qt::LeftButton);
    QCOMPARE(boxes.calls.size(), size_t(1));
    QCOMPARE(boxes.calls[0].text, QStringLiteral("この版にはメールの宛先が設定されていません。"));
    QCOMPARE(boxes.calls[0].style, 64);
    QCOMPARE(launches.opened, QStringList());
}

void TestVersionWindow::hoverMovesTheLinkStyle()
{
    frmVersion window;
    const QColor shadow = QGuiApplication::palette().color(QPalette::Dark);
    const QColor face = QGuiApplication::palette().color(QPalette::Button);
    QVERIFY(shadow != face);

    MoveOver(window.Label1);
    QVERIFY(Underlined(window.Label1));
    QCOMPARE(Back(window.Label1), shadow);
    QVERIFY(!Underlined(window.Label3));
    QCOMPARE(Back(window.Label3), face);

    MoveOver(window.Label3);
    QVERIFY(!Underlined(window.Label1));
    QCOMPARE(Back(window.Label1), face);
    QVERIFY(Underlined(window.Label3));
    QCOMPARE(Back(window.Label3), shadow);

    MoveOver(window.List1->viewport());
    QVERIFY(!Underlined(window.Label1) && !Underlined(window.Label3));
    QCOMPARE(Back(window.Label1), face);
    QCOMPARE(Back(window.Label3), face);
}

QTEST_MAIN(TestVersionWindow)
#include "tst_versionwindow.moc"
