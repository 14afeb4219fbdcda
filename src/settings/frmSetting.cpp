#include "settings/frmSetting.h"

#include <QAbstractItemModel>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QGroupBox* MakeFrame(const QString& caption, QWidget* parent)
{
    auto* frame = new QGroupBox(caption, parent);
    new QVBoxLayout(frame);
    return frame;
}

void Add(QWidget* frame, QWidget* control) { frame->layout()->addWidget(control); }

QWidget* Row(QWidget* parent, std::initializer_list<QWidget*> controls)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* c : controls) {
        c->setParent(row);
        layout->addWidget(c);
    }
    return row;
}

// The local files of a drop, in order; items that are not local files are left out.
QStringList DroppedFiles(const QMimeData* data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    return files;
}

// Only characters typed as text reach the key filters. Backspace is one of them, as the filters let it through.
// A pick list takes no text, so Space keeps opening it.
bool IsTypedCharacter(const QKeyEvent& key, bool pickList)
{
    const QString text = key.text();
    if (text.isEmpty() || key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const QChar c = text.at(0);
    if (c == u'\b')
        return true;
    return c.isPrint() && !(pickList && c == u' ');
}

}  // namespace

frmSetting::frmSetting(QWidget* owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Brosskandelar 設定"));
    BuildControls();
    MakeOptionGroups();
    ConnectEvents();
    Form_Load();
    SizeForLargestTab();
}

// Each panel asks for the room of the largest, so that showing another tab never makes the dialog grow.
void frmSetting::SizeForLargestTab()
{
    const int panels[] = {0, 10, 3, 14, 16, 23};
    QSize largest;
    for (int panel : panels)
        largest = largest.expandedTo(fram[size_t(panel)]->sizeHint());
    for (int panel : panels)
        fram[size_t(panel)]->setMinimumSize(largest);
}

void frmSetting::ShowModal(QWidget* owner)
{
    frmSetting dialog(owner);
    dialog.exec();
}

QCheckBox* frmSetting::MakeCheck(int index, const QString& caption, QWidget* parent)
{
    ch[size_t(index)] = new QCheckBox(caption, parent);
    Add(parent, ch[size_t(index)]);
    return ch[size_t(index)];
}

QRadioButton* frmSetting::MakeOption(int index, const QString& caption, QWidget* parent)
{
    Op[size_t(index)] = new QRadioButton(caption, parent);
    Add(parent, Op[size_t(index)]);
    return Op[size_t(index)];
}

void frmSetting::BuildControls()
{
    auto* top = new QVBoxLayout(this);
    TabSet = new QTabBar(this);
    TabSet->setDrawBase(true);
    top->addWidget(TabSet);
    auto* panels = new QGridLayout;
    top->addLayout(panels, 1);

    const struct {
        int index;
        const char16_t* caption;
    } panelCaptions[] = {{0, u"全般設定"},  {10, u"設定その２"},           {3, u"リスト出力の設定"},
                         {14, u"正当性検査設定"}, {16, u"解凍復元結合設定その１"}, {23, u"解凍復元結合設定その２"}};
    for (const auto& p : panelCaptions) {
        fram[size_t(p.index)] = new QGroupBox(QString::fromUtf16(p.caption), this);
        panels->addWidget(fram[size_t(p.index)], 0, 0);   // all panels share one place
    }

    Combo1 = new QComboBox;
    for (int i = 0; i < 6; ++i)
        txt[size_t(i)] = new QLineEdit;
    for (int i = 0; i < 2; ++i)
        Lst[size_t(i)] = new QListWidget;
    for (int i = 0; i < 6; ++i)
        Lb[size_t(i)] = new QLabel;
    // Made without a parent so that each control joins the keyboard order where it is placed.
    Cmd[0] = new QPushButton(QStringLiteral("OK"));
    Cmd[1] = new QPushButton(QStringLiteral("Cancel"));
    for (int i : {2, 6})
        Cmd[size_t(i)] = new QPushButton(QStringLiteral("追加"));
    for (int i : {3, 7})
        Cmd[size_t(i)] = new QPushButton(QStringLiteral("削除"));
    for (int i : {4, 5, 8, 9})
        Cmd[size_t(i)] = new QPushButton(QStringLiteral("選択"));

    BuildGeneralTab();
    BuildSecondTab();
    BuildListTab();
    BuildExamTab();
    BuildArchiveTabs();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Cmd[0]);
    buttons->addWidget(Cmd[1]);
    top->addLayout(buttons);
    Cmd[0]->setDefault(true);
    TabSet->setFocus();

    // The states the form starts in and loading relies on.
    for (int i : {18, 20, 29, 35, 40, 43, 49}) {
        ch[size_t(i)]->setTristate(true);
        ch[size_t(i)]->setCheckState(Qt::PartiallyChecked);
        ch[size_t(i)]->setEnabled(false);
    }
    ch[1]->setEnabled(false);
    ch[13]->setEnabled(false);
    Op[19]->setEnabled(false);
    for (QWidget* w : {static_cast<QWidget*>(Op[0]), static_cast<QWidget*>(Op[1]), static_cast<QWidget*>(Cmd[4]),
                       static_cast<QWidget*>(txt[1]), static_cast<QWidget*>(Cmd[5]), static_cast<QWidget*>(Combo1),
                       static_cast<QWidget*>(txt[2]), static_cast<QWidget*>(txt[3]), static_cast<QWidget*>(txt[5])})
        w->setEnabled(false);

    // Drops: the two lists and the logo box take files; no other text box takes anything dropped.
    for (QListWidget* list : Lst) {
        list->viewport()->setAcceptDrops(true);
        list->viewport()->installEventFilter(this);
    }
    for (QLineEdit* box : txt) {
        box->setAcceptDrops(box == txt[0]);
        box->installEventFilter(this);
    }
    Combo1->installEventFilter(this);
}

