// Extraction drivers: where the output goes, whole archives from the file list, entries from the contents list.
#include "mainwindow/frmMain.h"

#include "engine/commands/ResponseFile.h"
#include "engine/detect/ArcType.h"
#include "engine/detect/FileFacts.h"
#include "engine/operations/ExtractionFailures.h"
#include "engine/operations/MainMdl.h"
#include "engine/operations/Operations.h"
#include "forms/DirList.h"
#include "forms/FileList.h"
#include "forms/ListView.h"
#include "mainwindow/BusyRun.h"
#include "mainwindow/ProgressRun.h"
#include "platform/FolderSlash.h"
#include "platform/Launcher.h"
#include "services/ControlHelpers.h"
#include "services/FileSystem.h"
#include "services/PathText.h"
#include "services/ShellFacades.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QRadioButton>

#include <exception>

namespace {

const QString kTitle = QStringLiteral("Brosskandelar");

bool Extractable(int32_t type)
{
    return (type >= ArcTypeLzh && type <= ArcTypeMsCompress) || IsSplitSetType(type);
}

// One whole file into outDir, reported in the progress window; true when it was extracted or joined. A failure
// goes to `failures` (a join says its own).
bool ExtractOne(const QString& file, int32_t type, const QString& outDir, ExtractionFailures& failures)
{
    const intptr_t progress = ProgressRun::Begin(file, type, outDir);
    int32_t number = 0;
    const QString error = ClassMdl::ExtractWholeArchive(file, progress, outDir, type, &number);
    failures.Add(file, number);
    if (!Extractable(type) || !error.isEmpty())
        return false;
    // A join answers nothing of its own, and a failed one leaves no joined file behind.
    if (IsSplitSetType(type))
        return QFileInfo::exists(outDir + FuncMdl::GetBaseName(file));
    return true;
}

int32_t TypeForExtraction(const QString& path)
{
    const int32_t split = ClassMdl::GetSplitType(path);
    return split != 0 ? split : ClassMdl::GetArcType(path, 0, frmMain::GetSfxScanSize());
}

}

QString frmMain::GetOutputFolder()
{
    if (OptObj[0]->isChecked()) {
        const QString text = Combo1->currentText();
        // A folder typed without its closing "/" still names that folder, not a prefix of its files' names.
        return text.isEmpty() ? FuncMdl::GetAppPath() : platform::WithSlash(text);
    }
    if (OptObj[1]->isChecked())
        return FuncMdl::GetDirListPath(*Dir1, true);
    return QString();
}

QString frmMain::FolderPerArchive(const QString& outDir, const QString& archive) const
{
    return Check[1]->isChecked() ? outDir + FuncMdl::GetBaseName(archive) + u'/' : outDir;
}

void frmMain::ExtractFiles(const QString& outDir)
{
    CommandScope running(*this);
    try {
        QStringList extracted;   // sources whose extraction succeeded: the only ones deleted afterwards
        ExtractionFailures failures;
        bool storesFolders = false;
        QString out = outDir;
        {
            BusyRun busy(*this);
            const int32_t count = FuncMdl::LbGetSelCount(File1);
            // An abort of an earlier run that found no next file to stop before must not stop this one.
            MainMdl::SetCancelFlag(0);
            if (count == 1) {
                const QString archive = Label1->text();
                const int32_t type = ClassMdl::CurrentFileType;
                if (archive.isEmpty())
                    return;
                ProgressRun progress(*this);
                if (ListView1->ListItemsCount() > 0) {
                    const QString first = ListView1->ItemText(1);
                    storesFolders = first.contains(u'\\') || first.contains(u'/');
                }
                out = FolderPerArchive(out, archive);
                if (ExtractOne(archive, type, out, failures))
                    extracted.append(archive);
                MainMdl::SetCancelFlag(0);   // honoured: the one archive was stopped
            } else if (count > 1) {
                if (!ConfirmSeveralFiles())
                    return;
                QStringList paths;
                FuncMdl::GetSelectedFiles(paths, *Dir1, *File1);
                ProgressRun progress(*this);
                for (const QString& path : paths) {
                    if (MainMdl::GetCancelFlag() != 0) {
                        MainMdl::SetCancelFlag(0);
                        break;
                    }
                    const int32_t type = TypeForExtraction(path);
                    if (ExtractOne(path, type, FolderPerArchive(out, path), failures))
                        extracted.append(path);
                }
            } else {
                return;
            }
        }
        // Said once the progress window is gone and the window is enabled again, before the sources go.
        failures.Show();
        AfterExtraction(outDir, out, extracted, storesFolders);
    } catch (const std::exception& e) {
        ShowEventError(QStringLiteral("ExtractFiles"), e);
    }
}

