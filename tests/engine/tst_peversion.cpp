// The product name from a PE executable's version resource, on executables built here, and the reader's
// behaviour on cut and corrupted copies of them.
#include "engine/detect/FileFacts.h"
#include "platform/PeVersionInfo.h"

#include "LittleEndianFields.h"
#include "TestFiles.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

void Pad4(QByteArray& b)
{
    while (b.size() % 4)
        b.append('\0');
}

// One node of a version block: length, value length, type, key, value, children (each 4-aligned).
QByteArray Node(const QString& key, const QByteArray& value, uint16_t valueLength, bool text,
                const QList<QByteArray>& children = {})
{
    QByteArray n(6, '\0');
    for (QChar c : key)
        n.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    n.append(2, '\0');
    Pad4(n);
    n.append(value);
    for (const QByteArray& child : children) {
        Pad4(n);
        n.append(child);
    }
    PutLe16(n, 0, uint16_t(n.size()));
    PutLe16(n, 2, valueLength);
    PutLe16(n, 4, text ? 1 : 0);
    return n;
}

QByteArray Utf16z(const QString& s)
{
    QByteArray b;
    for (QChar c : s)
        b.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return b.append(2, '\0');
}

QByteArray StringNode(const QString& name, const QString& value)
{
    return Node(name, Utf16z(value), uint16_t(value.size() + 1), true);
}

struct BlockSpec {
    uint16_t language = 0x0411;
    uint16_t codePage = 0x04B0;
    QString table = QStringLiteral("041104B0");
    QList<QByteArray> strings;
};

QByteArray VersionBlock(const BlockSpec& spec)
{
    QByteArray fixed(52, '\0');
    PutLe32(fixed, 0, 0xFEEF04BD);
    QByteArray translation;
    PutLe16(translation, 0, spec.language);
    PutLe16(translation, 2, spec.codePage);
    const QByteArray stringTable = Node(spec.table, {}, 0, true, spec.strings);
    const QByteArray stringInfo = Node(QStringLiteral("StringFileInfo"), {}, 0, true, {stringTable});
    const QByteArray var = Node(QStringLiteral("Translation"), translation, 4, false);
    const QByteArray varInfo = Node(QStringLiteral("VarFileInfo"), {}, 0, true, {var});
    return Node(QStringLiteral("VS_VERSION_INFO"), fixed, 52, false, {stringInfo, varInfo});
}

// A one-section PE image whose resource tree holds the block as version resource 1, language 0x411.
QByteArray PeFile(const QByteArray& block, bool pe32plus = false, bool withResource = true)
{
    QByteArray f(0x200, '\0');
    f[0] = 'M';
    f[1] = 'Z';
    PutLe32(f, 0x3C, 0x40);
    f.replace(0x40, 4, QByteArray("PE\0\0", 4));
    const qsizetype coff = 0x44;
    PutLe16(f, coff, pe32plus ? 0x8664 : 0x14C);
    PutLe16(f, coff + 2, 1);
    const uint16_t optionalSize = pe32plus ? 240 : 224;
    PutLe16(f, coff + 16, optionalSize);
    const qsizetype opt = coff + 20;
    PutLe16(f, opt, pe32plus ? 0x20B : 0x10B);
    const qsizetype countAt = opt + (pe32plus ? 108 : 92);
    PutLe32(f, countAt, 16);

    QByteArray rsrc(0x58, '\0');
    PutLe16(rsrc, 0x0E, 1);
    PutLe32(rsrc, 0x10, 16);
    PutLe32(rsrc, 0x14, 0x80000000u | 0x18);
    PutLe16(rsrc, 0x18 + 0x0E, 1);
    PutLe32(rsrc, 0x18 + 0x10, 1);
    PutLe32(rsrc, 0x18 + 0x14, 0x80000000u | 0x30);
    PutLe16(rsrc, 0x30 + 0x0E, 1);
    PutLe32(rsrc, 0x30 + 0x10, 0x411);
    PutLe32(rsrc, 0x30 + 0x14, 0x48);
    PutLe32(rsrc, 0x48, 0x1000 + 0x58);
    PutLe32(rsrc, 0x4C, uint32_t(block.size()));
    rsrc.append(block);
    Pad4(rsrc);

    if (withResource) {
        PutLe32(f, countAt + 4 + 2 * 8, 0x1000);
        PutLe32(f, countAt + 4 + 2 * 8 + 4, uint32_t(rsrc.size()));
    }
    const qsizetype section = opt + optionalSize;
    f.replace(section, 6, ".rsrc\0");
    PutLe32(f, section + 8, uint32_t(rsrc.size()));
    PutLe32(f, section + 12, 0x1000);
    PutLe32(f, section + 16, uint32_t(rsrc.size()));
    PutLe32(f, section + 20, 0x200);
    f.resize(0x200, '\0');
    return f + rsrc;
}

}

