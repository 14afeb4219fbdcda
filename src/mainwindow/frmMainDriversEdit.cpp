// Deleting and renaming entries of the archive shown.
#include "mainwindow/frmMain.h"

#include "engine/commands/ClsArcCmd.h"
#include "engine/detect/ArcType.h"
#include "engine/operations/Operations.h"
#include "forms/ListView.h"
#include "services/ControlHelpers.h"
#include "services/FileSystem.h"
#include "services/IniAccess.h"
#include "services/SpecialFolders.h"

#include <QLabel>

#include <exception>

namespace {
const QString kTitle = QStringLiteral("Brosskandelar");
}

void frmMain::DeleteArchiveEntries(const QString& spec)
{
    CommandScope running(*this);
    try {
        ClsArcCmd cmd;
        cmd.strFileName(Label1->text());
        cmd.TargethWnd(hWnd());
        cmd.strOutPut(spec);
        switch (ClassMdl::CurrentFileType) {
        case ArcTypeLzh: cmd.DeleteFileUnlha(); break;
        case ArcTypeZip: cmd.DeleteFileZip(); break;
        case ArcTypeBga: cmd.DeleteFileBga32(); break;
        case ArcTypeCab:
        case ArcTypeTar:
            // Said before the question, never after it: the archive could not be packed again as it is.
            if (ClassMdl::CurrentFileType == ArcTypeTar && ClsArcCmd::TarRepackHead(Label1->text()).isEmpty()) {
                FuncMdl::ShowMessage(QStringLiteral("この圧縮形式の書庫には書き込めないため、削除できません。"), 64, kTitle);
                return;
            }
            if (FuncMdl::ShowMessage(QStringLiteral("書庫の仕様上、再圧縮を行うことになりますがよろしいですか？"), 324,
                                     kTitle)
                == 7)
                return;
            if (ClassMdl::CurrentFileType == ArcTypeCab)
                cmd.DeleteFileCab();
            else
                cmd.DeleteFileTar();
            break;
        default:
            FuncMdl::ShowMessage(QStringLiteral("LHA ZIP GZA BZA CAB TAR書庫以外での削除は出来ません"), 64, kTitle);
            return;
        }
        if (cmd.GetErrorNumber() == 0) {
            FuncMdl::LvRemoveSelectedItems(*ListView1);
            ShowArchiveChanged();
        }
        // Copies opened from the list may be of entries that are gone now.
        if (!ClassMdl::GetTempFolder(false, false).isEmpty())
            FuncMdl::DeleteFolderContents(ClassMdl::GetTempFolder(true, true) + QStringLiteral("*.*"));
    } catch (const std::exception& e) {
        ShowEventError(QStringLiteral("DeleteArchiveEntries"), e);
    }
}

bool frmMain::RenameArchiveEntry(const QString& oldName, const QString& newName)
{
    CommandScope running(*this);
    try {
        ClsArcCmd cmd;
        cmd.strFileName(Label1->text());
        cmd.TargethWnd(hWnd());
        cmd.strOutPut(oldName);
        cmd.strWildCard(newName);
        switch (ClassMdl::CurrentFileType) {
        case ArcTypeLzh: cmd.RenameFileUnlha(); break;
        case ArcTypeBga: cmd.RenameFileBga(); break;
        default: return false;
        }
        return cmd.GetErrorNumber() == 0;
    } catch (const std::exception& e) {
        ShowEventError(QStringLiteral("RenameArchiveEntry"), e);
        return false;
    }
}
