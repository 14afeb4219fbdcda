// The toolbar's buttons and their pictures. What a button does is the command table's (frmMainCommands.cpp),
// found there by the button's key; which buttons are enabled is decided by the enabling routines.
#include "mainwindow/frmMain.h"

#include "forms/ImageList.h"
#include "forms/Toolbar.h"
#include "mainwindow/StepByStep.h"
#include "platform/IconTheme.h"
#include "resources/StringTable.h"

#include <QIcon>

static void InitToolbarResources() { Q_INIT_RESOURCE(brosskandelar); }

namespace {

// The 22 pictures in the order of the image list: icon-theme names, or a picture of ours where the theme has
// none that says what the button does.
constexpr const char* kPictures[22] = {
    "application-exit",          // 1 quit
    "system-file-manager",       // 2 file manager
    "process-stop",              // 3 stop
    "archive-extract",           // 4 extract, restore, join
    "view-list-text",            // 5 list file
    "document-edit-verify",      // 6 test
    "document-open",             // 7 extract one entry and open it
    "system-run",                // 8 trial run
    "edit-rename",               // 9 rename
    "edit-delete",               // 10 delete
    "folder-windows",            // 11 Windows folder
    "folder-temp",               // 12 temporary folder
    "folder-library",            // 13 system folder
    "folder-documents",          // 14 documents
    "user-desktop",              // 15 desktop
    ":/brosskandelar/folder-programs.svg",   // 16 programs folder
    "folder-download",           // 17 destination
    "edit-select-all",           // 18 all files
    "application-x-archive",     // 19 supported archives
    "view-filter",               // 20 the user's pattern
    "help-contents",             // 21 help
    "help-about",                // 22 version
};

struct ToolbarButtonDesign {
    const char* key;
    int image;
    int style;
};
constexpr ToolbarButtonDesign kToolbarButtons[27] = {
    {"ExitApp", 1, Toolbar::tbrDefault},          {"Explorer", 2, Toolbar::tbrDefault},
    {"Stop", 3, Toolbar::tbrDefault},             {"Sep", 0, Toolbar::tbrSeparator},
    {"ExtractFile", 4, Toolbar::tbrDefault},      {"CreateList", 5, Toolbar::tbrDefault},
    {"TestedFile", 6, Toolbar::tbrDefault},       {"Sep1", 0, Toolbar::tbrSeparator},
    {"ExecuteFile_s", 7, Toolbar::tbrDefault},    {"ExecuteFile_m", 8, Toolbar::tbrDefault},
    {"ChangeName", 9, Toolbar::tbrDefault},       {"DeleteFile", 10, Toolbar::tbrDefault},
    {"Sep2", 0, Toolbar::tbrSeparator},           {"WinDir", 11, Toolbar::tbrDefault},
    {"SysDir", 13, Toolbar::tbrDefault},          {"TmpDir", 12, Toolbar::tbrDefault},
    {"MyDocDir", 14, Toolbar::tbrDefault},        {"DeskDir", 15, Toolbar::tbrDefault},
    {"ProgDir", 16, Toolbar::tbrDefault},         {"ExtractPath", 17, Toolbar::tbrDefault},
    {"Sep3", 0, Toolbar::tbrSeparator},           {"AllFile", 18, Toolbar::tbrButtonGroup},
    {"ArchiveFile", 19, Toolbar::tbrButtonGroup}, {"UserFile", 20, Toolbar::tbrButtonGroup},
    {"Sep4", 0, Toolbar::tbrSeparator},           {"HelpFile", 21, Toolbar::tbrDefault},
    {"MyVersion", 22, Toolbar::tbrDefault}};

}

QIcon frmMain::ToolbarPicture(int number)
{
    InitToolbarResources();
    platform::UseDesktopIconTheme();
    const QString name = QString::fromLatin1(kPictures[number - 1]);
    return name.startsWith(u':') ? QIcon(name) : QIcon::fromTheme(name);
}

void frmMain::LoadToolbarPictures()
{
    for (int i = 1; i <= 22; ++i)
        ImgTb->Add(QString::number(i), ToolbarPicture(i));
    Tb_Top->SetImageList(ImgTb);
}

void frmMain::CreateToolbarButtons()
{
    for (const ToolbarButtonDesign& b : kToolbarButtons)
        StepByStep([&] { Tb_Top->ButtonsAdd(QString::fromLatin1(b.key), b.image, b.style); });
    for (int i = 1; i <= 27; ++i)
        StepByStep([&] { Tb_Top->SetToolTipText(i, Resources::LoadResString(Resources::ToolbarTooltipStrings - 1 + i)); });
    for (int i = 3; i <= 12; ++i)
        StepByStep([&] { Tb_Top->SetEnabled(i, false); });
    StepByStep([&] { Tb_Top->SetValue(22, true); });
}