void frmSetting::BuildGeneralTab()
{
    QGroupBox* panel = fram[0];
    auto* grid = new QGridLayout(panel);
    auto* left = new QWidget(panel);
    new QVBoxLayout(left);
    left->layout()->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(left, 0, 0, 2, 1);

    MakeCheck(0, QStringLiteral("起動時、最大化する。"), left);
    MakeCheck(1, QStringLiteral("起動時、テンポラリフォルダ内を全削除"), left);
    MakeCheck(2, QStringLiteral("起動ロゴを指定する"), left);
    MakeOption(0, QStringLiteral("起動ロゴは、表示しない"), left);
    Op[1] = new QRadioButton;
    Add(left, Row(left, {Op[1], txt[0], Cmd[4]}));
    MakeCheck(3, QStringLiteral("リストビューの選択時、横一列選択表示する"), left);
    MakeCheck(4, QStringLiteral("リストビューにグリッド線を表示する"), left);
    MakeCheck(5, QStringLiteral("処理後、エクスプローラーで開く"), left);
    MakeCheck(6, QStringLiteral("処理後、フォルダを開く"), left);
    MakeCheck(7, QStringLiteral("処理後、ごみ箱に送らないで即削除"), left);
    MakeCheck(8, QStringLiteral("リストビューの背景を指定する"), left);
    Add(left, Row(left, {txt[1], Cmd[5]}));
    ch[9] = new QCheckBox(QStringLiteral("SFXを識別する際の識別バッファサイズ"));
    Lb[0]->setText(QStringLiteral("KBで識別"));
    Add(left, Row(left, {ch[9], Combo1, Lb[0]}));
    MakeCheck(10, QStringLiteral("識別時、ファイル数を取得しない"), left);
    MakeCheck(11, QStringLiteral("書庫内のアイテム情報を取得しない"), left);
    MakeCheck(12, QStringLiteral("起動時、解凍先のパスの有無を確認する"), left);
    static_cast<QVBoxLayout*>(left->layout())->addStretch(1);

    fram[1] = MakeFrame(QStringLiteral("解凍先パスの設定"), panel);
    Add(fram[1], Lst[0]);
    Add(fram[1], Row(fram[1], {Cmd[2], Cmd[3]}));
    grid->addWidget(fram[1], 0, 1);
    fram[2] = MakeFrame(QStringLiteral("外部ビューア設定"), panel);
    Add(fram[2], Lst[1]);
    Add(fram[2], Row(fram[2], {Cmd[6], Cmd[7]}));
    grid->addWidget(fram[2], 1, 1);
}

