// Loading and saving the dialog's sections, and handing the result to the main window.
#include "settings/frmSetting.h"

#include "forms/ListView.h"
#include "mainwindow/frmMain.h"
#include "services/FileSystem.h"
#include "services/IniAccess.h"
#include "services/SettingsSchema.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QRadioButton>
#include <QTabBar>

#include <exception>
#include <stdexcept>

namespace {

using B = frmSetting::Binding;
namespace S = SettingsSchema;

constexpr B Check(const S::Key& key, int index) { return {&key, B::Check, index, 0, 0}; }
constexpr B Option(const S::Key& key, int first, int step, int count) { return {&key, B::Option, first, step, count}; }
constexpr B Text(const S::Key& key, int index) { return {&key, B::Text, index, 0, 0}; }

// Each section's keys in the order they are read and written.
const B kGene01[] = {
    Check(S::Gene_01::FormMax, 0),       Check(S::Gene_01::KillTemp, 1),      Check(S::Gene_01::ViewLogo, 2),
    Option(S::Gene_01::DisableLogo, 0, 1, 2), Text(S::Gene_01::UserLogoPath, 0), Check(S::Gene_01::LvLineSelect, 3),
    Check(S::Gene_01::LvGlidLine, 4),    Check(S::Gene_01::OpenExplorer, 5),  Check(S::Gene_01::OpenFolder, 6),
    Check(S::Gene_01::NotSendDust, 7),   Check(S::Gene_01::LvBackImage, 8),   Text(S::Gene_01::LvBkImagePath, 1),
    Check(S::Gene_01::BufferSFX, 9),     {&S::Gene_01::BufSFXSize, B::Combo, 0, 0, 0},
    Check(S::Gene_01::ArcFileCount, 10), Check(S::Gene_01::ArcFileItem, 11),  Check(S::Gene_01::ExistPath, 12),
};
const B kGene02[] = {
    Text(S::Gene_02::UserPattern, 4),         Option(S::Gene_02::DropMode, 28, -1, 4),
    Option(S::Gene_02::DropPath, 24, -1, 5), Text(S::Gene_02::UserDropPath, 3),
    Check(S::Gene_02::QRMedia, 15),          Check(S::Gene_02::OpenDropFolder, 16),
};
const B kListFile[] = {
    Option(S::ListFile::WriteListMode, 19, -1, 2), Option(S::ListFile::LineCode, 2, 1, 3),
    Option(S::ListFile::ListFileSize, 5, 1, 2),    Text(S::ListFile::ListFileBufSize, 2),
    Option(S::ListFile::UnlhaListMode, 7, 1, 2),   Option(S::ListFile::UnArjListMode, 9, 1, 4),
    Option(S::ListFile::UnZipListMode, 15, 1, 3),  Check(S::ListFile::OpenListFile, 13),
    Check(S::ListFile::QOverWrite, 14),
};
const B kExamFile[] = {Option(S::ExamFile::ExamFileMode, 31, -1, 3), Text(S::ExamFile::ExamFilePath, 5)};
const B kArcSetting01[] = {
    Check(S::ArcSetting_01::UnArjExistFile, 19),    Check(S::ArcSetting_01::UnArjUnExistFile, 21),
    Check(S::ArcSetting_01::UnArjAllQYes, 22),      Check(S::ArcSetting_01::UnArjIgnoreErr, 23),
    Check(S::ArcSetting_01::UnArjAllErrYes, 24),    Check(S::ArcSetting_01::UnZipIgnoreFolder, 28),
    Check(S::ArcSetting_01::UnZipNotOverWrite, 27), Check(S::ArcSetting_01::UnZipOverWrite, 26),
    Check(S::ArcSetting_01::UnZipSilentInfo, 25),   Check(S::ArcSetting_01::UnGCAAllQYes, 31),
    Check(S::ArcSetting_01::UnGCADialog, 30),       Check(S::ArcSetting_01::Yz1AllQYes, 17),
    Check(S::ArcSetting_01::Cab32IgnoreFolder, 34), Check(S::ArcSetting_01::Cab32UnExistFile, 33),
    Check(S::ArcSetting_01::Cab32OverWrite, 32),    Check(S::ArcSetting_01::Bga32AllElement, 41),
    Check(S::ArcSetting_01::Bga32IgnoreFolder, 39), Check(S::ArcSetting_01::Bga32UnExistFile, 38),
    Check(S::ArcSetting_01::Bga32OverWrite, 37),    Check(S::ArcSetting_01::Bga32SubSearch, 36),
};
const B kArcSetting02[] = {
    Check(S::ArcSetting_02::UnlhaFileElement, 51), Check(S::ArcSetting_02::UnlhaAllQYes, 50),
    Check(S::ArcSetting_02::UnlhaUnExistFile, 48), Check(S::ArcSetting_02::UnlhaIgnoreErr, 47),
    Check(S::ArcSetting_02::UnlhaAllErrYes, 46),   Check(S::ArcSetting_02::UnlhaReadOnly, 45),
    Check(S::ArcSetting_02::DivDialog, 44),
    {&S::ArcSetting_02::DivForceCombine, B::Fixed, 2, 0, 0},   // the grayed box: always "2", never loaded
    Check(S::ArcSetting_02::ArcDialog, 42),
};

QStringList Items(const QListWidget& list)
{
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items.append(list.item(i)->text());
    return items;
}

void FillList(QListWidget& list, const S::NumberedList& numbered)
{
    list.addItems(S::ReadList(numbered));
}

}  // namespace

