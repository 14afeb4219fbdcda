#include "settings/frmVersion.h"

#include "platform/ArchiverLoader.h"
#include "platform/Launcher.h"
#include "platform/WindowHandle.h"
#include "resources/StringTable.h"
#include "services/IniAccess.h"
#include "services/PathText.h"
#include "services/ShellFacades.h"
#include "services/SysInfoFacades.h"

#include <ArchiverCommon.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>

#include <exception>

// Link targets, set when the program is configured (src/CMakeLists.txt).
#ifndef BRSK_HOMEPAGE_URL
#define BRSK_HOMEPAGE_URL ""
#endif
#ifndef BRSK_MAIL_ADDRESS
#define BRSK_MAIL_ADDRESS ""
#endif
#ifndef BRSK_ARCHIVER_PROJECT_URL
#define BRSK_ARCHIVER_PROJECT_URL ""
#endif
#ifndef BRSK_INSTALLED_README
#define BRSK_INSTALLED_README "/usr/local/share/doc/Brosskandelar/README.md"
#endif

namespace {

const QString kTitle = QStringLiteral("Brosskandelar");

struct VersionSource {
    const char* library;      // logical name; nullptr for a fixed text
    const char* entryPoint;
    const char* fixedText;
};

// Library number i (the type code of its format) at index i - 1.
const VersionSource kVersionSources[12] = {
    {"Unlha32.dll", "UnlhaGetVersion", nullptr}, {"UnZip32.dll", "UnZipGetVersion", nullptr},
    {"Cab32.dll", "CabGetVersion", nullptr},     {nullptr, nullptr, "v2.00"},
    {"Bga32.dll", "BgaGetVersion", nullptr},     {"Yz1.dll", "Yz1GetVersion", nullptr},
    {nullptr, nullptr, "v1.20"},                 {"UnArj32j.dll", "UnarjGetVersion", nullptr},
    {"Ish32.dll", "IshGetVersion", nullptr},     {"UnGCA32.dll", "UnGCAGetVersion", nullptr},
    {"Tar32.dll", "TarGetVersion", nullptr},     {nullptr, nullptr, "v4.00"},
};

// A file address is opened as the file it names; the launcher takes paths and web or mail addresses.
QString OpenableTarget(const QString& target)
{
    const QUrl url(target);
    return url.isLocalFile() ? url.toLocalFile() : target;
}

// The program's README: the copy the build puts beside the program, else the installed one.
QString ProgramReadme()
{
    const QString beside = FuncMdl::GetAppPath() + QStringLiteral("README.md");
    return QFileInfo::exists(beside) ? beside : QStringLiteral(BRSK_INSTALLED_README);
}

QString ConfiguredOrReadme(const QString& configured)
{
    return configured.isEmpty() ? ProgramReadme() : configured;
}

}  // namespace

QString frmVersion::HomePageTarget() { return ConfiguredOrReadme(QStringLiteral(BRSK_HOMEPAGE_URL)); }
QString frmVersion::MailAddress() { return QStringLiteral(BRSK_MAIL_ADDRESS); }
QString frmVersion::ArchiverProjectTarget() { return ConfiguredOrReadme(QStringLiteral(BRSK_ARCHIVER_PROJECT_URL)); }

frmVersion::frmVersion(QWidget* owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("バージョン情報"));
    List1 = new QListWidget(this);
    List1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Label2 = new QLabel(this);
    Label1 = new QLabel(QStringLiteral("ホームページはこちら"), this);
    Label3 = new QLabel(QStringLiteral("メールはこちら"), this);
    for (QLabel* link : {Label1, Label3}) {
        QPalette palette = link->palette();
        palette.setColor(QPalette::WindowText, Qt::blue);
        link->setPalette(palette);
        link->setAutoFillBackground(true);
        link->setCursor(Qt::PointingHandCursor);
    }
    Command2 = new QPushButton(QStringLiteral("情報コピー(&C)"), this);
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(List1, 0, 0, 1, 4);
    grid->addWidget(Label2, 1, 0, 2, 1);
    grid->addWidget(Label1, 1, 1);
    grid->addWidget(Label3, 2, 1);
    grid->addWidget(Command2, 1, 2, 2, 1);
    grid->addWidget(Command1, 1, 3, 2, 1);
    grid->setColumnStretch(0, 1);
    resize(760, 420);   // all seventeen lines in view

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { List1_DblClick(); });
    setMouseTracking(true);
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2), static_cast<QWidget*>(Label3),
                       static_cast<QWidget*>(List1->viewport()), static_cast<QWidget*>(Command1),
                       static_cast<QWidget*>(Command2)}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
    Form_Load();
}

void frmVersion::ShowModal(QWidget* owner)
{
    frmVersion window(owner);
    window.exec();
}

