#include "engine/commands/ResponseFile.h"

#include "forms/ListView.h"
#include "services/FileSystem.h"
#include "services/IniAccess.h"
#include "services/SpecialFolders.h"

#include <QFile>
#include <QSaveFile>

#include <stdexcept>

namespace ClassMdl {

QString GetResponseFilePath() { return GetTempFolder(true, false) + QStringLiteral("TmpRes.lst"); }

void WriteResponseFile(const ListView& listView)
{
    QStringList names;
    for (int i = 1; i <= listView.ListItemsCount(); ++i)
        if (listView.ItemSelected(i))
            names.append(listView.ItemText(i));
    WriteResponseFile(names);
}

void WriteResponseFile(const QStringList& selectedRowTexts)
{
    const QString path = GetResponseFilePath();
    if (!FuncMdl::DeleteFileIfExists(path))
        FuncMdl::ShowMessage(QStringLiteral("レスポンスファイルを削除できませんでした"), 48, QStringLiteral("BrskSrc"));
    QByteArray content;
    for (const QString& name : selectedRowTexts)
        content += name.toUtf8() + "\r\n";
    // Written whole or not at all: a library never reads a half list of names to act on.
    QSaveFile file(path);
    const bool ok = file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
    if (!ok)
        FuncMdl::ShowMessage(QStringLiteral("エラーが発生しました。\t") + file.errorString()
                                 + QStringLiteral("\r\nエラー番号： \t") + QString::number(file.error())
                                 + QStringLiteral("\r\n変数i & Fnum： ") + QString::number(selectedRowTexts.size())
                                 + QStringLiteral(" , 1\r\nレスポンスファイルパス： ") + path,
                             16, QStringLiteral("Error"));
}

QStringList ReadResponseFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("response file cannot be read");
    QStringList names;
    for (QByteArray line : file.readAll().split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            names.append(QString::fromUtf8(line));
    }
    return names;
}

}