void frmSetting::MakeOptionGroups()
{
    for (std::span<const B> section : {std::span<const B>(kGene01), std::span<const B>(kGene02),
                                       std::span<const B>(kListFile), std::span<const B>(kExamFile)})
        for (const B& b : section) {
            if (b.kind != B::Option)
                continue;
            auto* group = new QButtonGroup(this);
            for (int v = 0; v < b.count; ++v) {
                group->addButton(OptionButton(b, v));
                groupOfOp_[size_t(b.index + b.step * v)] = group;
            }
        }
}

QRadioButton* frmSetting::OptionButton(const Binding& binding, int value) const
{
    return Op[size_t(binding.index + binding.step * value)];
}

void frmSetting::ShowError(const QString& description, int style)
{
    FuncMdl::ShowMessage(QStringLiteral("エラー発生\n\n") + description, style, QStringLiteral("Brosskandelar"));
}

void frmSetting::Form_Load()
{
    try {
        SetupTabStrip();
        Lst[0]->clear();
        Lst[1]->clear();
        Lb[3]->setText(QStringLiteral("ユーザー定義パターン設定\n\n設定することによってユーザ独自の拡張子のみ表示することが可能です。\n"
                                      "複数の拡張子を設定する場合は、 ; で区切ってください。(例：*.doc;*.xle)"));
        Combo1->clear();
        for (int n = 1; n <= 8; ++n)
            Combo1->addItem(QString::number(32 * n));
        LoadGene01();
        LoadGene02();
        LoadListFile();
        LoadExamFile();
        LoadExtractPath();
        LoadApplicationPath();
        LoadArcSetting01();
        LoadArcSetting02();
        for (int panel : {0, 3, 10, 14, 16, 23})
            fram[size_t(panel)]->setVisible(panel == 0);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()), 17);
    }
}

void frmSetting::SetupTabStrip()
{
    const QSignalBlocker quiet(TabSet);
    while (TabSet->count() > 0)
        TabSet->removeTab(0);
    for (const char16_t* caption : {u"全般その１", u"全般その２", u"リスト出力", u"書庫の正当性", u"書庫設定その１", u"書庫設定その２"})
        TabSet->addTab(QString::fromUtf16(caption));
    TabSet->setCurrentIndex(0);
}

void frmSetting::TabSet_Click()
{
    try {
        const int panels[] = {0, 10, 3, 14, 16, 23};
        for (int tab = 0; tab < 6; ++tab)
            fram[size_t(panels[tab])]->setVisible(tab == TabSet->currentIndex());
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()), 17);
    }
}

void frmSetting::LoadSection(std::span<const Binding> bindings)
{
    for (const B& b : bindings) {
        switch (b.kind) {
        case B::Check:
            ch[size_t(b.index)]->setCheckState(S::ReadRawValue(*b.key) == 1 ? Qt::Checked : Qt::Unchecked);
            break;
        case B::Option: {
            int value = S::ReadRawValue(*b.key);
            if (value < 0 || value >= b.count) {
                // The button of the value the key's readers act on in its place; a key whose readers find
                // nothing (DropPath) shows its first button.
                value = b.key->ranged ? b.key->outside : 0;
                if (value < 0 || value >= b.count)
                    value = 0;
            }
            OptionButton(b, value)->setChecked(true);
            break;
        }
        case B::Text:
            txt[size_t(b.index)]->setText(S::ReadText(*b.key));
            break;
        case B::Combo: {
            const int32_t item = S::ReadRawValue(*b.key);
            Combo1->setCurrentIndex(item >= 0 && item < Combo1->count() ? item : -1);
            break;
        }
        case B::Fixed:
            break;
        }
    }
}