QString frmVersion::GetDllVersion(int i)
{
    if (i < 1 || i > 12)
        return QString();
    const VersionSource& source = kVersionSources[i - 1];
    if (source.fixedText)
        return QString::fromLatin1(source.fixedText);
    const platform::ArchiverLibrary library(QString::fromLatin1(source.library));
    const auto getVersion = library.resolve<ArcGetVersionFn>(source.entryPoint);
    if (!getVersion)
        return QStringLiteral("未導入");
    const unsigned version = getVersion();
    return QStringLiteral("v%1.%2").arg(version / 100).arg(version % 100, 2, 10, QChar(u'0'));
}

void frmVersion::Form_Load()
{
    try {
        Label2->setText(QStringLiteral("作者のHPはこちら→\n感想やバグの情報など\nいつでもお待ちしています。"));
        List1->addItem(QStringLiteral("◆アーカイバDLL関連情報◆"));
        for (int i = 1; i <= 12; ++i) {
            const QString name = Resources::LoadResString(Resources::DllFileNameStrings - 1 + i).leftJustified(12).toUpper();
            List1->addItem(Resources::LoadResString(Resources::DllPurposeStrings - 1 + i) + u' ' + name + u'\t'
                           + GetDllVersion(i) + u'\t' + Resources::LoadResString(Resources::DllCreditStrings - 1 + i));
        }
        List1->addItem(QStringLiteral("◆その他情報◆"));
        List1->addItem(QStringLiteral("OS: ") + ClassMdl::GetWindowsVersionText());
        List1->addItem(QStringLiteral("IE: ") + ClassMdl::GetIEVersionText());
        const QString program = FuncMdl::GetAppPath() + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        List1->addItem(QStringLiteral("LastUpDate: ") + FuncMdl::GetFileDateText(program));
        QString text;
        for (int i = 0; i < List1->count(); ++i)
            text += List1->item(i)->text() + QStringLiteral("\r\n");
        SetVersionText(text);
    } catch (const std::exception& e) {
        FuncMdl::ShowMessage(QStringLiteral("エラー発生(Form_Load)\n\n") + QString::fromUtf8(e.what()), 16, kTitle);
    }
}

void frmVersion::Command1_Click() { accept(); }

void frmVersion::Command2_Click()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(VersionText());
}

void frmVersion::OpenLink(const QString& question, const QString& target)
{
    if (FuncMdl::ShowMessage(question, 68, kTitle) == 7)
        return;
    const QString openable = OpenableTarget(target);
    // A "yes" that opens nothing must say so, with the address, so that the user can go there by hand.
    if (!platform::IsWebOrMailAddress(openable) && !QFileInfo::exists(openable))
        FuncMdl::ShowMessage(QStringLiteral("リンク先のファイルが見つかりません。\n\n") + openable, 48, kTitle);
    else if (!FuncMdl::ShellOpenFile(openable, platform::RegisterWindow(this)))
        FuncMdl::ShowMessage(QStringLiteral("リンク先を開くプログラムが見つかりません。\n\n") + openable, 48, kTitle);
}

void frmVersion::Label1_Click() { OpenLink(QStringLiteral("作者のHPに移動しますか？"), HomePageTarget()); }

void frmVersion::Label3_Click()
{
    if (MailAddress().isEmpty()) {
        FuncMdl::ShowMessage(QStringLiteral("この版にはメールの宛先が設定されていません。"), 64, kTitle);
        return;
    }
    OpenLink(QStringLiteral("作者にメールを送りますか？"), QStringLiteral("mailto:") + MailAddress());
}

void frmVersion::List1_DblClick()
{
    OpenLink(QStringLiteral("統合アーカイバプロジェクトに移動しますか？\n※Kelvaro氏が管理運営を行っているHPです。\n"
                            "アーカイバDLLの最新版はこのHPより取得することができます。"),
             ArchiverProjectTarget());
}

void frmVersion::SetLinkStyle(QLabel* label, bool underline, QPalette::ColorRole backColor)
{
    QFont font = label->font();
    font.setUnderline(underline);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QGuiApplication::palette().color(backColor));
    label->setPalette(palette);
}

void frmVersion::Label1_MouseMove()
{
    SetLinkStyle(Label1, true, QPalette::Dark);
    SetLinkStyle(Label3, false, QPalette::Button);
}

void frmVersion::Label3_MouseMove()
{
    SetLinkStyle(Label3, true, QPalette::Dark);
    SetLinkStyle(Label1, false, QPalette::Button);
}

void frmVersion::Other_MouseMove()
{
    SetLinkStyle(Label1, false, QPalette::Button);
    SetLinkStyle(Label3, false, QPalette::Button);
}

void frmVersion::mouseMoveEvent(QMouseEvent* event)
{
    Other_MouseMove();
    QDialog::mouseMoveEvent(event);
}

bool frmVersion::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        // A label would pass the move on to the window, whose own handler clears the style again.
        if (watched == Label1) {
            Label1_MouseMove();
            return true;
        }
        if (watched == Label3) {
            Label3_MouseMove();
            return true;
        }
        Other_MouseMove();
    } else if (event->type() == QEvent::MouseButtonRelease
               && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == Label1)
            Label1_Click();
        else if (watched == Label3)
            Label3_Click();
    }
    return QDialog::eventFilter(watched, event);
}
