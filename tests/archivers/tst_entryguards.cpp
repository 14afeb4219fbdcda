// No exception crosses an exported entry point: with the libraries' test seam making every entry point throw
// inside (BRSK_ARCHIVER_TEST_THROW), each answers its failure value instead of aborting the caller: lack of
// memory the interface's number for it, any other exception its number for a damaged archive, and the calls
// without an error number their "failed" answer.
#include "ArchiverAce.h"
#include "ArchiverCommon.h"
#include "ArchiverLz.h"
#include "ArchiverRar.h"
#include "platform/ArchiverLoader.h"

#include <QByteArray>
#include <QTest>

#include <string>

namespace {

int16_t Callback(intptr_t, uint32_t, uint32_t, ArcExtractInfo*) { return 1; }

struct Seam {
    explicit Seam(const char* kind) { qputenv("BRSK_ARCHIVER_TEST_THROW", kind); }
    ~Seam() { qunsetenv("BRSK_ARCHIVER_TEST_THROW"); }
};

}

class TestEntryGuards : public QObject {
    Q_OBJECT

private slots:
    void common_data()
    {
        QTest::addColumn<QString>("logical");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("commandOnly");  // the ZIP writers: the command and the owner window
        const struct {
            const char* logical;
            const char* prefix;
            bool commandOnly;
        } libs[] = {{"Unlha32.dll", "Unlha", false}, {"UnZip32.dll", "UnZip", false}, {"Cab32.dll", "Cab", false},
                    {"Bga32.dll", "Bga", false},     {"Tar32.dll", "Tar", false},     {"UnArj32j.dll", "Unarj", false},
                    {"Zip32.dll", "Zip", true},      {"Zip32j.dll", "Zip", true}};
        for (const auto& l : libs)
            for (const char* kind : {"bad_alloc", "other"})
                QTest::addRow("%s %s", l.logical, kind)
                    << QString::fromLatin1(l.logical) << QString::fromLatin1(l.prefix) << l.commandOnly;
    }
    void common()
    {
        QFETCH(QString, logical);
        QFETCH(QString, prefix);
        QFETCH(bool, commandOnly);
        const bool memory = QByteArray(QTest::currentDataTag()).endsWith("bad_alloc");
        const int error = memory ? ARC_ERR_NO_MEMORY : ARC_ERR_BROKEN_HEADER;
        platform::ArchiverLibrary lib(logical);
        QVERIFY(lib.isLoaded());
        const auto sym = [&](const char* name) { return lib.symbol((prefix.toStdString() + name).c_str()); };
        const auto command = reinterpret_cast<ArcCommandFn>(sym(""));
        const auto setOwner = reinterpret_cast<ArcSetOwnerWindowExFn>(sym("SetOwnerWindowEx"));
        const auto killOwner = reinterpret_cast<ArcKillOwnerWindowExFn>(sym("KillOwnerWindowEx"));
        QVERIFY(command && setOwner && killOwner);
        const Seam seam(memory ? "bad_alloc" : "other");
        char out[256] = "untouched";
        QCOMPARE(command(0, "x archive out/", out, sizeof out), error);
        QVERIFY2(QString::fromUtf8(out).startsWith(QStringLiteral("エラー")), out);
        QCOMPARE(setOwner(7, &Callback), 0);
        QCOMPARE(killOwner(7), 0);
        if (commandOnly)
            return;
        QCOMPARE(reinterpret_cast<ArcCheckArchiveFn>(sym("CheckArchive"))("archive", 0), 0);
        QCOMPARE(reinterpret_cast<ArcGetFileCountFn>(sym("GetFileCount"))("archive"), -1);
        QCOMPARE(reinterpret_cast<ArcOpenArchiveFn>(sym("OpenArchive"))(0, "archive", 0), intptr_t(0));
        ArcFindInfo info{};
        QCOMPARE(reinterpret_cast<ArcFindFirstFn>(sym("FindFirst"))(0, "*", &info), error);
        QCOMPARE(reinterpret_cast<ArcFindNextFn>(sym("FindNext"))(0, &info), error);
        QCOMPARE(reinterpret_cast<ArcCloseArchiveFn>(sym("CloseArchive"))(0), 0);
        QCOMPARE(reinterpret_cast<ArcSetPasswordProcExFn>(sym("SetPasswordProcEx"))(7, nullptr), 0);
        QVERIFY(reinterpret_cast<ArcGetVersionFn>(sym("GetVersion"))() > 0);
    }

