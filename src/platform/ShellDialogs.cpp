#include "platform/ShellDialogs.h"

#include "platform/FolderSlash.h"
#include "platform/OpenWithDialog.h"
#include "platform/PropertiesDialog.h"
#include "platform/WindowHandle.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QMutex>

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

QString PickFile(DialogRequest::Kind kind, intptr_t owner, const QString& filterPairs, const QString& startFolder,
                 const QString& title)
{
    DialogRequest request = Request(kind, owner, title);
    request.filters = FiltersFromPairs(filterPairs);
    request.selectedFilter = request.filters.isEmpty() ? -1 : 0;   // the first pair is preselected
    request.startFolder = startFolder;
    bool answered = false;
    const QString answer = Hooked(request, &answered);
    if (answered || !CanShow())
        return answer;
    QFileDialog dialog(OwnerWidget(owner), title, startFolder);
    dialog.setNameFilters(request.filters);
    if (!request.filters.isEmpty())
        dialog.selectNameFilter(request.filters.first());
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
    QStringList parts = pairs.split(QChar(0));
    while (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            const QString t = p.trimmed();
            const bool any = t == u"*.*" || t.compare(u"*.exe", Qt::CaseInsensitive) == 0
                             || t.compare(u"*.com", Qt::CaseInsensitive) == 0;
            if (!patterns.contains(any ? QStringLiteral("*") : t))
                patterns << (any ? QStringLiteral("*") : t);
        }
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(u' '));
    }
    return filters;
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