void frmSetting::BuildSecondTab()
{
    QGroupBox* panel = fram[10];
    new QVBoxLayout(panel);
    Lb[3]->setWordWrap(true);
    Add(panel, Lb[3]);
    Add(panel, txt[4]);
    fram[11] = MakeFrame(QStringLiteral("アイコンにドロップした場合の動作(送る、関連付けでの動作も含む)"), panel);
    Add(panel, fram[11]);
    auto* groups = new QWidget(fram[11]);
    auto* row = new QHBoxLayout(groups);
    row->setContentsMargins(0, 0, 0, 0);
    Add(fram[11], groups);
    fram[13] = MakeFrame(QStringLiteral("動作設定"), groups);
    row->addWidget(fram[13]);
    MakeOption(28, QStringLiteral("何もしない"), fram[13]);
    MakeOption(27, QStringLiteral("ファイルの解凍結合復元"), fram[13]);
    MakeOption(26, QStringLiteral("書庫の正当性検査"), fram[13]);
    MakeOption(25, QStringLiteral("書庫内のファイルリストの出力"), fram[13]);
    fram[12] = MakeFrame(QStringLiteral("出力先"), groups);
    row->addWidget(fram[12]);
    MakeOption(24, QStringLiteral("デスクトップ"), fram[12]);
    MakeOption(23, QStringLiteral("マイドキュメント"), fram[12]);
    MakeOption(22, QStringLiteral("動作の度に指定する"), fram[12]);
    MakeOption(21, QStringLiteral("ファイルと同じ場所"), fram[12]);
    MakeOption(20, QStringLiteral("デフォルトの出力先"), fram[12]);
    Add(fram[12], Row(fram[12], {txt[3], Cmd[9]}));
    MakeCheck(16, QStringLiteral("処理後、フォルダを開く"), fram[11]);
    MakeCheck(15, QStringLiteral("リムーバブルメディアが出力先の場合確認"), fram[11]);
    static_cast<QVBoxLayout*>(panel->layout())->addStretch(1);
}

void frmSetting::BuildListTab()
{
    QGroupBox* panel = fram[3];
    auto* grid = new QGridLayout(panel);
    fram[9] = MakeFrame(QStringLiteral("基本設定"), panel);
    MakeOption(19, QStringLiteral("リスト出力は自前で出力する (推奨)"), fram[9]);
    MakeOption(18, QStringLiteral("リスト出力はDLLに任せる。"), fram[9]);
    grid->addWidget(fram[9], 0, 0);
    fram[8] = MakeFrame(QStringLiteral("改行コード指定"), panel);
    MakeOption(2, QStringLiteral("CR+LF で出力する (推奨)"), fram[8]);
    MakeOption(3, QStringLiteral("LF で出力する"), fram[8]);
    MakeOption(4, QStringLiteral("CR で出力する"), fram[8]);
    grid->addWidget(fram[8], 1, 0);
    auto* boxes = new QWidget(panel);
    new QVBoxLayout(boxes);
    MakeCheck(13, QStringLiteral("リスト出力終了後、ファイルを開く"), boxes);
    MakeCheck(14, QStringLiteral("上書き確認を行う"), boxes);
    grid->addWidget(boxes, 2, 0);
    fram[7] = MakeFrame(QStringLiteral("出力バッファの指定"), panel);
    MakeOption(5, QStringLiteral("64KB まで作成する。"), fram[7]);
    Op[6] = new QRadioButton(QStringLiteral("ユーザー設定"));
    Lb[1]->setText(QStringLiteral("KB まで作成する"));
    Add(fram[7], Row(fram[7], {Op[6], txt[2], Lb[1]}));
    Lb[2]->setText(QStringLiteral("※バッファの大きさによって作られるファイルの大きさが決まってきます。ただし、大きくするとそれだけ"
                                  "処理時間がかかるので注意が必要です。"));
    Lb[2]->setWordWrap(true);
    Add(fram[7], Lb[2]);
    grid->addWidget(fram[7], 3, 0);
    fram[4] = MakeFrame(QStringLiteral("UnLha32.DLL のリスト出力設定"), panel);
    MakeOption(7, QStringLiteral("標準出力"), fram[4]);
    MakeOption(8, QStringLiteral("冗長な一覧を出力"), fram[4]);
    grid->addWidget(fram[4], 0, 1);
    fram[5] = MakeFrame(QStringLiteral("UnArj32j.DLL のリスト出力設定"), panel);
    MakeOption(9, QStringLiteral("標準出力"), fram[5]);
    MakeOption(10, QStringLiteral("冗長な一覧を出力"), fram[5]);
    MakeOption(11, QStringLiteral("ARJ.EXE の一覧出力を行う"), fram[5]);
    MakeOption(12, QStringLiteral("さらに冗長な一覧を出力"), fram[5]);
    grid->addWidget(fram[5], 1, 1);
    fram[6] = MakeFrame(QStringLiteral("UnZip32.DLL のリスト出力設定"), panel);
    MakeOption(15, QStringLiteral("UnZip標準の出力形式で出力"), fram[6]);
    MakeOption(16, QStringLiteral("LHA風の出力形式で出力"), fram[6]);
    MakeOption(17, QStringLiteral("UnZip標準の出力形式で厳密に出力"), fram[6]);
    static_cast<QVBoxLayout*>(fram[6]->layout())->addStretch(1);
    grid->addWidget(fram[6], 2, 1, 2, 1);
}