class TestPeVersion : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString Write(const QString& name, const QByteArray& bytes) { return WriteFile(dir_.filePath(name), bytes); }

private slots:
    void product_name_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");

        const QString name = QStringLiteral("テスト製品 Viewer");
        BlockSpec plain;
        plain.strings = {StringNode("CompanyName", "X"), StringNode("ProductName", name)};
        QTest::newRow("PE32") << PeFile(VersionBlock(plain)) << name;
        QTest::newRow("PE32+") << PeFile(VersionBlock(plain), true) << name;

        BlockSpec lowerTable = plain;
        lowerTable.table = QStringLiteral("041104b0");
        QTest::newRow("table key in lower case") << PeFile(VersionBlock(lowerTable)) << name;

        BlockSpec noName;
        noName.strings = {StringNode("CompanyName", "X"), StringNode("FileVersion", "1.0")};
        QTest::newRow("translation but no ProductName") << PeFile(VersionBlock(noName)) << QString();

        BlockSpec otherTable = plain;
        otherTable.table = QStringLiteral("040904B0");
        QTest::newRow("strings under another translation") << PeFile(VersionBlock(otherTable)) << QString();

        BlockSpec english = plain;
        english.language = 0x0409;
        english.codePage = 0x04E4;
        english.table = QStringLiteral("040904E4");
        QTest::newRow("first translation picks the table") << PeFile(VersionBlock(english)) << name;

        BlockSpec longName;
        longName.strings = {StringNode("ProductName", QString(300, QLatin1Char('n')))};
        QTest::newRow("long name cut to its field") << PeFile(VersionBlock(longName)) << QString(128, QLatin1Char('n'));

        QTest::newRow("no resource directory") << PeFile(VersionBlock(plain), false, false) << QString();
        QTest::newRow("not an executable") << QByteArray("plain text, no MZ") << QString();
        QTest::newRow("MZ without PE") << QByteArray("MZ").append(200, '\0') << QString();
        QTest::newRow("empty file") << QByteArray() << QString();
    }

    void product_name()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QCOMPARE(ClassMdl::GetExeComment(Write("app.exe", bytes)), expected);
    }

    void missing_file_has_no_name() { QCOMPARE(ClassMdl::GetExeComment(dir_.filePath("absent.exe")), QString()); }

    // Every cut of a good file and many corrupted copies: the reader answers, it never crashes or hangs.
    void hostile_copies_are_refused_safely()
    {
        BlockSpec spec;
        spec.strings = {StringNode("ProductName", "Good")};
        const QByteArray good = PeFile(VersionBlock(spec));
        for (qsizetype cut = 0; cut < good.size(); ++cut) {
            const QString got = ClassMdl::GetExeComment(Write("cut.exe", good.left(cut)));
            QVERIFY2(got.isEmpty() || got == QLatin1String("Good"), qPrintable(QString::number(cut)));
        }
        QRandomGenerator random(20261221);
        for (int round = 0; round < 3000; ++round) {
            QByteArray bad = good;
            for (int flips = 1 + random.bounded(4); flips > 0; --flips)
                bad[random.bounded(int(bad.size()))] = char(random.bounded(256));
            const QString got = ClassMdl::GetExeComment(Write("bad.exe", bad));
            QVERIFY(got.size() <= 128);
        }
    }

    // A root that claims more bytes than the block holds is read up to the block's end; a bare header holds nothing.
    void malformed_block_nodes()
    {
        BlockSpec spec;
        spec.strings = {StringNode("ProductName", "Good")};
        QByteArray block = VersionBlock(spec);
        QVERIFY(platform::QueryVersionString(block, "041104B0", "ProductName").has_value());
        QByteArray oversized = block;
        PutLe16(oversized, 0, 0xFFFF);
        QCOMPARE(platform::QueryVersionString(oversized, "041104B0", "ProductName").value_or(QString()),
                 QStringLiteral("Good"));
        QVERIFY(!platform::QueryVersionTranslation(QByteArray("\x06\x00\x00\x00\x00\x00", 6)).has_value());
    }
};

QTEST_GUILESS_MAIN(TestPeVersion)
#include "tst_peversion.moc"
