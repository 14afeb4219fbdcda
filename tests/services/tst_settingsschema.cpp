/*
 * Checks how stored settings text turns into the values the program works with, and what the
 * schema writes back. A test puts text into the settings file through the ini layer, through the
 * schema's own writers or as raw bytes, then reads it back through the schema. Tables keep stored
 * text and expected result side by side; where the layout of the file matters, its bytes are
 * compared. The tests share one settings file and rely on init() to remove it, so two runs must
 * not use the same configuration folder at once.
 */
#include "platform/SettingsLocation.h"
#include "services/IniAccess.h"
#include "services/PathText.h"
#include "services/SettingsSchema.h"

#include "TestSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace ss = SettingsSchema;
using Key = ss::Key;

// Table columns pass through Qt's meta-type system, which has to know this pointer type. A row
// holds only the address, so a key must outlive the table.
Q_DECLARE_METATYPE(const SettingsSchema::Key*)

namespace {

// Writes through the ini layer, so a test can store text like "yes" or an index out of range.
// QVERIFY returns from this helper alone: after a failed write the test is marked as failed, but
// the caller goes on with its next line.
void Store(const Key& key, const QString& text)
{
    QVERIFY(FuncMdl::WriteIniString(key.sectionName(), key.keyName(), text));
}

}  // namespace

