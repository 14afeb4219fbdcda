// Type detection: one table of small files made here, run with the stand-in libraries on the search path or
// with an empty search path (every family's library missing).
#include "engine/detect/ArcType.h"
#include "engine/detect/FileFacts.h"
#include "platform/ArchiverLoader.h"

#include "AsNobody.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// bytes placed at offset in an otherwise zero-free filler of length bytes.
QByteArray At(qsizetype offset, const QByteArray& bytes, qsizetype length = 0)
{
    QByteArray data(std::max(length, offset + bytes.size()), 'x');
    data.replace(offset, bytes.size(), bytes);
    return data;
}

QByteArray Fcd(int offset140Version)
{
    QByteArray data(400, '\x20');
    data.replace(140, 8, offset140Version == 1 ? "FCD V1.0" : "FCD V4.0");
    return data;
}

QByteArray Bytes(std::initializer_list<int> values, qsizetype length = 300)
{
    QByteArray data(length, '\x20');
    qsizetype i = 0;
    for (int v : values)
        data[i++] = char(v);
    return data;
}

}

class TestArcType : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QTemporaryDir empty_;

    QString Make(const QString& name, const QByteArray& bytes) { return WriteFile(dir_.filePath(name), bytes); }

    void UseLibraries(bool present)
    {
        qputenv("BRSK_ARCHIVER_PATH", present ? BRSK_ENGINE_FAKE_DIR : empty_.path().toLocal8Bit());
    }