void frmMain::AfterExtraction(const QString& outDir, const QString& usedDir, const QStringList& extracted,
                              bool storesFolders)
{
    // The folder the run wrote into: for the fixed-folder commands that is theirs, not the window's option.
    if (GetOpenFolderAfter())
        FuncMdl::ShellOpenFile(outDir, hWnd());
    if (GetOpenExplorerAfter())
        platform::OpenFolder(outDir);
    if (Check[0]->isChecked() && !extracted.isEmpty()) {
        if (!GetDeletePermanently()) {
            QString list;
            for (const QString& path : extracted)
                list += path + QChar(0);
            FuncMdl::ShellDeleteFile(hWnd(), list + QChar(0));
            ResetControls();
            return;
        }
        for (const QString& path : extracted)
            FuncMdl::DeleteFileIfExists(path);
    }
    if (Check[1]->isChecked() || storesFolders)
        Dir1->Refresh();
    else if (FuncMdl::GetDirListPath(*Dir1, true) == usedDir)
        ResetControls();
}

void frmMain::ExtractArchiveEntries(const QString& outDir, const QString& spec)
{
    CommandScope running(*this);
    try {
        const QString archive = Label1->text();
        const QString out = FuncMdl::QuotePath(FolderPerArchive(outDir, archive));
        const int32_t selected = FuncMdl::LvGetSelectedCount(ListView1);
        const int current = ListView1->SelectedItem();
        const QString entry = current > 0 ? ListView1->ItemText(current) : QString();
        ExtractionFailures failures;
        const auto extract = [&](const QString& what) {
            int32_t error = 0;
            ClassMdl::ExtractMatchingEntries(archive, hWnd(), out, what, &error);
            failures.Add(archive, error);
        };
        if (selected == 1) {
            extract(ClassMdl::CurrentFileType == ArcTypeIsh ? FuncMdl::QuotePath(entry) : SpecArgument(spec, entry));
            const QString companion = HelpContentsCompanion(entry);
            if (!companion.isEmpty())
                extract(FuncMdl::QuotePath(companion));
        } else if (selected > 1) {
            ClassMdl::WriteResponseFile(*ListView1);
            // The single-entry command names the current row; with several rows selected it means them all.
            extract(spec == entry ? QStringLiteral("@") + ClassMdl::GetResponseFilePath() : SpecArgument(spec, entry));
        }
        failures.Show();
    } catch (const std::exception& e) {
        ShowEventError(QStringLiteral("ExtractArchiveEntries"), e);
    }
}

// A name or a wildcard goes quoted, so that a blank cannot split it and a leading "-" or "@" cannot make it a switch
// or a response file; only the response file the commands wrote goes as "@" and its path.
QString frmMain::SpecArgument(const QString& spec, const QString& entry)
{
    return spec != entry && spec.startsWith(u'@') ? spec : FuncMdl::QuotePath(spec);
}

QString frmMain::HelpContentsCompanion(const QString& entry) const
{
    if (FuncMdl::GetExtText(entry).toLower() != QLatin1String("hlp"))
        return QString();
    const QString name = FuncMdl::ReplaceChar(entry, u'\\', QStringLiteral("/"));
    const QString companion =
        entry.left(name.lastIndexOf(u'/') + 1) + FuncMdl::GetBaseName(name) + QStringLiteral(".cnt");
    const int32_t row = FuncMdl::LvFindItem(ListView1, companion);
    return row >= 0 ? ListView1->ItemText(row + 1) : QString();
}
