#include "engine/windows/frmProgbar.h"

#include "engine/commands/CallBackProcMdl.h"
#include "platform/WindowHandle.h"
#include "engine/operations/MainMdl.h"
#include "engine/commands/ProgbarMdl.h"
#include "services/IniAccess.h"

#include <QCloseEvent>
#include <QFont>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

namespace {

QPointer<frmProgbar> g_instance;

constexpr int kTwipsPerPixel = 15;
int px(int twips) { return twips / kTwipsPerPixel; }

struct LabelPlace {
    const char* text;
    int left;
    int top;
};

// Row captions are seven full-width characters wide (padded with U+3000) so the values line up.
constexpr LabelPlace kLabels[10] = {
    {"書庫ファイル：", 150, 75},  {"書庫パス　　：", 150, 325}, {"格納ファイル：", 150, 575},
    {"解凍先　　　：", 150, 825}, {"状況　　　　：", 150, 1075}, {"", 1500, 75},
    {"", 1500, 330},            {"", 1500, 570},             {"", 1500, 825},
    {"", 1500, 1080},
};

}

frmProgbar* frmProgbar::Instance()
{
    if (!g_instance)
        g_instance = new frmProgbar();
    return g_instance;
}

frmProgbar* frmProgbar::Loaded() { return g_instance; }

void frmProgbar::Unload()
{
    if (frmProgbar* w = g_instance) {
        g_instance = nullptr;
        w->Form_Unload();
        w->hide();
        w->deleteLater();
    }
}

frmProgbar::frmProgbar() : QWidget(nullptr, Qt::Dialog)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QStringLiteral("処理状況"));
    setFixedSize(px(5565), px(2070));
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPixelSize(12);
    for (int i = 0; i < 10; ++i) {
        auto* label = new QLabel(QString::fromUtf8(kLabels[i].text), this);
        label->setFont(font);
        label->setTextFormat(Qt::PlainText);
        const int left = px(kLabels[i].left);
        label->setGeometry(left, px(kLabels[i].top), (i < 5 ? px(1500) : width()) - left - 4, px(240));
        Lb[i] = label;
    }
    Picture1 = new QWidget(this);
    Picture1->setGeometry(px(150), px(1350), px(5265), px(240));
    Command1 = new QPushButton(QStringLiteral("中断(&C)"), this);
    Command1->setGeometry(px(2025), px(1650), px(1440), px(390));
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    Form_Load();
}

frmProgbar::~frmProgbar()
{
    if (g_instance == this)
        g_instance = nullptr;
    Form_Unload();
}

void frmProgbar::Form_Load()
{
    hWnd_ = platform::RegisterWindow(this);
    ProgbarMdl::hProgressBar = ProgbarMdl::CreateProgressBar(Picture1, Picture1->width(), Picture1->height());
}

void frmProgbar::Form_Unload()
{
    if (ProgbarMdl::hProgressBar && ProgbarMdl::hProgressBar->parent() == Picture1)
        ProgbarMdl::DestroyProgressBar(ProgbarMdl::hProgressBar);
    if (hWnd_) {
        platform::UnregisterWindow(hWnd_);
        hWnd_ = 0;
    }
}

int frmProgbar::Command1_Click()
{
    const QString text = QStringLiteral("中断ボタンが押されました。次の処理を決めてください。\r\n\r\n")
        + QStringLiteral("はい　　　：\t全ての処理を中断して終えます。\r\n")
        + QStringLiteral("いいえ　　：\t現在のファイルの処理を中断して次のファイルに移ります。\r\n")
        + QStringLiteral("キャンセル：\t中断しません");
    const int answer = FuncMdl::ShowMessage(text, 51, QStringLiteral("Brosskandelar"));
    if (answer == 6) {
        CallBackProcMdl::SetAbortFlag(-1);
        MainMdl::SetCancelFlag(-1);
        CallBackProcMdl::SetAceAbortFlag(-1);
        Command1->setEnabled(false);
        Unload();
    } else if (answer == 7) {
        CallBackProcMdl::SetAbortFlag(-1);
    }
    return answer;
}

void frmProgbar::closeEvent(QCloseEvent* event)
{
    // The close box unloads like the program's own close: the next label update loads a fresh window.
    event->accept();
    if (g_instance == this)
        Unload();
}
