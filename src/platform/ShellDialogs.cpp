#include "platform/ShellDialogs.h"

#include "platform/FolderSlash.h"
#include "platform/OpenWithDialog.h"
#include "platform/PropertiesDialog.h"
#include "platform/WindowHandle.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QMutex>
#include <QSortFilterProxyModel>

#include <algorithm>

namespace platform {

namespace {

QMutex hookLock;
DialogHook hook;

// Answers through the hook when tests set one; *answered tells whether it did.
QString Hooked(const DialogRequest& request, bool* answered)
{
    DialogHook h;
    {
        QMutexLocker guard(&hookLock);
        h = hook;
    }
    *answered = static_cast<bool>(h);
    return h ? h(request) : QString();
}

DialogRequest Request(DialogRequest::Kind kind, intptr_t owner, const QString& title = {}, const QString& path = {})
{
    DialogRequest request;
    request.kind = kind;
    request.owner = owner;
    request.title = title;
    request.path = path;
    return request;
}

// Dialogs need a widget application; without one (a console run) every dialog reads as cancelled.
bool CanShow()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

QWidget* OwnerWidget(intptr_t owner)
{
    return WindowFromHandle(owner);
}

// Qt takes a start folder that does not exist as a file name to type in; the home folder is the sound place then.
QString ExistingStartFolder(const QString& folder)
{
    return QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

bool IsProgramPattern(const QString& pattern)
{
    return pattern.compare(u"*.exe", Qt::CaseInsensitive) == 0 || pattern.compare(u"*.com", Qt::CaseInsensitive) == 0;
}

// The description and pattern parts of filter pairs, without the closing empty ones.
QStringList PairParts(const QString& pairs)
{
    QStringList parts = pairs.split(QChar(0));
    while (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    return parts;
}

// Hides the files we may not run while the program filter is the chosen one; folders stay to walk through.
class ProgramsOnly : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setActive(bool active)
    {
        active_ = active;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!active_ || !files)
            return true;
        const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
        return info.isDir() || info.isExecutable();
    }

private:
    bool active_ = false;
};

QString PickFile(DialogRequest::Kind kind, intptr_t owner, const QString& filterPairs, const QString& startFolder,
                 const QString& title)
{
    DialogRequest request = Request(kind, owner, title);
    request.filters = FiltersFromPairs(filterPairs);
    request.selectedFilter = request.filters.isEmpty() ? -1 : 0;   // the first pair is preselected
    request.programFilter = ProgramFilterIndex(filterPairs);
    request.startFolder = ExistingStartFolder(startFolder);
    bool answered = false;
    const QString answer = Hooked(request, &answered);
    if (answered || !CanShow())
        return answer;
    QFileDialog dialog(OwnerWidget(owner), title, request.startFolder);
    if (request.programFilter >= 0)   // before anything else is set: a native dialog would not take the filter model
        dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(request.filters);
    if (!request.filters.isEmpty())
        dialog.selectNameFilter(request.filters.first());
    if (request.programFilter >= 0) {
        auto* programs = new ProgramsOnly(&dialog);
        dialog.setProxyModel(programs);
        const QString programFilter = request.filters.value(request.programFilter);
        programs->setActive(request.programFilter == 0);
        QObject::connect(&dialog, &QFileDialog::filterSelected, programs,
                         [programs, programFilter](const QString& chosen) {
                             programs->setActive(chosen == programFilter);
                         });
    }
    if (kind == DialogRequest::OpenFile) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);   // the file and its folder must exist
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

}

void SetDialogHook(DialogHook h)
{
    QMutexLocker guard(&hookLock);
    hook = std::move(h);
}

QStringList FiltersFromPairs(const QString& pairs)
{
    const QStringList parts = PairParts(pairs);
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            const QString t = p.trimmed();
            const bool any = t == u"*.*" || IsProgramPattern(t);
            if (!patterns.contains(any ? QStringLiteral("*") : t))
                patterns << (any ? QStringLiteral("*") : t);
        }
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(u' '));
    }
    return filters;
}

int ProgramFilterIndex(const QString& pairs)
{
    const QStringList parts = PairParts(pairs);
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        const auto program = [](const QString& p) { return IsProgramPattern(p.trimmed()); };
        if (!patterns.isEmpty() && std::all_of(patterns.begin(), patterns.end(), program))
            return int(i / 2);
    }
    return -1;
}

QString PickFolder(intptr_t owner, const QString& title)
{
    const DialogRequest request = Request(DialogRequest::PickFolder, owner, title);
    bool answered = false;
    QString folder = Hooked(request, &answered);
    if (!answered) {
        if (!CanShow())
            return {};
        folder = QFileDialog::getExistingDirectory(OwnerWidget(owner), title, QString(),
                                                   QFileDialog::ShowDirsOnly);
    }
    if (folder.isEmpty())
        return {};
    return WithSlash(folder);   // the root already has its one
}

QString PickOpenFile(intptr_t owner, const QString& filterPairs, const QString& startFolder, const QString& title)
{
    return PickFile(DialogRequest::OpenFile, owner, filterPairs, startFolder, title);
}

QString PickSaveFile(intptr_t owner, const QString& filterPairs, const QString& startFolder, const QString& title)
{
    return PickFile(DialogRequest::SaveFile, owner, filterPairs, startFolder, title);
}

QString ChooseOpenWith(intptr_t owner, const QString& path)
{
    const DialogRequest request = Request(DialogRequest::OpenWith, owner, {}, path);
    bool answered = false;
    const QString answer = Hooked(request, &answered);
    if (answered || !CanShow())
        return answer;
    OpenWithDialog dialog(path, OwnerWidget(owner));
    return dialog.exec() == QDialog::Accepted ? dialog.chosen() : QString();
}

void ShowProperties(intptr_t owner, const QString& path)
{
    const DialogRequest request = Request(DialogRequest::Properties, owner, {}, path);
    bool answered = false;
    Hooked(request, &answered);
    if (answered || !CanShow())
        return;
    auto* dialog = new PropertiesDialog(path, OwnerWidget(owner));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

bool ConfirmShell(intptr_t owner, const QString& title, const QString& text)
{
    DialogRequest request = Request(DialogRequest::Confirm, owner, title);
    request.text = text;
    bool answered = false;
    const QString answer = Hooked(request, &answered);
    if (answered || !CanShow())
        return !answer.isEmpty();
    return QMessageBox::question(OwnerWidget(owner), title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void ReportShell(intptr_t owner, const QString& title, const QString& text)
{
    DialogRequest request = Request(DialogRequest::Report, owner, title);
    request.text = text;
    bool answered = false;
    Hooked(request, &answered);
    if (answered || !CanShow())
        return;
    QMessageBox::warning(OwnerWidget(owner), title, text);
}

}
