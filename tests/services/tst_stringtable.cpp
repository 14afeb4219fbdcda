/*
 * Checks the table of numbered texts and the two functions that turn a file type code into a text
 * id. One test samples single entries, one walks the whole id range, and one follows a code
 * through its id to the final text. The expected texts are Japanese literals, so the source has to
 * stay in UTF-8.
 */
#include "resources/StringTable.h"

#include <QTest>

using namespace Resources;

class TestStringTable : public QObject {
    Q_OBJECT

private slots:
    void texts_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        // The id becomes the row's tag, so a failure names the entry concerned.
        const auto row = [](int id, const char* text) { QTest::addRow("%d", id) << id << QString::fromUtf8(text); };
        row(101, "未対応または認識できないファイルです");
        row(106, "BZA,GZA書庫");
        row(113, "MS-COMPRESS");
        row(131, "FCD [仮想CDファイル]");
        row(132, "UPX [圧縮実行ファイル]");
        row(136, "FCD [圧縮済仮想CDファイル:RAW-mode]");
        row(141, "ノーマル分割形式");
        row(146, "Riz 分割");
        row(161, "アクセスが禁止されているファイルです");
        row(162, "サイズ 0 のファイルです");
        row(181, "アプリケーションの終了");
        row(184, "傍線");
        row(199, "Program Files に移動");
        row(207, "バージョン情報");
        row(221, "[不明のファイル] 実行できません");
        row(233, "[MS-Compress] 解凍できます");
        row(234, "[仮想CDファイル] 実行できません");
        row(251, "LZH書庫解凍");
        row(262, "MS-COMPRESS");
        // The blank at the end belongs to the text: "Unlha32.DLL" has 11 characters and is filled
        // up to 12, the length everyIdFilled() demands of ids 291 to 302.
        row(291, "Unlha32.DLL ");
        row(298, "UnArj32j.DLL");
        row(302, "LZ32.DLL    ");
        row(311, "[Jydivide Type-1] 結合できます");
        row(319, "[ノーマル分割 (*.1)] 結合できます");
        row(341, "Jydivide Type-1");
        row(345, "分割くん");
        row(349, "ノーマル分割(*.1)");
        // 100 and 350 lie just outside the table and give empty text, not the filler that unused
        // slots hold.
        row(100, "");
        row(350, "");
    }

    void texts()
    {
        QFETCH(int, id);
        QFETCH(QString, text);
        QCOMPARE(LoadResString(id), text);
    }

    // Every id of 101..349 has a text; exactly the slots outside the named ranges hold "なし".
    void everyIdFilled()
    {
        // Both ends of a pair are included. A new text put into one of these slots fails the test
        // until its range is narrowed here.
        const QList<QPair<int, int>> empty = {{114, 130}, {137, 140}, {147, 160}, {163, 180}, {208, 220},
                                              {235, 250}, {263, 270}, {283, 290}, {303, 310}, {320, 340}};
        for (int id = 101; id <= 349; ++id) {
            bool inEmpty = false;
            for (const auto& [first, last] : empty) inEmpty = inEmpty || (id >= first && id <= last);
            const QString text = LoadResString(id);
            QVERIFY2(!text.isEmpty(), qPrintable(QString::number(id)));
            QVERIFY2((text == QStringLiteral("なし")) == inEmpty, qPrintable(QString::number(id)));
        }
        // Covers ids 271 to 282 and 291 to 302, two blocks of twelve in which 270 + i and 290 + i
        // share the same i.
        for (int i = 1; i <= 12; ++i) {
            QVERIFY(LoadResString(270 + i).startsWith(QStringLiteral("(C) ")));
            QCOMPARE(LoadResString(290 + i).size(), 12);
        }
        QCOMPARE(LoadResString(298).toUpper(), QStringLiteral("UNARJ32J.DLL"));
    }

    void idRules_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<QString>("popup");
        QTest::newRow("0") << 0 << "未対応または認識できないファイルです" << "";
        QTest::newRow("1") << 1 << "LZH書庫" << "[LZH書庫] 解凍できます";
        QTest::newRow("12") << 12 << "MS-COMPRESS" << "[MS-Compress] 解凍できます";
        // An unknown code must lead to an id outside 101 to 349, since the ids inside all have
        // some text. A known code may still lack a caption, as 20 does.
        QTest::newRow("13") << 13 << "" << "";
        QTest::newRow("20") << 20 << "FCD [仮想CDファイル]" << "";
        QTest::newRow("21") << 21 << "UPX [圧縮実行ファイル]" << "";
        QTest::newRow("25") << 25 << "FCD [圧縮済仮想CDファイル:RAW-mode]" << "";
        // Code 50 leads to the texts of ids 341 and 311, and code 58 to those of 349 and 319, so
        // both blocks run in step with the code.
        QTest::newRow("50") << 50 << "Jydivide Type-1" << "[Jydivide Type-1] 結合できます";
        QTest::newRow("58") << 58 << "ノーマル分割(*.1)" << "[ノーマル分割 (*.1)] 結合できます";
        QTest::newRow("200") << 200 << "アクセスが禁止されているファイルです" << "";
        QTest::newRow("201") << 201 << "サイズ 0 のファイルです" << "";
        QTest::newRow("-1") << -1 << "" << "";
    }

    void idRules()
    {
        QFETCH(int, code);
        QFETCH(QString, typeName);
        QFETCH(QString, popup);
        QCOMPARE(LoadResString(TypeNameStringId(code)), typeName);
        QCOMPARE(LoadResString(PopupCaptionStringId(code)), popup);
    }
};

QTEST_GUILESS_MAIN(TestStringTable)
#include "tst_stringtable.moc"
