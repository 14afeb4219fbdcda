// The menus of the bar and the three context menus: their structure here, their items' captions and shortcuts
// from the command table, and the viewer items loaded from the settings.
#include "mainwindow/frmMain.h"

#include "forms/MenuArray.h"
#include "mainwindow/ViewerPrograms.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

void frmMain::BuildMenus()
{
    QMenuBar* bar = menuBar();
    mnuFile = bar->addMenu(QStringLiteral("ファイル(&F)"));
    mnuFile_s = new MenuArray(mnuFile);
    mnuEdit = bar->addMenu(QStringLiteral("編集(&E)"));
    mnuEdit_s = new MenuArray(mnuEdit);
    mnuVisial = bar->addMenu(QStringLiteral("表示(&V)"));
    mnuVisial_s = new MenuArray(mnuVisial);
    mnuHelp = bar->addMenu(QStringLiteral("ヘルプ(&H)"));
    mnuHelp_s = new MenuArray(mnuHelp);

    mnuDir_PopUp = new QMenu(QStringLiteral("ポップアップ_Dir"), this);
    mnuDir_PopUp_s = new MenuArray(mnuDir_PopUp);

    // The arrays share their pop-up with the submenus: the first arrays' items go before the submenu that
    // follows them.
    mnuFile_PopUp = new QMenu(QStringLiteral("ポップアップ_File"), this);
    QMenu* eternal = mnuFile_PopUp->addMenu(QStringLiteral("固定フォルダに出力"));
    mnuEternalDir = eternal->menuAction();
    mnuEternalDir_s = new MenuArray(eternal);
    QMenu* outExe = mnuFile_PopUp->addMenu(QStringLiteral("外部ビューア"));
    mnuOutExe = outExe->menuAction();
    mnuOutExe_s = new MenuArray(outExe);
    mnuFile_PopUp_s = new MenuArray(mnuFile_PopUp, mnuEternalDir);
    mnuFile_PopUp_ss = new MenuArray(mnuFile_PopUp);

    mnulv_PopUp = new QMenu(QStringLiteral("ポップアップ_ListView"), this);
    QMenu* etDir = mnulv_PopUp->addMenu(QStringLiteral("固定フォルダに出力"));
    mnuEtDir = etDir->menuAction();
    mnuEtDir_s = new MenuArray(etDir);
    QMenu* exViewer = mnulv_PopUp->addMenu(QStringLiteral("ビューア"));
    mnuExViewer = exViewer->menuAction();
    mnuExViewer_s = new MenuArray(exViewer);
    mnulv_PopUp_s = new MenuArray(mnulv_PopUp, mnuEtDir);
    mnulv_PopUp_ss = new MenuArray(mnulv_PopUp, mnuExViewer);
    mnulv_PopUp_sss = new MenuArray(mnulv_PopUp);

    for (const Command& c : Commands()) {
        MenuArray* items = ItemsOf(c.menu);
        if (!items || c.index == kLoadedViewers)
            continue;
        items->Add(c.index, QString::fromUtf8(c.caption), QKeySequence(QString::fromLatin1(c.shortcut)));
    }

    for (int i : {0, 1, 2, 3, 13, 14, 15})
        mnuVisial_s->Item(i)->setCheckable(true);
    mnuVisial_s->Item(3)->setChecked(true);
    mnuVisial_s->Item(13)->setChecked(true);
    // Del and F2 are the panes' own keys too (each pane deletes or renames what it shows); as shortcuts of the
    // whole window they would delete the archive's entries while the file list has the focus.
    mnuEdit_s->Item(11)->setShortcutContext(Qt::WidgetShortcut);
    mnuEdit_s->Item(12)->setShortcutContext(Qt::WidgetShortcut);
}

MenuArray* frmMain::ItemsOf(Menu menu) const
{
    switch (menu) {
    case Menu::File: return mnuFile_s;
    case Menu::Edit: return mnuEdit_s;
    case Menu::View: return mnuVisial_s;
    case Menu::Help: return mnuHelp_s;
    case Menu::DirPopup: return mnuDir_PopUp_s;
    case Menu::FilePopupFirst: return mnuFile_PopUp_s;
    case Menu::EternalDir: return mnuEternalDir_s;
    case Menu::OutExe: return mnuOutExe_s;
    case Menu::FilePopupLast: return mnuFile_PopUp_ss;
    case Menu::LvPopupFirst: return mnulv_PopUp_s;
    case Menu::EtDir: return mnuEtDir_s;
    case Menu::LvPopupTrial: return mnulv_PopUp_ss;
    case Menu::ExViewer: return mnuExViewer_s;
    case Menu::LvPopupLast: return mnulv_PopUp_sss;
    case Menu::Toolbar: return nullptr;
    }
    return nullptr;
}

void frmMain::LoadExternalViewers()
{
    for (const ViewerPrograms::Viewer& viewer : ViewerPrograms::Load()) {
        mnuOutExe_s->Add(viewer.slot + 2, viewer.caption);
        mnuExViewer_s->Add(viewer.slot + 2, viewer.caption);
    }
}