private slots:
    void cleanup()
    {
        qunsetenv("BRSK_FAKE_TAR_VERSION");
        qunsetenv("BRSK_FAKE_TAR_COMMAND");
    }

    void detects_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("scanSize");
        QTest::addColumn<bool>("libraries");
        QTest::addColumn<int>("expected");

        const QByteArray mz = "MZ\x90\x00";
        QTest::newRow("empty file named .lzh") << "empty.lzh" << QByteArray() << 131072 << true << 201;

        QTest::newRow("SZDD") << "a.ex_" << QByteArray("SZDD\x88\xf0'3A FAKEOK-LZ") << 131072 << true << 12;
        QTest::newRow("SZDD after two blanks") << "b.ex_" << QByteArray("  SZDD FAKEOK-LZ") << 131072 << true << 12;
        QTest::newRow("SZDD the library refuses") << "c.ex_" << QByteArray("SZDD rest") << 131072 << true << 0;
        QTest::newRow("SZDD without the library") << "d.ex_" << QByteArray("SZDD FAKEOK-LZ") << 131072 << false << 0;

        QTest::newRow("UPX wins over a ZIP inside")
            << "upx.exe" << mz + "UPX! PK FAKEOK-ZIP COUNT=2" << 131072 << true << 21;
        QTest::newRow("UPX past the scan is not seen")
            << "upx2.exe" << At(0, mz + "PK FAKEOK-ZIP COUNT=2", 0) + At(5000, "UPX") << 1024 << true << 2;

        const QByteArray sfxLzh = At(0, mz) + At(0, "", 3000) + "-lh5- FAKEOK-LZH";
        QTest::newRow("LZH header past the scan size") << "sfx.exe" << sfxLzh << 1024 << true << 0;
        QTest::newRow("LZH header inside a larger scan") << "sfx2.exe" << sfxLzh << 8192 << true << 1;
        QTest::newRow("LZH past the scan, TAR accepts")
            << "sfx3.exe" << sfxLzh + " FAKEOK-TAR" << 1024 << true << 11;
        QTest::newRow("executable: LZH before TAR")
            << "sfx4.exe" << mz + "-lh5- FAKEOK-LZH FAKEOK-TAR" << 131072 << true << 1;

        QTest::newRow("executable ZIP needs entries")
            << "z0.exe" << mz + "PK FAKEOK-ZIP COUNT=0" << 131072 << true << 0;
        QTest::newRow("PK at byte 20 of an executable")
            << "z1.exe" << At(0, mz) + At(20, "PK") + " FAKEOK-ZIP COUNT=3" << 131072 << true << 2;
        QTest::newRow("PK at byte 20 of a data file")
            << "z2.bin" << At(20, "PK") + " FAKEOK-ZIP" << 131072 << true << 0;
        QTest::newRow("ZIP with its library") << "a.zip" << QByteArray("PK\x03\x04 FAKEOK-ZIP COUNT=0") << 131072 << true << 2;
        QTest::newRow("ZIP without its library") << "b.zip" << QByteArray("PK\x03\x04 FAKEOK-ZIP") << 131072 << false << 0;
        QTest::newRow("ZIP the library refuses, GCA takes it")
            << "c.zip" << QByteArray("PK\x03\x04 FAKEOK-GCA") << 131072 << true << 10;

        QTest::newRow("CAB") << "a.cab" << QByteArray("MSCF FAKEOK-CAB") << 131072 << true << 3;
        QTest::newRow("RAR") << "a.rar" << QByteArray("Rar!\x1a FAKEOK-RAR RAR-ENTRIES:ddf") << 131072 << true << 4;
        QTest::newRow("RAR encrypted") << "b.rar" << QByteArray("Rar!\x1a FAKEOK-RAR RAR-ENTRIES:de") << 131072 << true << 4;
        QTest::newRow("RAR folder skip fails") << "c.rar" << QByteArray("Rar!\x1a FAKEOK-RAR RAR-ENTRIES:xf") << 131072 << true << 0;
        QTest::newRow("RAR in an executable") << "r.exe" << mz + "Rar! FAKEOK-RAR RAR-ENTRIES:f" << 131072 << true << 4;
        QTest::newRow("BZA") << "a.bza" << QByteArray("BZ2 FAKEOK-BGA") << 131072 << true << 5;
        QTest::newRow("GZA") << "a.gza" << QByteArray("GZIP FAKEOK-BGA") << 131072 << true << 5;
        QTest::newRow("YZ1") << "a.yz1" << QByteArray("yz01 FAKEOK-YZ1") << 131072 << true << 6;
        QTest::newRow("ACE") << "a.ace" << QByteArray("xx*ACE* FAKEOK-ACE ACE-ENTRIES:df") << 131072 << true << 7;
        QTest::newRow("ACE of folders only") << "b.ace" << QByteArray("xx*ACE* FAKEOK-ACE ACE-ENTRIES:dd") << 131072 << true << 7;
        QTest::newRow("ACE with a password is not ACE")
            << "c.ace" << QByteArray("xx*ACE* FAKEOK-ACE ACE-ENTRIES:dp") << 131072 << true << 0;
        QTest::newRow("ARJ") << "a.arj" << QByteArray("\x60\xea rest FAKEOK-ARJ") << 131072 << true << 8;
        QTest::newRow("ARJ mark after a blank")
            << "b.arj" << QByteArray(" \x60\xea rest FAKEOK-ARJ") << 131072 << true << 0;
        QTest::newRow("ARJ mark in an executable is not tried")
            << "arj.exe" << mz + "\x60\xea FAKEOK-ARJ" << 131072 << true << 0;
        QTest::newRow("ISH") << "a.ish" << QByteArray("<<< a.lzh for ish FAKEOK-ISH") << 131072 << true << 9;
        QTest::newRow("GCA") << "a.gca" << QByteArray("GCA0 FAKEOK-GCA") << 131072 << true << 10;
        QTest::newRow("GCA answering 2 is not GCA") << "b.gca" << QByteArray("GCA0 FAKEOK-GCA2") << 131072 << true << 0;
        QTest::newRow("data: TAR before LZH") << "a.tar" << QByteArray("-lh5- FAKEOK-LZH FAKEOK-TAR") << 131072 << true << 11;
        QTest::newRow("LZH data") << "a.lzh" << QByteArray("\x20\x1e-lh5-\x10 FAKEOK-LZH") << 131072 << true << 1;
        QTest::newRow("LZH method past the head text")
            << "b.lzh" << At(400, "-lh5-") + " FAKEOK-LZH" << 131072 << true << 0;

        QTest::newRow("FCD V4.0 named .FCD") << "image.FCD" << Fcd(4) << 131072 << true << 22;
        QTest::newRow("FCD V4.0 named .iso") << "image.iso" << Fcd(4) << 131072 << true << 0;
        QTest::newRow("FCD V1.0") << "cd.fcd" << Fcd(1) << 131072 << false << 20;
        QTest::newRow("FCD first byte 1") << "c.fcd" << Bytes({1, 0, 0}) << 131072 << false << 23;
        QTest::newRow("FCD raw") << "r.fcd" << Bytes({5, 0, 6, 0, 0, 0x93}) << 131072 << false << 24;
        QTest::newRow("FCD compressed raw") << "cr.fcd" << Bytes({5, 0, 6, 0, 0x70, 0x77}) << 131072 << false << 25;
        QTest::newRow("FCD 5/6 of neither raw kind") << "n.fcd" << Bytes({5, 0, 6, 0, 1, 1}) << 131072 << false << 0;
        QTest::newRow("FCD header in a short file") << "s.fcd" << QByteArray("\x01") << 131072 << false << 23;
        QTest::newRow("text file") << "readme.txt" << QByteArray("hello") << 131072 << true << 0;
        QTest::newRow("negative scan size") << "neg.exe" << mz + "UPX" << -5 << true << 0;
    }

    void detects()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, scanSize);
        QFETCH(bool, libraries);
        QFETCH(int, expected);
        UseLibraries(libraries);
        const QString path = Make(name, bytes);
        QCOMPARE(int(ClassMdl::GetArcType(path, 0, scanSize)), expected);
    }

    // The same steps over the project's own libraries and fixtures; a row whose library is not built is skipped.
    void real_libraries_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("library");
        QTest::addColumn<bool>("libraries");
        QTest::addColumn<int>("expected");
        QTest::newRow("tar") << "tar/sample.tar" << "Tar32.DLL" << true << 11;
        QTest::newRow("tar.gz") << "tar/sample.tar.gz" << "Tar32.DLL" << true << 11;
        QTest::newRow("SZDD text") << "szdd/readme.tx_" << "lz32.dll" << true << 12;
        QTest::newRow("SZDD of an executable") << "szdd/setup.ex_" << "lz32.dll" << true << 12;
        QTest::newRow("ZIP with its library") << "hostile/zip-dotdot.zip" << "UnZip32.DLL" << true << 2;
        QTest::newRow("ZIP without its library") << "hostile/zip-dotdot.zip" << "UnZip32.DLL" << false << 0;
        QTest::newRow("LZH") << "hostile/lzh-dotdot.lzh" << "Unlha32.DLL" << true << 1;
    }

    void real_libraries()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, library);
        QFETCH(bool, libraries);
        QFETCH(int, expected);
        const QString path = QStringLiteral(BRSK_FIXTURES_DIR "/") + fixture;
        if (!QFile::exists(path))
            QSKIP("fixture not present");
        qputenv("BRSK_ARCHIVER_PATH", BRSK_ARCHIVERS_DIR);
        if (platform::FindArchiverDll(library).isEmpty())
            QSKIP("library not built");
        UseLibraries(false);
        if (libraries)
            qputenv("BRSK_ARCHIVER_PATH", BRSK_ARCHIVERS_DIR);
        QCOMPARE(int(ClassMdl::GetArcType(path, 0, 131072)), expected);
    }

    void older_tar_library_is_asked_through_its_command_data()
    {
        QTest::addColumn<QByteArray>("commandAnswer");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("expected");
        QTest::newRow("command fine, check accepts") << QByteArray("0") << QByteArray("FAKEOK-TAR") << 11;
        QTest::newRow("command fine, check refuses") << QByteArray("0") << QByteArray("plain") << 0;
        QTest::newRow("command answers 32799") << QByteArray("32799") << QByteArray("FAKEOK-TAR") << 11;
        QTest::newRow("command answers 32800") << QByteArray("32800") << QByteArray("FAKEOK-TAR") << 0;
    }

    void older_tar_library_is_asked_through_its_command()
    {
        QFETCH(QByteArray, commandAnswer);
        QFETCH(QByteArray, bytes);
        QFETCH(int, expected);
        UseLibraries(true);
        qputenv("BRSK_FAKE_TAR_VERSION", "56");
        qputenv("BRSK_FAKE_TAR_COMMAND", commandAnswer);
        QCOMPARE(int(ClassMdl::GetArcType(Make("old, tar.bin", bytes), 0, 131072)), expected);
    }

    void unreadable_file_answers_200()
    {
        BRSK_RUN_AS_NOBODY();
        UseLibraries(true);
        const QString path = Make("locked.zip", "PK\x03\x04 FAKEOK-ZIP");
        QFile::setPermissions(path, QFileDevice::Permissions());
        QCOMPARE(int(ClassMdl::GetArcType(path, 0, 131072)), 200);
    }

    // A named pipe in a folder must not hang the selection: it is an empty file, no split part, no executable.
    void special_files_never_block()
    {
        UseLibraries(true);
        const QString fifo = dir_.filePath("pipe.001");
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        WriteFile(dir_.filePath("pipe.002"), "x");
        QCOMPARE(int(ClassMdl::GetSplitType(fifo)), 0);
        QCOMPARE(int(ClassMdl::GetArcType(fifo, 0, 131072)), 201);
        QCOMPARE(ClassMdl::GetExeComment(fifo), QString());
    }

    void missing_file_throws()
    {
        QVERIFY_THROWS_EXCEPTION(std::system_error, ClassMdl::GetArcType(dir_.filePath("none.zip"), 0, 131072));
    }

    void string_ids_follow_the_codes()
    {
        QCOMPARE(ArcTypeStringId(ArcTypeUnknown), 101);
        QCOMPARE(ArcTypeStringId(ArcTypeMsCompress), 113);
        QCOMPARE(ArcTypeStringId(ArcTypeFcdCd), 131);
        QCOMPARE(ArcTypeStringId(ArcTypeFcdCompressedRawCd), 136);
        QCOMPARE(ArcTypeStringId(ArcTypeJydiv1), 341);
        QCOMPARE(ArcTypeStringId(ArcTypeNormal1), 349);
        QCOMPARE(ArcTypeStringId(ArcTypeNoAccess), 161);
        QCOMPARE(ArcTypeStringId(ArcTypeEmpty), 162);
        QCOMPARE(ArcTypeStringId(13), 0);
    }
};

QTEST_GUILESS_MAIN(TestArcType)
#include "tst_arctype.moc"