    void entryByEntry_data()
    {
        QTest::addColumn<bool>("memory");
        QTest::newRow("bad_alloc") << true;
        QTest::newRow("other") << false;
    }
    void entryByEntry()
    {
        QFETCH(bool, memory);
        const Seam seam(memory ? "bad_alloc" : "other");

        platform::ArchiverLibrary rar(QStringLiteral("Unrar.dll"));
        QVERIFY(rar.isLoaded());
        const int rarError = memory ? RAR_NO_MEMORY : RAR_BAD_ARCHIVE;
        RarOpenInfo rarOpen{};
        rarOpen.ArchivePath = "archive.rar";
        rarOpen.OpenMode = RAR_OPEN_EXTRACT;
        QCOMPARE(rar.resolve<RarOpenArchiveFn>("RAROpenArchive")(&rarOpen), intptr_t(0));
        QCOMPARE(int(rarOpen.OpenResult), rarError);
        RarEntryHeader rarHeader{};
        QCOMPARE(rar.resolve<RarReadHeaderFn>("RARReadHeader")(0, &rarHeader), rarError);
        QCOMPARE(rar.resolve<RarProcessFileFn>("RARProcessFile")(0, RAR_EXTRACT, "out/", ""), rarError);
        rar.resolve<RarSetPasswordFn>("RARSetPassword")(0, "secret");
        rar.resolve<RarSetProcessDataProcFn>("RARSetProcessDataProc")(0, nullptr);
        QCOMPARE(rar.resolve<RarCloseArchiveFn>("RARCloseArchive")(0), rarError);

        platform::ArchiverLibrary ace(QStringLiteral("Unace.dll"));
        QVERIFY(ace.isLoaded());
        const int error = memory ? ARC_ERR_NO_MEMORY : ARC_ERR_BROKEN_HEADER;
        AceOpenInfo aceOpen{};
        aceOpen.ArchivePath = "archive.ace";
        aceOpen.OpenMode = ACE_OPEN_EXTRACT;
        QCOMPARE(ace.resolve<AceOpenArchiveFn>("ACEOpenArchive")(&aceOpen), intptr_t(0));
        QCOMPARE(int(aceOpen.OpenResult), error);
        AceEntryHeader aceHeader{};
        QCOMPARE(ace.resolve<AceReadHeaderFn>("ACEReadHeader")(0, &aceHeader), error);
        QCOMPARE(ace.resolve<AceProcessFileFn>("ACEProcessFile")(0, ACE_EXTRACT, "out/"), error);
        QCOMPARE(ace.resolve<AceSetPasswordFn>("ACESetPassword")(0, "secret"), error);
        QCOMPARE(ace.resolve<AceSetProcessDataProcFn>("ACESetProcessDataProc")(0, nullptr), error);
        QCOMPARE(ace.resolve<AceCloseArchiveFn>("ACECloseArchive")(0), error);

        platform::ArchiverLibrary ish(QStringLiteral("Ish32.dll"));
        QVERIFY(ish.isLoaded());
        QCOMPARE(ish.resolve<IshCommandFn>("Ish")(0, "archive.ish /f=out/"), error);
        char list[64] = "untouched";
        QCOMPARE(ish.resolve<IshFileListFn>("IshFileList")("archive.ish", list, sizeof list), error);
        QCOMPARE(list[0], '\0');
        QCOMPARE(ish.resolve<ArcSetOwnerWindowExFn>("IshSetOwnerWindowEx")(7, nullptr), 0);
        QCOMPARE(ish.resolve<ArcKillOwnerWindowExFn>("IshKillOwnerWindowEx")(7), 0);
        QVERIFY(ish.resolve<IshGetVersionFn>("IshGetVersion")() > 0);

        platform::ArchiverLibrary lz(QStringLiteral("lz32.dll"));
        QVERIFY(lz.isLoaded());
        LzOpenRecord record{};
        const auto openLz = lz.resolve<LzOpenFileFn>("LZOpenFileA");
        const auto copyLz = lz.resolve<LzCopyFn>("LZCopy");
        const auto closeLz = lz.resolve<LzCloseFn>("LZClose");
        QVERIFY(openLz && copyLz && closeLz);
        QCOMPARE(openLz("file.tx_", &record, 0), memory ? -5 : -1);
        QCOMPARE(copyLz(1, 2), int64_t(memory ? -5 : -3));
        closeLz(1);
    }
};

QTEST_GUILESS_MAIN(TestEntryGuards)
#include "tst_entryguards.moc"