void frmSetting::BuildExamTab()
{
    QGroupBox* panel = fram[14];
    new QVBoxLayout(panel);
    fram[15] = MakeFrame(QStringLiteral("正当性検査後の動作設定"), panel);
    Add(panel, fram[15]);
    MakeOption(31, QStringLiteral("全ての結果を表示"), fram[15]);
    MakeOption(30, QStringLiteral("エラーが出たファイルのみ表示"), fram[15]);
    MakeOption(29, QStringLiteral("ファイルに出力する"), fram[15]);
    Add(fram[15], Row(fram[15], {txt[5], Cmd[8]}));
    txt[5]->setToolTip(QStringLiteral("空欄のときは、プログラムのフォルダに出力します。"
                                      "そこに書き込めないとき (インストールした場合) は、ドキュメントフォルダに出力します。"));
    static_cast<QVBoxLayout*>(panel->layout())->addStretch(1);
}

void frmSetting::BuildArchiveTabs()
{
    struct Box {
        int index;
        const char16_t* caption;
    };
    struct Frame {
        int panel;
        int index;
        const char16_t* caption;
        std::initializer_list<Box> boxes;
    };
    const Frame frames[] = {
        {16, 17, u"ARJ書庫の解凍設定",
         {{19, u"すでにあるファイルのみ展開"}, {20, u"展開状況ダイアログ表示の抑止"}, {21, u"存在しないファイルのみ展開"},
          {22, u"すべての質問に yes と仮定"}, {23, u"不良ファイルを無視して処理を継続"}, {24, u"エラーメッセージ表示の抑止"}}},
        {16, 18, u"YZ1書庫の解凍設定", {{17, u"すべての質問に yes と仮定"}, {18, u"サイレントモード"}}},
        {16, 19, u"ZIP書庫の解凍設定",
         {{28, u"フォルダを無視して解凍"}, {27, u"ファイルが存在した場合上書きしない"}, {26, u"ファイルが存在しても無視して上書き"},
          {25, u"出来るだけ余計な情報は表示しない"}, {29, u"解凍状況の表示ダイアログを出さない"}}},
        {16, 20, u"GCA書庫の解凍設定", {{31, u"すべての質問に yes と仮定"}, {30, u"進捗ダイアログを表示しない"}}},
        {16, 21, u"CAB書庫の解凍設定",
         {{34, u"フォルダを無視して解凍"}, {33, u"新しいファイルのみ解凍"}, {32, u"無条件に上書き解凍"}, {35, u"サイレントモード"}}},
        {16, 22, u"BZA GZA書庫の解凍設定",
         {{41, u"全属性を解凍の対象としない"}, {39, u"フォルダを無視して解凍"}, {38, u"新しいファイルのみ解凍"},
          {37, u"無条件に上書きで解凍"}, {36, u"サブフォルダも検索"}, {40, u"サイレントモード"}}},
        {23, 26, u"LZH書庫の解凍設定",
         {{51, u"属性の復元を行わない"}, {50, u"全ての質問に yes と仮定"}, {49, u"展開状況ダイアログ表示の抑止"},
          {48, u"最新か存在しないファイルのみ展開"}, {47, u"破損ヘッダを無視して展開"}, {46, u"エラーメッセージ表示の抑止"},
          {45, u"書き込み不可属性を無視"}}},
        {23, 25, u"分割ファイルの結合設定", {{44, u"結合中かどうかの通知を行わない"}, {43, u"強制的に結合する"}}},
        {23, 24, u"ACE,RAR書庫の解凍設定", {{42, u"解凍中かどうかの通知を行わない"}}},
    };
    const QString help = QStringLiteral("説明\n\nここにあるオプションの設定方法によっては\n解凍できないファイルも出てきます。\n"
                                        "オプションの意味などはヘルプをご覧ください。\n通常の解凍はここで設定しなくてもできるので\n"
                                        "もし分からない場合は、設定しないほうが無難です");
    for (int panel : {16, 23}) {
        auto* grid = new QGridLayout(fram[size_t(panel)]);
        QLabel* label = Lb[panel == 16 ? 4 : 5];
        label->setParent(fram[size_t(panel)]);
        label->setText(help);
        label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        grid->addWidget(label, 0, 0, 1, 3);
    }
    int placed[2] = {0, 0};
    for (const Frame& f : frames) {
        QGroupBox* frame = MakeFrame(QString::fromUtf16(f.caption), fram[size_t(f.panel)]);
        fram[size_t(f.index)] = frame;
        for (const Box& b : f.boxes)
            MakeCheck(b.index, QString::fromUtf16(b.caption), frame);
        static_cast<QVBoxLayout*>(frame->layout())->addStretch(1);
        int& n = placed[f.panel == 16 ? 0 : 1];
        static_cast<QGridLayout*>(fram[size_t(f.panel)]->layout())->addWidget(frame, 1 + n / 3, n % 3);
        ++n;
    }
}

