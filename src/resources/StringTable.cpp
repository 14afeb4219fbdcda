#include "resources/StringTable.h"

namespace Resources {
namespace {

struct Entry {
    int32_t id;
    const char* text;
};

// Only the ids that carry a text of their own; every other id of 101..349 is "なし".
// The credits name the project, whose libraries these are, and the Debian library each one reads with.
constexpr Entry kEntries[] = {
    {101, "未対応または認識できないファイルです"},
    {102, "LZH書庫"},
    {103, "ZIP書庫"},
    {104, "CAB書庫"},
    {105, "RAR書庫"},
    {106, "BZA,GZA書庫"},
    {107, "YZ1書庫"},
    {108, "ACE書庫"},
    {109, "ARJ書庫"},
    {110, "ISH書庫"},
    {111, "GCA書庫"},
    {112, "TAR書庫"},
    {113, "MS-COMPRESS"},
    {131, "FCD [仮想CDファイル]"},
    {132, "UPX [圧縮実行ファイル]"},
    {133, "FCD [仮想DVDファイル]"},
    {134, "FCD [圧縮済仮想CDファイル]"},
    {135, "FCD [仮想CDファイル:RAW-mode]"},
    {136, "FCD [圧縮済仮想CDファイル:RAW-mode]"},
    {141, "ノーマル分割形式"},
    {142, "Jydivide Type1"},
    {143, "Jydivide Type2"},
    {144, "Jydivide Type3"},
    {145, "分割くん v2.00"},
    {146, "Riz 分割"},
    {161, "アクセスが禁止されているファイルです"},
    {162, "サイズ 0 のファイルです"},
    {181, "アプリケーションの終了"},
    {182, "エクスプローラーを開く"},
    {183, "中断"},
    {184, "傍線"},
    {185, "ファイルを解凍,復元,結合"},
    {186, "書庫内ファイルリスト出力"},
    {187, "書庫の正当性検査"},
    {188, "傍線"},
    {189, "単解凍実行"},
    {190, "試験実行"},
    {191, "名前の変更"},
    {192, "指定書庫内ファイルの削除"},
    {193, "傍線"},
    {194, "ウィンドウズディレクトリに移動"},
    {195, "システムディレクトリに移動"},
    {196, "一時ディレクトリに移動"},
    {197, "マイドキュメントに移動"},
    {198, "デスクトップに移動"},
    {199, "Program Files に移動"},
    {200, "解凍先に移動"},
    {201, "傍線"},
    {202, "全てのファイルを表示"},
    {203, "対応書庫のみ表示"},
    {204, "ユーザー定義"},
    {205, "傍線"},
    {206, "ヘルプ"},
    {207, "バージョン情報"},
    {221, "[不明のファイル] 実行できません"},
    {222, "[LZH書庫] 解凍できます"},
    {223, "[ZIP書庫] 解凍できます"},
    {224, "[CAB書庫] 解凍できます"},
    {225, "[RAR書庫] 解凍できます"},
    {226, "[BZA,GZA書庫] 解凍できます"},
    {227, "[YZ1書庫] 解凍できます"},
    {228, "[ACE書庫] 解凍できます"},
    {229, "[ARJ書庫] 解凍できます"},
    {230, "[ISH書庫] 解凍できます"},
    {231, "[GCA書庫] 解凍できます"},
    {232, "[TAR書庫] 解凍できます"},
    {233, "[MS-Compress] 解凍できます"},
    {234, "[仮想CDファイル] 実行できません"},
    {251, "LZH書庫解凍"},
    {252, "ZIP書庫解凍"},
    {253, "CAB書庫解凍"},
    {254, "RAR書庫解凍"},
    {255, "BGA書庫解凍"},
    {256, "YZ1書庫解凍"},
    {257, "ACE書庫解凍"},
    {258, "ARJ書庫解凍"},
    {259, "ISH書庫解凍"},
    {260, "GCA書庫解凍"},
    {261, "TAR書庫解凍"},
    {262, "MS-COMPRESS"},
    {271, "(C) Brosskandelar / liblhasa"},
    {272, "(C) Brosskandelar / libarchive"},
    {273, "(C) Brosskandelar / libmspack"},
    {274, "(C) Brosskandelar / libarchive"},
    {275, "(C) Brosskandelar"},
    {276, "(C) Brosskandelar"},
    {277, "(C) Brosskandelar"},
    {278, "(C) Brosskandelar"},
    {279, "(C) Brosskandelar"},
    {280, "(C) Brosskandelar"},
    {281, "(C) Brosskandelar / libarchive"},
    {282, "(C) Brosskandelar / libmspack"},
    {291, "Unlha32.DLL "},
    {292, "UnZip32.DLL "},
    {293, "Cab32.DLL   "},
    {294, "UnRar.DLL   "},
    {295, "BGA32.DLL   "},
    {296, "YZ1.DLL     "},
    {297, "UnAce.DLL   "},
    {298, "UnArj32j.DLL"},
    {299, "ISH32.DLL   "},
    {300, "UnGCA32.DLL "},
    {301, "Tar32.DLL   "},
    {302, "LZ32.DLL    "},
    {311, "[Jydivide Type-1] 結合できます"},
    {312, "[Jydivide Type-2] 結合できます"},
    {313, "[Jydivide Type-3] 結合できます"},
    {314, "[Riz 分割] 結合できます"},
    {315, "[分割くん v2.00] 結合できます"},
    {316, "[ノーマル分割 (*.000)] 結合できます"},
    {317, "[ノーマル分割 (*.001)] 結合できます"},
    {318, "[ノーマル分割 (*.0)] 結合できます"},
    {319, "[ノーマル分割 (*.1)] 結合できます"},
    {341, "Jydivide Type-1"},
    {342, "Jydivide Type-2"},
    {343, "Jydivide Type-3"},
    {344, "Riz 分割"},
    {345, "分割くん"},
    {346, "ノーマル分割(*.000)"},
    {347, "ノーマル分割(*.001)"},
    {348, "ノーマル分割(*.0)"},
    {349, "ノーマル分割(*.1)"},
};

}  // namespace

QString LoadResString(int32_t id)
{
    if (id < 101 || id > 349) return QString();
    for (const Entry& entry : kEntries)
        if (entry.id == id) return QString::fromUtf8(entry.text);
    return QStringLiteral("なし");
}

int32_t TypeNameStringId(int32_t typeCode)
{
    if (typeCode >= 0 && typeCode <= 12) return 101 + typeCode;
    if (typeCode >= 20 && typeCode <= 25) return 111 + typeCode;
    if (typeCode >= 50 && typeCode <= 58) return 291 + typeCode;
    if (typeCode == 200 || typeCode == 201) return typeCode - 39;
    return 0;
}

int32_t PopupCaptionStringId(int32_t typeCode)
{
    if (typeCode >= 1 && typeCode <= 12) return 221 + typeCode;
    if (typeCode >= 50 && typeCode <= 58) return 261 + typeCode;
    return 0;
}

}