void frmSetting::SaveSection(std::span<const Binding> bindings)
{
    for (const B& b : bindings) {
        switch (b.kind) {
        case B::Check:
            S::WriteValue(*b.key, ch[size_t(b.index)]->checkState() == Qt::Checked ? 1 : 0);
            break;
        case B::Option:
            for (int v = 0; v < b.count; ++v)
                if (OptionButton(b, v)->isChecked())
                    S::WriteValue(*b.key, v);
            break;   // no button chosen: the stored value stays
        case B::Text:
            S::WriteText(*b.key, txt[size_t(b.index)]->text());
            break;
        case B::Combo:
            S::WriteValue(*b.key, Combo1->currentIndex());   // -1 when no item is chosen
            break;
        case B::Fixed:
            S::WriteValue(*b.key, b.index);
            break;
        }
    }
}

void frmSetting::LoadGene01() { LoadSection(kGene01); }
void frmSetting::LoadGene02() { LoadSection(kGene02); }
void frmSetting::LoadListFile() { LoadSection(kListFile); }
void frmSetting::LoadExamFile() { LoadSection(kExamFile); }
void frmSetting::LoadExtractPath() { FillList(*Lst[0], S::ExtractPath); }
void frmSetting::LoadApplicationPath() { FillList(*Lst[1], S::ApplicationPath); }
void frmSetting::LoadArcSetting01() { LoadSection(kArcSetting01); }
void frmSetting::LoadArcSetting02() { LoadSection(kArcSetting02); }

void frmSetting::SaveGene01() { SaveSection(kGene01); }
void frmSetting::SaveGene02() { SaveSection(kGene02); }
void frmSetting::SaveListFile() { SaveSection(kListFile); }
void frmSetting::SaveExamFile() { SaveSection(kExamFile); }
void frmSetting::SaveExtractPath() { S::WriteList(S::ExtractPath, Items(*Lst[0])); }
void frmSetting::SaveApplicationPath() { S::WriteList(S::ApplicationPath, Items(*Lst[1])); }
void frmSetting::SaveArcSetting01() { SaveSection(kArcSetting01); }
void frmSetting::SaveArcSetting02() { SaveSection(kArcSetting02); }

// OK: every key in one change of the file, then the main window, then the dialog goes.
void frmSetting::Cmd_Click(int index)
{
    try {
        if (index == 0) {
            {
                FuncMdl::IniWriteBatch batch;
                SaveGene01();
                SaveGene02();
                SaveExtractPath();
                SaveApplicationPath();
                SaveListFile();
                SaveExamFile();
                SaveArcSetting01();
                SaveArcSetting02();
                batch.Commit();   // a failure has shown its one box; the main window is brought up to date anyway
            }
            ApplyMainFormSettings();
            accept();
        } else if (index == 1) {
            reject();
        } else {
            EditCmd_Click(index);
        }
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()), 16);
    }
}

QString frmSetting::GetLvBkImagePath()
{
    const QString path = S::ReadText(S::Gene_01::LvBkImagePath);
    return !path.isEmpty() && FuncMdl::PathExists(path) ? path : QString();
}

void frmSetting::ApplyMainFormSettings()
{
    frmMain* main = frmMain::Existing();
    if (!main)
        return;   // the dialog on its own: only the file changes
    QComboBox* destinations = main->Combo1;
    destinations->clear();
    destinations->addItems(Items(*Lst[0]));   // every entry, also past the twentieth
    if (Lst[0]->count() > 0)
        destinations->setCurrentText(Lst[0]->item(0)->text());

    ListView* list = main->ListView1;
    list->SetFullRowSelect(S::ReadValue(S::Gene_01::LvLineSelect) == 1);
    list->SetGridLines(S::ReadValue(S::Gene_01::LvGlidLine) == 1);
    const QString picture = GetLvBkImagePath();
    if (S::ReadValue(S::Gene_01::LvBackImage) == 1 && !picture.isEmpty()) {
        const QPixmap image(picture);
        if (image.isNull())
            throw std::runtime_error(QStringLiteral("画像ファイルを読み込めません: %1").arg(picture).toStdString());
        list->SetPicture(image);
    } else {
        list->SetPicture(QPixmap());
    }
}
