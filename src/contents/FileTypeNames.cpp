// Type names and icons of entry names. The file-type classes are the shared-mime-info types found by the name's
// last extension: the type's comment (in the user's language) is the name, its icon the type's icon.
#include "contents/ClsArcOp.h"
#include "contents/FileTypeText.h"

#include <QFileIconProvider>
#include <QMimeDatabase>
#include <QPixmap>

#include "forms/ImageList.h"
#include "services/PathText.h"

namespace {

const QString kFolderKey = QStringLiteral("C:\\Windows\\System\\Shell32.dll:3");
const QString kFolderKeyLarge = QStringLiteral("C:\\Windows\\System\\Shell32.dll:Large3");
const QString kFileKey = QStringLiteral("C:\\Windows\\System\\Shell32.dll:0");
const QString kFileKeyLarge = QStringLiteral("C:\\Windows\\System\\Shell32.dll:Large0");
const QString kProgramKey = QStringLiteral("C:\\Windows\\System\\Shell32.dll:2");
const QString kProgramKeyLarge = QStringLiteral("C:\\Windows\\System\\Shell32.dll:Large2");

// Entry names may carry either separator; "/" is ours.
QString WithSlashes(const QString& name)
{
    QString s = name;
    s.replace(u'\\', u'/');
    return s;
}

// The extension the type is looked up by; "" for a folder or a name without one.
QString TypeExtension(const QString& name)
{
    // The file-name part is taken before "\" is turned into "/", so only "/" separates there.
    if (!FuncMdl::GetFileNameOnly(name).contains(u'.'))
        return QString();
    return FuncMdl::GetExtText(WithSlashes(name));
}

// The type registered for an extension; invalid when none is.
QMimeType TypeOfExtension(const QString& ext)
{
    static const QMimeDatabase db;
    if (ext.contains(u'/'))   // an extension that runs across a folder names no type
        return QMimeType();
    const QMimeType t = db.mimeTypeForFile(QStringLiteral("x.") + ext, QMimeDatabase::MatchExtension);
    return t.isValid() && !t.isDefault() ? t : QMimeType();
}

// The type's default-icon text: the icon theme's name for the type's own icon, else for its generic icon; ""
// when the extension has no type or the theme has neither.
QString DefaultIconText(const QString& ext)
{
    const QMimeType t = TypeOfExtension(ext);
    if (!t.isValid())
        return QString();
    for (const QString& icon : {t.iconName(), t.genericIconName()})
        if (!icon.isEmpty() && QIcon::hasThemeIcon(icon))
            return icon;
    return QString();
}

QIcon ShellIcon(int which)
{
    static const QFileIconProvider provider;
    switch (which) {
    case 3: return QIcon::fromTheme(QStringLiteral("folder"), provider.icon(QFileIconProvider::Folder));
    case 2: return QIcon::fromTheme(QStringLiteral("application-x-executable"), provider.icon(QFileIconProvider::File));
    default: return QIcon::fromTheme(QStringLiteral("text-x-generic"), provider.icon(QFileIconProvider::File));
    }
}

// One image of the one size the list keeps; null when the icon gives none.
QIcon OneSize(const QIcon& icon, QSize size)
{
    if (icon.isNull())
        return QIcon();
    const QPixmap pm = icon.pixmap(size);
    return pm.isNull() ? QIcon() : QIcon(pm);
}

}

QString ClsArcOp::GetFileTypeEx(const QString& name)
{
    if (name.isEmpty())
        return QString();
    if (WithSlashes(name).endsWith(u'/'))
        return QStringLiteral("ファイル フォルダ");
    const QString ext = TypeExtension(name);
    if (ext.isEmpty())
        return QStringLiteral("ファイル");
    auto cached = typeNames_.constFind(ext);
    if (cached != typeNames_.cend())
        return *cached;
    const QMimeType t = TypeOfExtension(ext);
    const QString description = t.isValid() ? t.comment() : QString();
    const QString answer = description.isEmpty() ? ext.toUpper() + QStringLiteral(" ファイル") : description;
    typeNames_.insert(ext, answer);
    return answer;
}