// Runs under run-isolated.sh: the settings file lies in a private $XDG_CONFIG_HOME.
class TestSettingsSchema : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this before each test function and each data row, so a value stored by one row
    // cannot reach the next. If there is no file yet, remove() merely returns false.
    void init() { QFile::remove(platform::SettingsFilePath()); }

    void noFileReadsAsDefaults()
    {
        // A key added to AllSections is covered here without a further line. Defaults other than 0
        // or empty text appear only in the helpers checked below the loop.
        for (const auto keys : ss::AllSections) {
            for (const Key* key : keys) {
                QCOMPARE(ss::ReadValue(*key), 0);   // every flag off, every option group at index 0
                QCOMPARE(ss::ReadText(*key), QString());
            }
        }
        QCOMPARE(ss::SfxScanSize(), 32767);
        QCOMPARE(ss::ListBufferSize(), int64_t(65536));
        QCOMPARE(ss::UserPatternOrAll(), QStringLiteral("*.*"));
        QCOMPARE(ss::ExamFileFolder(), FuncMdl::GetAppPath());   // the build folder can be written to
        QVERIFY(ss::ReadList(ss::ExtractPath).isEmpty());
        QVERIFY(ss::ReadList(ss::ApplicationPath).isEmpty());
    }

    void rangeRules_data()
    {
        QTest::addColumn<const Key*>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("flag");
        // The flag column is derived: it is true only if the value read is exactly 1. FormMax
        // stored as 2 reads as 2 and counts as off, while ViewLogo stored as 2 reads as 1 and
        // counts as on.
        const auto row = [](const char* tag, const Key& key, const char* stored, int value) {
            QTest::newRow(tag) << &key << QString(stored) << value << (value == 1);
        };
        // Numbers out of range are not clamped to the nearest limit; the fallback belongs to the
        // key. DropMode 7 becomes 0, UnArjListMode 9 becomes 1 and UnZipListMode 9 becomes 2.
        row("DropMode 7 acts as 0", ss::Gene_02::DropMode, "7", 0);
        row("DropMode 3", ss::Gene_02::DropMode, "3", 3);
        row("DropMode -1", ss::Gene_02::DropMode, "-1", 0);
        // DropPath has a result of its own for unusable numbers instead of falling back to a valid
        // choice as DropMode does.
        row("DropPath 7 gives no folder", ss::Gene_02::DropPath, "7", ss::kNoOutputFolder);
        row("DropPath -1 gives no folder", ss::Gene_02::DropPath, "-1", ss::kNoOutputFolder);
        row("DropPath 4", ss::Gene_02::DropPath, "4", 4);
        row("UnArjListMode 9 acts as 1", ss::ListFile::UnArjListMode, "9", 1);
        row("UnArjListMode 3", ss::ListFile::UnArjListMode, "3", 3);
        row("UnZipListMode 9 acts as 2", ss::ListFile::UnZipListMode, "9", 2);
        row("UnZipListMode -1 acts as 2", ss::ListFile::UnZipListMode, "-1", 2);
        row("UnlhaListMode 5 acts as 1", ss::ListFile::UnlhaListMode, "5", 1);
        row("UnlhaListMode 0", ss::ListFile::UnlhaListMode, "0", 0);
        row("ListFileSize 2 acts as 0", ss::ListFile::ListFileSize, "2", 0);
        row("LineCode 3 reads 0", ss::ListFile::LineCode, "3", 0);
        row("LineCode 2", ss::ListFile::LineCode, "2", 2);
        row("ExamFileMode 3 reads 0", ss::ExamFile::ExamFileMode, "3", 0);
        row("ViewLogo 2 reads 1", ss::Gene_01::ViewLogo, "2", 1);
        row("ViewLogo -1 reads 1", ss::Gene_01::ViewLogo, "-1", 1);
        row("ViewLogo 0", ss::Gene_01::ViewLogo, "0", 0);
        row("DisableLogo 2 reads 0", ss::Gene_01::DisableLogo, "2", 0);
        row("BufSFXSize 8 accepted", ss::Gene_01::BufSFXSize, "8", 8);
        // 8 is the last index accepted. The step to 9 is the one that makes scanSize() expect the
        // 32767 fallback.
        row("BufSFXSize 9", ss::Gene_01::BufSFXSize, "9", ss::kNoScanSizeItem);
        row("QRMedia 2 reads 0", ss::Gene_02::QRMedia, "2", 0);
        row("OpenDropFolder 1", ss::Gene_02::OpenDropFolder, "1", 1);
        row("DivDialog 5 reads 0", ss::ArcSetting_02::DivDialog, "5", 0);
        row("ArcDialog 1", ss::ArcSetting_02::ArcDialog, "1", 1);
        row("Option 2 selects 1", ss::Main::Option, "2", 1);
        row("Option 0", ss::Main::Option, "0", 0);
        row("plain flag grayed is off", ss::Gene_01::FormMax, "2", 2);
        row("plain flag junk", ss::ArcSetting_01::UnZipOverWrite, "yes", 0);
        row("Top negative twips", ss::Main::Top, "-1200", -1200);
    }

    void rangeRules()
    {
        QFETCH(const Key*, key);
        QFETCH(QString, stored);
        QFETCH(int, value);
        QFETCH(bool, flag);
        Store(*key, stored);
        QCOMPARE(ss::ReadValue(*key), value);
        QCOMPARE(ss::ReadFlag(*key), flag);
        // The raw read skips the range rule: with DropMode stored as 7, ReadValue() gives 0 while
        // this must equal the ini layer's own number.
        QCOMPARE(ss::ReadRawValue(*key), FuncMdl::ReadIniLong(key->sectionName(), key->keyName()));
    }

    void scanSize_data()
    {
        QTest::addColumn<QString>("bufferSfx");
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("bytes");
        // Item n means (n + 1) * 32768 bytes: item 2 gives 3 * 32768 = 98304 and item 8 gives
        // 294912. The fallback of 32767 is one byte less than item 0, so the two can be told
        // apart.
        QTest::newRow("no item chosen") << "1" << "-1" << 32767;
        QTest::newRow("item 0") << "1" << "0" << 32768;
        QTest::newRow("item 2") << "1" << "2" << 98304;
        QTest::newRow("item 8") << "1" << "8" << 294912;
        QTest::newRow("item 9") << "1" << "9" << 32767;
        // The item counts only while the box is stored as 1; with 0 or 2 even the valid item 2 is
        // ignored.
        QTest::newRow("box off") << "0" << "2" << 32767;
        QTest::newRow("box grayed") << "2" << "2" << 32767;
    }

    void scanSize()
    {
        QFETCH(QString, bufferSfx);
        QFETCH(QString, item);
        QFETCH(int, bytes);
        Store(ss::Gene_01::BufferSFX, bufferSfx);
        Store(ss::Gene_01::BufSFXSize, item);
        QCOMPARE(ss::SfxScanSize(), bytes);
    }

    void listBufferSize_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("kib");
        QTest::addColumn<qint64>("bytes");
        // In mode 1 the text is a number of KiB, so 100 gives 102400 bytes. Blank, junk and
        // negative text give 0, not the 65536 of mode 0.
        QTest::newRow("user, blank") << "1" << " " << qint64(0);
        QTest::newRow("user, 100") << "1" << "100" << qint64(102400);
        QTest::newRow("user, junk") << "1" << "abc" << qint64(0);
        QTest::newRow("user, negative") << "1" << "-5" << qint64(0);
        // 3000000 * 1024 is more than a signed 32-bit integer holds (2147483647), so the product
        // has to be formed in 64 bits.
        QTest::newRow("user, past 2 GiB") << "1" << "3000000" << qint64(3072000000);
        QTest::newRow("64 KB") << "0" << "100" << qint64(65536);
        QTest::newRow("other mode acts as 0") << "2" << "100" << qint64(65536);
    }

    void listBufferSize()
    {
        QFETCH(QString, mode);
        QFETCH(QString, kib);
        QFETCH(qint64, bytes);
        Store(ss::ListFile::ListFileSize, mode);
        ss::WriteText(ss::ListFile::ListFileBufSize, kib);
        // qint64 and int64_t can be different types of the same width, and QCOMPARE wants both
        // sides alike, hence the cast.
        QCOMPARE(ss::ListBufferSize(), int64_t(bytes));
    }

    void blankWrittenForEmptyText()
    {
        ss::WriteText(ss::Main::ComboTxt, QString());
        ss::WriteText(ss::Main::LastDir, QString());
        ss::WriteText(ss::Gene_02::UserDropPath, QString());
        ss::WriteText(ss::Gene_01::UserLogoPath, QString());
        ss::WriteText(ss::ListFile::ListFileBufSize, QString());
        ss::WriteText(ss::ExamFile::ExamFilePath, QString());
        // The key decides how empty text is stored: LastDir and UserLogoPath get nothing after the
        // equals sign, the other four a single space. Sections appear in the order of their first
        // write, so reordering the writes above changes these bytes.
        QCOMPARE(ReadTestSettings(), QByteArray("[Main]\nComboTxt= \nLastDir=\n[Gene_02]\nUserDropPath= \n[Gene_01]\nUserLogoPath=\n"
                                        "[ListFile]\nListFileBufSize= \n[ExamFile]\nExamFilePath= \n"));
        QCOMPARE(ss::ReadText(ss::Main::ComboTxt), QString());
        QCOMPARE(ss::ExamFileFolder(), FuncMdl::GetAppPath());
        ss::WriteText(ss::ExamFile::ExamFilePath, QStringLiteral("/results/"));
        QCOMPARE(ss::ExamFileFolder(), QStringLiteral("/results/"));
        ss::WriteText(ss::Gene_02::UserPattern, QStringLiteral("*.doc;*.xle"));
        QCOMPARE(ss::UserPatternOrAll(), QStringLiteral("*.doc;*.xle"));
    }

    void numberedLists()
    {
        ss::WriteList(ss::ExtractPath, {"/a/", "/b/", "/c/"});
        const QByteArray bytes = ReadTestSettings();
        QVERIFY(bytes.startsWith("[ExtractPath]\nExtDir0=/a/\nExtDir1=/b/\nExtDir2=/c/\nExtDir3= \n"));
        QVERIFY(bytes.endsWith("ExtDir18= \nExtDir19= \n"));
        // One header line and twenty slots. The unused slots are written too, so that a shorter
        // list leaves nothing behind from a longer one.
        QCOMPARE(bytes.count('\n'), 21);
        QCOMPARE(ss::ReadList(ss::ExtractPath), QStringList({"/a/", "/b/", "/c/"}));

        // Twenty-five entries keep their first twenty; an empty entry is a blank slot that closes up on reading.
        QStringList many;
        for (int i = 0; i < 25; ++i) many << (i == 4 ? QString() : QStringLiteral("/p%1/").arg(i));
        ss::WriteList(ss::ApplicationPath, many);
        // Slots 0 to 19 are kept and the blank one at index 4 drops out on reading, so 19 entries
        // remain and "/p5/" follows "/p3/".
        QStringList expected = many.mid(0, 20);
        expected.removeAt(4);
        QCOMPARE(ss::ReadList(ss::ApplicationPath), expected);
        QVERIFY(!ReadTestSettings().contains("AppPath20"));
        QCOMPARE(ss::ListKeyName(ss::DirSearchPath, 19), QStringLiteral("SearchDir19"));
    }

    void handEditedGapClosesUp()
    {
        WriteTestSettings("[ExtractPath]\nExtDir0= \nExtDir1=\nExtDir5=/only/\n");
        QCOMPARE(ss::ReadList(ss::ExtractPath), QStringList{"/only/"});
        // Writing back what was read moves the entry from slot 5 to slot 0. Slot 5 must be blanked
        // in the same go, or the folder would be read twice.
        ss::WriteList(ss::ExtractPath, ss::ReadList(ss::ExtractPath));
        QCOMPARE(FuncMdl::ReadIniString("ExtractPath", "ExtDir0"), QStringLiteral("/only/"));
        QCOMPARE(FuncMdl::ReadIniString("ExtractPath", "ExtDir5"), QString());
        QCOMPARE(ss::ReadList(ss::ExtractPath), QStringList{"/only/"});
    }

    void keyInOtherCaseIsTheSameKey()
    {
        WriteTestSettings("[main]\nleft=5\n");
        QCOMPARE(ss::ReadValue(ss::Main::Left), 5);
        ss::WriteValue(ss::Main::Left, 7);
        ss::WriteFlag(ss::Main::KillFile, true);
        // Names match without regard to case and the spelling found in the file stays: left is
        // changed in place, and KillFile joins [main] instead of opening a second section.
        QCOMPARE(ReadTestSettings(), QByteArray("[main]\nleft=7\nKillFile=1\n"));
    }

    void existingFileOnly()
    {
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("logo.png"));
        // Opening for writing creates the empty file, and the temporary QFile closes it at the end
        // of this statement.
        QFile(picture).open(QIODevice::WriteOnly);
        ss::WriteText(ss::Gene_01::UserLogoPath, picture);
        QCOMPARE(ss::ReadExistingFile(ss::Gene_01::UserLogoPath), picture);
        // A folder exists on disk but is not a file, so it gives the same empty result as a
        // missing path.
        ss::WriteText(ss::Gene_01::UserLogoPath, dir.path());
        QCOMPARE(ss::ReadExistingFile(ss::Gene_01::UserLogoPath), QString());
        ss::WriteText(ss::Gene_01::UserLogoPath, dir.filePath(QStringLiteral("gone.png")));
        QCOMPARE(ss::ReadExistingFile(ss::Gene_01::UserLogoPath), QString());
    }
};

QTEST_GUILESS_MAIN(TestSettingsSchema)
#include "tst_settingsschema.moc"
