#include "services/PathText.h"

#include "platform/FolderSlash.h"
#include "platform/Mounts.h"
#include "platform/ProgramFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <system_error>

namespace FuncMdl {
namespace {

// value / divisor rounded half away from zero to `decimals` places, exactly, as "<whole><point><decimals>".
QString FixedText(qint64 value, qint64 divisor, int decimals)
{
    unsigned __int128 scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    const unsigned __int128 scaled = (static_cast<unsigned __int128>(value) * scale * 2 + divisor) / (2 * divisor);
    const quint64 whole = quint64(scaled / scale);
    const quint64 part = quint64(scaled % scale);
    QString text = QString::number(whole);
    if (decimals > 0)
        text += QLocale().decimalPoint() + QString::number(part).rightJustified(decimals, u'0');
    return text;
}

}  // namespace

QString GetFileNameOnly(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString GetParentPath(const QString& path)
{
    return path.left(path.lastIndexOf(u'/') + 1);
}

QString GetExtText(const QString& name)
{
    return name.mid(name.lastIndexOf(u'.') + 1);
}

QString GetBaseName(const QString& path)
{
    const QString name = GetFileNameOnly(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QString RemoveExt(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot < 0 ? path : path.left(dot);
}

QString GetDriveRoot(const QString& path)
{
    if (path.isEmpty()) return QString();
    // By the path's text, as the drive letter was: the volume whose mount point is the longest prefix.
    const QString root = platform::MountPointOf(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    return root.isEmpty() ? QStringLiteral("/") : root;
}

QString GetLastFolderName(const QString& path)
{
    return GetFileNameOnly(ReplaceChar(path, u'\\', QStringLiteral("/")));
}

QString ReplaceChar(const QString& text, QChar find, const QString& repl)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == find) out += repl;
        else out += c;
    }
    return out;
}

QString QuotePath(const QString& text)
{
    // An entry name may begin with "-" or "@"; unquoted, the libraries would read it as a switch or a response file.
    const bool leading = text.startsWith(u'-') || text.startsWith(u'@');
    if (!leading && !text.contains(u' ') && !text.contains(u',') && !text.contains(u'"')) return text;
    // A quote inside is doubled, so a name can never close the quoting early and add switches of its own.
    return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString UnquotePath(const QString& text)
{
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        return text.mid(1, text.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return text;
}

QString CutAtNull(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

QString GetAppPath()
{
    return platform::WithSlash(platform::ProgramFolder());
}

QString GetFileSizeText(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists()) throw std::system_error(std::make_error_code(std::errc::no_such_file_or_directory));
    if (info.isDir()) throw std::system_error(std::make_error_code(std::errc::is_a_directory));
    // The size is 64-bit: files of 2 GiB and more show their true size.
    const qint64 n = info.size();
    constexpr qint64 KiB = 1024, MiB = 1024 * KiB, GiB = 1024 * MiB;
    if (n < KiB) return FixedText(n, KiB, 2) + QStringLiteral("KB");
    if (n < MiB) return FixedText(n, KiB, 1) + QStringLiteral("KB");
    if (n < 500 * MiB) return FixedText(n, MiB, 1) + QStringLiteral("MB");
    if (n < GiB) return FixedText(n, MiB, 2) + QStringLiteral("MB");
    return FixedText(n, GiB, 2) + QStringLiteral("GB");
}

QString GetFileDateText(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists()) return QStringLiteral("Unknown Date");
    const QDateTime modified = info.lastModified();
    if (!modified.isValid()) return QStringLiteral("Unknown Date");
    const QLocale locale;
    const QString date = locale.toString(modified.date(), QLocale::ShortFormat);
    const QTime time = modified.time();
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0) return date;   // whole seconds, as shown
    QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
    if (!timeFormat.contains(u's')) timeFormat.replace(QStringLiteral("mm"), QStringLiteral("mm:ss"));
    return date + u' ' + locale.toString(time, timeFormat);
}

QString GetShortPathText(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path) ? path : QString();
}

void SplitCommandLine(const QString& cmdLine, QStringList& args)
{
    if (cmdLine.isEmpty()) return;
    const QStringList tokens = cmdLine.split(u' ', Qt::KeepEmptyParts);
    qsizetype k = 0;
    QString collecting;
    bool inRun = false;
    for (const QString& token : tokens) {
        if (!inRun) {
            while (args.size() <= k) args.append(QString());
            if (!token.startsWith(u'"')) {
                args[k++] = token;
                continue;
            }
            inRun = true;
        }
        collecting += token + u' ';
        if (token.endsWith(u'"')) {
            // The run's tokens joined by single blanks, without the outer quotes; a lone quote gives "".
            args[k++] = collecting.size() >= 3 ? collecting.mid(1, collecting.size() - 3) : QString();
            collecting.clear();
            inRun = false;
        }
    }
}

}
