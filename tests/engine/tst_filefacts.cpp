// File facts: the text-file writer with its overwrite question, the extension helpers and the entry counts.
#include "engine/detect/ClsFile.h"
#include "engine/detect/FileFacts.h"
#include "platform/MessageBox.h"

#include "TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

class TestFileFacts : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString Write(const QString& name, const QByteArray& bytes) { return WriteFile(dir_.filePath(name), bytes); }

private slots:
    void write_text_file_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<bool>("replaced");

        QTest::newRow("new file, no question") << false << false << QList<int>{} << 0 << true;
        QTest::newRow("existing, Yes") << true << false << QList<int>{platform::kAnswerYes} << 1 << true;
        QTest::newRow("existing, No") << true << false << QList<int>{platform::kAnswerNo} << 1 << false;
        QTest::newRow("existing, overwrite without asking") << true << true << QList<int>{} << 0 << true;
    }

    void write_text_file()
    {
        QFETCH(bool, existing);
        QFETCH(bool, overwrite);
        QFETCH(QList<int>, answers);
        QFETCH(int, boxes);
        QFETCH(bool, replaced);

        const QString path = dir_.filePath(QStringLiteral("list %1.txt").arg(QTest::currentDataTag()));
        const QByteArray former(2000, 'o');
        if (existing)
            Write(QFileInfo(path).fileName(), former);
        const QString text = QStringLiteral("一覧\r\n") + QString(90, QLatin1Char('a'));

        platform::MessageBoxRecorder recorder(answers);
        ClassMdl::WriteTextFile(text, path, overwrite);

        QCOMPARE(int(recorder.calls.size()), boxes);
        if (boxes) {
            QCOMPARE(recorder.calls[0].text, QStringLiteral("同名ファイルがあります。上書きしますか？"));
            QCOMPARE(recorder.calls[0].style, 324);
            QCOMPARE(recorder.calls[0].title, QStringLiteral("BrskSrc"));
        }
        // Exactly the text in UTF-8: no byte-order mark, no line end added, nothing of the former content left.
        QCOMPARE(ReadFile(path), replaced ? text.toUtf8() : former);
    }

    void write_into_missing_folder_shows_the_error()
    {
        platform::MessageBoxRecorder recorder;
        const QString path = dir_.filePath(QStringLiteral("no such folder/list.txt"));
        ClassMdl::WriteTextFile(QStringLiteral("x"), path, false);
        QCOMPARE(int(recorder.calls.size()), 1);
        QCOMPARE(recorder.calls[0].style, 48);
        QCOMPARE(recorder.calls[0].title, QStringLiteral("BrskSrc"));
        QVERIFY(!QFile::exists(path));
    }

    void extensions_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("removed");
        QTest::newRow("dotted folder") << "/dir.old/readme" << "old/readme" << "/dir";
        QTest::newRow("last dot wins") << "/in/data.zip.001" << "001" << "/in/data.zip";
        QTest::newRow("ends in a dot") << "/in/name." << "" << "/in/name";
        QTest::newRow("no dot") << "readme" << "readme" << "";
    }

    void extensions()
    {
        QFETCH(QString, path);
        QFETCH(QString, extension);
        QFETCH(QString, removed);
        ClsFile file;
        QCOMPARE(file.GetFileExtention(path), extension);
        if (path.contains(QLatin1Char('.')))
            QCOMPARE(file.GetFileExtRemove(path), removed);
        else
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, file.GetFileExtRemove(path));
    }

    void counts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("member");
        QTest::addColumn<int>("expected");
        QTest::newRow("RAR: 3 files in 2 folders") << QByteArray("FAKEOK-RAR RAR-ENTRIES:dfdff") << "rar" << 3;
        QTest::newRow("RAR: a failing skip") << QByteArray("FAKEOK-RAR RAR-ENTRIES:fx") << "rar" << -1;
        QTest::newRow("RAR: not opened") << QByteArray("junk") << "rar" << -1;
        QTest::newRow("ACE: 2 files in 1 folder") << QByteArray("FAKEOK-ACE ACE-ENTRIES:dff") << "ace" << 2;
        QTest::newRow("ACE: not opened") << QByteArray("junk") << "ace" << 0;
        QTest::newRow("ZIP as the library counts") << QByteArray("FAKEOK-ZIP COUNT=7") << "zip" << 7;
        QTest::newRow("ZIP error passed on") << QByteArray("junk") << "zip" << -1;
        QTest::newRow("LZH") << QByteArray("FAKEOK-LZH COUNT=4") << "lzh" << 4;
        QTest::newRow("TAR") << QByteArray("FAKEOK-TAR COUNT=5") << "tar" << 5;
    }

    void counts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, member);
        QFETCH(int, expected);
        qputenv("BRSK_ARCHIVER_PATH", BRSK_ENGINE_FAKE_DIR);
        ClsFile file;
        file.strFileName(Write(QStringLiteral("count.bin"), bytes));
        const int got = member == "rar" ? file.GetCountUnRar()
            : member == "ace"           ? file.GetCountUnAce()
            : member == "zip"           ? file.GetCountUnZip()
            : member == "lzh"           ? file.GetCountUnlha()
                                        : file.GetCountTar();
        QCOMPARE(got, expected);
    }

    void count_without_library_throws()
    {
        QTemporaryDir empty;
        qputenv("BRSK_ARCHIVER_PATH", empty.path().toLocal8Bit());
        ClsFile file;
        file.strFileName(Write(QStringLiteral("count.zip"), "FAKEOK-ZIP"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, file.GetCountUnZip());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, file.GetCountUnRar());
    }
};

QTEST_GUILESS_MAIN(TestFileFacts)
#include "tst_filefacts.moc"
