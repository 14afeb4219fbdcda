// The lists and path boxes of the settings dialog: pickers, removal, drops, digit filters, the enabling links.
#include "settings/frmSetting.h"

#include "platform/WindowHandle.h"
#include "services/ControlHelpers.h"
#include "services/FileSystem.h"
#include "services/IniAccess.h"
#include "services/ShellFacades.h"
#include "services/SpecialFolders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <exception>

namespace {

const QChar kNul(0);

bool EndsWithNoCase(const QString& name, const QString& tail)
{
    return name.right(3).compare(tail, Qt::CaseInsensitive) == 0;
}

// A viewer is started directly with its arguments, so it has to be a program file we may run.
bool IsProgramFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

}  // namespace

void frmSetting::ch_Click(int index)
{
    try {
        const bool on = ch[size_t(index)]->checkState() == Qt::Checked;
        if (index == 2) {
            Op[0]->setEnabled(on);
            Op[1]->setEnabled(on);
            Cmd[4]->setEnabled(on);
        } else if (index == 8) {
            txt[1]->setEnabled(on);
            Cmd[5]->setEnabled(on);
        } else if (index == 9) {
            Combo1->setEnabled(on);
        }
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()), 16);
    }
}

void frmSetting::Op_Click(int index)
{
    try {
        if (index == 5 || index == 6)
            txt[2]->setEnabled(index == 6);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()), 17);
    }
}

QString frmSetting::PickPicture()
{
    return ClassMdl::BrowseForFile(platform::RegisterWindow(this),
                                   QStringLiteral("イメージファイル") + kNul + QStringLiteral("*.bmp;*.jpg") + kNul,
                                   ClassMdl::GetMyDocumentsFolder(false), QStringLiteral("イメージファイルの選択"));
}

void frmSetting::EditCmd_Click(int index)
{
    const intptr_t self = platform::RegisterWindow(this);
    switch (index) {
    case 2: {
        const QString folder = ClassMdl::BrowseForFolder(self, QStringLiteral("解凍先のパスを設定"));
        if (!folder.isEmpty())
            Lst[0]->addItem(folder);
        break;
    }
    case 3:
        FuncMdl::ListRemoveCurrent(*Lst[0]);
        break;
    case 4: {
        const QString picture = PickPicture();
        if (!picture.isEmpty())
            txt[0]->setText(picture);
        break;
    }
    case 5: {
        const QString picture = PickPicture();
        if (!picture.isEmpty() && !FuncMdl::IsGifFile(picture))
            txt[1]->setText(picture);
        break;
    }
    case 6: {
        const QString program = ClassMdl::BrowseForFile(
            self,
            QStringLiteral("実行ファイル") + kNul + QStringLiteral("*.exe;*.com") + kNul + QStringLiteral("全てのファイル")
                + kNul + QStringLiteral("*.*") + kNul,
            ClassMdl::GetProgramFilesFolder(false), QStringLiteral("実行ファイルの選択"));
        if (program.isEmpty())
            break;
        if (IsProgramFile(program))
            Lst[1]->addItem(program);
        else
            FuncMdl::ShowMessage(program + QStringLiteral("\n\nは実行できるファイルではありません。"), 48,
                                 QStringLiteral("Brosskandelar"));
        break;
    }
    case 7:
        FuncMdl::ListRemoveCurrent(*Lst[1]);
        break;
    case 8:
        PickFolderInto(*txt[5], QStringLiteral("正当性検査の結果出力パス"), *Op[31]);   // no result file without a folder
        break;
    case 9:
        PickFolderInto(*txt[3], QStringLiteral("解凍先のパスを設定"), *Op[24]);   // no default drop folder to use
        break;
    default:
        break;
    }
}

void frmSetting::PickFolderInto(QLineEdit& box, const QString& title, QRadioButton& fallback)
{
    const QString folder = ClassMdl::BrowseForFolder(platform::RegisterWindow(this), title);
    if (!folder.isEmpty())
        box.setText(folder);
    else if (box.text().isEmpty())
        fallback.setChecked(true);
}

void frmSetting::Lst_OLEDragDrop(int index, const QStringList& data)
{
    for (const QString& item : data) {
        // An item that cannot be examined fails both tests and is left out.
        const QFileInfo info(item);
        if (index == 0 && info.isDir())
            Lst[0]->addItem(item.endsWith(u'/') ? item : item + u'/');
        else if (index == 1 && IsProgramFile(item))
            Lst[1]->addItem(item);
    }
}

void frmSetting::txt_OLEDragDrop(int index, const QStringList& data)
{
    if (index != 0 || data.isEmpty())
        return;
    const QString& first = data.first();
    if (EndsWithNoCase(first, QStringLiteral("bmp")) || EndsWithNoCase(first, QStringLiteral("jpg")))
        txt[0]->setText(first);
}

void frmSetting::Combo1_KeyPress(int& keyAscii)
{
    if (keyAscii != 8 && (keyAscii < '0' || keyAscii > '9'))
        keyAscii = 0;
}

void frmSetting::txt_KeyPress(int index, int& keyAscii)
{
    if (index == 2)
        Combo1_KeyPress(keyAscii);   // the same digits-only rule
}

void frmSetting::Lst_Click(int index)
{
    if (index != 0)
        return;
    const QListWidgetItem* current = Lst[0]->currentItem();
    Lst[0]->setToolTip(current ? current->text() : QString());   // none left: no name of one that is gone
}