QString ClsArcOp::GetTypeIconSource(const QString& name)
{
    if (name.isEmpty())
        return QString();
    if (WithSlashes(name).endsWith(u'/'))
        return QStringLiteral("Shell32");
    const QString ext = TypeExtension(name);
    if (ext.isEmpty())
        return QStringLiteral("FILE");
    const QString icon = DefaultIconText(ext);
    if (icon.isEmpty())
        return QStringLiteral("FILE");
    const QString lower = FuncMdl::GetExtText(name).toLower();
    if (lower == u"exe" || lower == u"com")
        return QStringLiteral("EXE");
    if (lower == u"ico" || lower == u"cur" || lower == u"ani")
        return QStringLiteral("FILE");
    return icon.section(u',', 0, 0);
}

int32_t ClsArcOp::GetTypeIconIndex(const QString& name)
{
    if (name.isEmpty() || WithSlashes(name).endsWith(u'/'))
        return 0;
    const QString lower = FuncMdl::GetExtText(name).toLower();
    if (lower == u"cat")
        return 8;
    if (lower == u"ttc")
        return 3;
    if (lower == u"icm" || lower == u"avi")
        return 0;
    const QString ext = TypeExtension(name);
    if (ext.isEmpty())
        return 0;
    const QString icon = DefaultIconText(ext);
    if (icon.isEmpty() || icon == u"%1")
        return 0;
    const qsizetype comma = icon.indexOf(u',');
    const QString t = comma < 0 ? icon : icon.mid(comma + 1);
    // A "-" names a resource number, which only the old platform versions could turn into an index.
    if (t.startsWith(u'-'))
        return 0;
    bool ok = false;
    const int32_t index = t.trimmed().toInt(&ok);
    return ok ? index : 0;
}

QIcon ClsArcOp::GetIconPicture(const QString& name, bool large, QString& key)
{
    const QString src = GetTypeIconSource(name);
    const QSize size = large ? (imgLarge_ ? imgLarge_->ImageSize() : QSize(32, 32))
                             : (imgSmall_ ? imgSmall_->ImageSize() : QSize(16, 16));
    QIcon icon;
    if (src == u"Shell32") {
        key = large ? kFolderKeyLarge : kFolderKey;
        icon = OneSize(ShellIcon(3), size);
    } else if (src == u"FILE") {
        key = large ? kFileKeyLarge : kFileKey;
        icon = OneSize(ShellIcon(0), size);
    } else if (src == u"EXE") {
        key = large ? kProgramKeyLarge : kProgramKey;
        icon = OneSize(ShellIcon(2), size);
    } else {
        const int32_t index = GetTypeIconIndex(name);
        key = src + (large ? QStringLiteral(":Large") : QStringLiteral(":")) + QString::number(index);
        icon = src.isEmpty() ? QIcon() : OneSize(QIcon::fromTheme(src), size);
    }
    if (icon.isNull()) {
        key = large ? kFileKeyLarge : kFileKey;
        icon = OneSize(ShellIcon(0), size);
    }
    return icon;
}

QIcon ClsArcOp::GetSmallIconPicture(const QString& name) { return GetIconPicture(name, false, smallIconKey_); }

QIcon ClsArcOp::GetLargeIconPicture(const QString& name) { return GetIconPicture(name, true, largeIconKey_); }

int ClsArcOp::EnsureSmallIcon(const QString& name)
{
    const QIcon picture = GetSmallIconPicture(name);
    if (imgSmall_ && !imgSmall_->Exists(smallIconKey_))
        imgSmall_->Add(smallIconKey_, picture);
    return 0;
}

int ClsArcOp::EnsureLargeIcon(const QString& name)
{
    const QIcon picture = GetLargeIconPicture(name);
    if (imgLarge_ && !imgLarge_->Exists(largeIconKey_))
        imgLarge_->Add(largeIconKey_, picture);
    return 0;
}

namespace ClassMdl {

QString GetFileTypeText(const QString& path)
{
    ClsArcOp op;
    return op.GetFileTypeEx(path);
}

}
