#include "services/ClsShell.h"

#include "platform/FolderSlash.h"
#include "platform/Launcher.h"
#include "platform/ShellDialogs.h"
#include "services/PathText.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Callers may hand over a path quoted for a command line (QuotePath).
QString Unquoted(const QString& path) { return FuncMdl::UnquotePath(path); }

QStringList PathList(const QString& text)
{
    QStringList paths;
    for (const QString& p : text.split(QChar(0), Qt::SkipEmptyParts))
        paths << Unquoted(p);
    return paths;
}

bool Exists(const QByteArray& native)
{
    struct stat st {};
    return ::lstat(native.constData(), &st) == 0;
}

// Renames without ever replacing an entry: a taken name answers EEXIST.
int RenameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the no-replace rename: look first, then rename.
    if (Exists(to))
        return EEXIST;
    return std::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

// "name (n).ext" for a file, "name (n)" for a folder or a name whose only dot leads it.
QString NumberedName(const QString& path, bool isFolder, int n)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString folder = path.left(slash + 1);
    const QString name = path.mid(slash + 1);
    const qsizetype dot = isFolder ? -1 : name.lastIndexOf(u'.');
    if (dot <= 0)
        return folder + QStringLiteral("%1 (%2)").arg(name).arg(n);
    return folder + QStringLiteral("%1 (%2)%3").arg(name.left(dot)).arg(n).arg(name.mid(dot));
}

}

void ClsShell::ShellProperty()
{
    platform::ShowProperties(owner_, Unquoted(FuncMdl::CutAtNull(fileName_)));
}

int32_t ClsShell::ShellRename(const QString& AfterFileName)
{
    const QString from = Unquoted(FuncMdl::CutAtNull(fileName_));
    const QString to = platform::WithoutSlash(Unquoted(FuncMdl::CutAtNull(AfterFileName)));
    if (from.isEmpty() || to.isEmpty())
        return EINVAL;
    const QByteArray nativeFrom = QFile::encodeName(from);
    struct stat st {};
    int result = ::lstat(nativeFrom.constData(), &st) == 0 ? 0 : errno;
    if (result == 0 && QFileInfo(from).absoluteFilePath() == QFileInfo(to).absoluteFilePath())
        return 0;   // nothing to change
    if (result == 0)
        result = RenameNoReplace(nativeFrom, QFile::encodeName(to));
    for (int n = 2; result == EEXIST && n < 10000; ++n)
        result = RenameNoReplace(nativeFrom, QFile::encodeName(NumberedName(to, S_ISDIR(st.st_mode), n)));
    if (result != 0)
        platform::ReportShell(owner_, QStringLiteral("名前の変更"),
                              QStringLiteral("「%1」の名前を変更できませんでした。\n\n%2")
                                  .arg(QFileInfo(from).fileName(), QString::fromLocal8Bit(std::strerror(result))));
    return result;
}

void ClsShell::ShellDelete()
{
    const QStringList paths = PathList(fileName_);
    if (paths.isEmpty())
        return;
    const QString question = paths.size() == 1
        ? QStringLiteral("「%1」をごみ箱に移動しますか？").arg(QFileInfo(paths.first()).fileName())
        : QStringLiteral("これらの %1 個の項目をごみ箱に移動しますか？").arg(paths.size());
    if (!platform::ConfirmShell(owner_, QStringLiteral("ファイルの削除"), question))
        return;
    QStringList failed;
    for (const QString& p : paths) {
        if (!platform::MoveToTrash(p))
            failed << p;
    }
    if (!failed.isEmpty())
        platform::ReportShell(owner_, QStringLiteral("ファイルの削除"),
                              QStringLiteral("次の項目をごみ箱に移動できませんでした。\n\n") + failed.join(u'\n'));
}

bool ClsShell::SearchFilePath()
{
    // No search window here: the folder opens in the file manager, whose search starts there.
    return platform::OpenFolder(Unquoted(FuncMdl::CutAtNull(fileName_)));
}

bool ClsShell::ExecuteFile()
{
    const QString path = Unquoted(FuncMdl::CutAtNull(fileName_));
    if (path.isEmpty())
        return true;   // nothing was asked for
    const platform::OpenResult opened = platform::OpenWithAssociated(path);
    if (opened != platform::OpenResult::NoProgram || platform::IsWebOrMailAddress(path))
        return opened == platform::OpenResult::Started;   // an address has no chooser
    const QString choice = platform::ChooseOpenWith(owner_, path);
    return choice.isEmpty() || platform::OpenWithChoice(choice, path);   // cancelled: the user's own answer
}

QString ClsShell::OpenFolderDialog(const QString& strTitle)
{
    return platform::PickFolder(owner_, strTitle);
}

QString ClsShell::SaveFileDialog(const QString& strFilter, const QString& strDefDir, const QString& strDialogTitle)
{
    return platform::PickSaveFile(owner_, strFilter, strDefDir, strDialogTitle);
}

QString ClsShell::OpenFileDialog(const QString& strFilter, const QString& strDefDir, const QString& strDialogTitle)
{
    return platform::PickOpenFile(owner_, strFilter, strDefDir, strDialogTitle);
}