void frmSetting::ConnectEvents()
{
    connect(TabSet, &QTabBar::currentChanged, this, [this] { TabSet_Click(); });
    for (int i = 0; i < int(ch.size()); ++i)
        connect(ch[size_t(i)], &QCheckBox::stateChanged, this, [this, i] { ch_Click(i); });
    for (int i = 0; i < int(Op.size()); ++i)
        if (Op[size_t(i)])
            connect(Op[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
                if (on)
                    Op_Click(i);
            });
    for (int i = 0; i < int(Cmd.size()); ++i)
        connect(Cmd[size_t(i)], &QPushButton::clicked, this, [this, i] { Cmd_Click(i); });
    for (int i = 0; i < int(Lst.size()); ++i)
        connect(Lst[size_t(i)], &QListWidget::itemClicked, this, [this, i] { Lst_Click(i); });
    // The tooltip names the current destination however it became current: keys, removal, loading.
    connect(Lst[0], &QListWidget::currentItemChanged, this, [this] { Lst_Click(0); });
    connect(Lst[0]->model(), &QAbstractItemModel::rowsRemoved, this, [this] { Lst_Click(0); });
}

bool frmSetting::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!IsTypedCharacter(*key, watched == Combo1))
            return QDialog::eventFilter(watched, event);   // Tab, Return, Escape, Delete, Ctrl keys keep their use
        int keyAscii = key->text().at(0).unicode();
        if (watched == Combo1) {
            Combo1_KeyPress(keyAscii);
        } else {
            for (int i = 0; i < int(txt.size()); ++i)
                if (watched == txt[size_t(i)])
                    txt_KeyPress(i, keyAscii);
        }
        return keyAscii == 0;
    }
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QDialog::eventFilter(watched, event);

    int list = -1;
    for (int i = 0; i < int(Lst.size()); ++i)
        if (watched == Lst[size_t(i)]->viewport())
            list = i;
    const bool logoBox = watched == txt[0];
    if (list < 0 && !logoBox)
        return QDialog::eventFilter(watched, event);
    auto* drop = static_cast<QDropEvent*>(event);
    if (!drop->mimeData()->hasUrls()) {
        event->ignore();
        return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop) {
        const QStringList files = DroppedFiles(drop->mimeData());
        if (list >= 0)
            Lst_OLEDragDrop(list, files);
        else
            txt_OLEDragDrop(0, files);
    }
    return true;
}
