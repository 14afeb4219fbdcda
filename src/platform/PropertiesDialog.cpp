#include "platform/PropertiesDialog.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QVBoxLayout>

#include <sys/stat.h>

namespace platform {

QString PermissionText(unsigned mode)
{
    static const char letters[] = "rwxrwxrwx";
    QString text;
    for (int i = 0; i < 9; ++i)
        text += (mode & (0400u >> i)) ? QChar(letters[i]) : QChar(u'-');
    return text;
}

PropertiesDialog::PropertiesDialog(const QString& path, QWidget* parent) : QDialog(parent)
{
    const QFileInfo fi(path);
    setWindowTitle(QStringLiteral("%1のプロパティ").arg(fi.fileName()));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    auto row = [this, form](const QString& label, const QString& value) {
        auto* v = new QLabel(value, this);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(label, v);
    };
    const QLocale locale;
    auto date = [&locale](const QDateTime& t) {
        return t.isValid() ? locale.toString(t, QStringLiteral("yyyy/MM/dd HH:mm:ss")) : QStringLiteral("不明");
    };
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fi);
    row(QStringLiteral("名前:"), fi.fileName());
    row(QStringLiteral("種類:"), fi.isSymLink() ? QStringLiteral("シンボリックリンク (%1)").arg(fi.symLinkTarget())
                                                 : type.comment());
    row(QStringLiteral("場所:"), fi.absolutePath());
    if (!fi.isDir())
        row(QStringLiteral("サイズ:"), QStringLiteral("%1 バイト").arg(locale.toString(fi.size())));
    row(QStringLiteral("作成日時:"), date(fi.birthTime()));
    row(QStringLiteral("更新日時:"), date(fi.lastModified()));
    row(QStringLiteral("アクセス日時:"), date(fi.lastRead()));
    struct stat st {};
    const bool known = ::stat(QFile::encodeName(path).constData(), &st) == 0;
    row(QStringLiteral("アクセス権:"), known ? PermissionText(st.st_mode) : QStringLiteral("不明"));
    row(QStringLiteral("所有者:"), fi.owner().isEmpty() ? QString::number(fi.ownerId()) : fi.owner());
    row(QStringLiteral("グループ:"), fi.group().isEmpty() ? QString::number(fi.groupId()) : fi.group());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
}

}
