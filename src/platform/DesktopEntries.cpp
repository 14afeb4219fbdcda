/*
 * Finds installed applications by reading desktop entries, matches them to mime types and turns an
 * Exec line into an argument list. DesktopFiles collects ids and paths in XDG order, Load turns
 * one file into a DesktopApp or an invalid one, and the public lookups filter, sort or search the
 * result. Nothing is cached: each lookup reads the folders and files again, so changes on disk
 * show at the next call, and calls inside loops cost file access.
 */
#include "platform/DesktopEntries.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>

#include <algorithm>
#include <map>
#include <utility>

namespace platform {

namespace {

using Group = std::map<QString, QString>;

// The keys of one group of a desktop or mimeapps file; values keep their escapes.
Group ReadGroup(const QString& path, const QString& group)
{
    Group keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    QTextStream in(&file);
    bool inGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Any other header closes the group, so the Name and Exec of a "[Desktop Action ...]"
            // section do not mix with those of the main entry.
            inGroup = line == u'[' + group + u']';
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (inGroup && eq > 0)
            keys.emplace(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());   // the first of a key counts
    }
    return keys;
}

QString Unescape(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash before any other character yields that character, so a doubled one becomes a
        // single one; a lone backslash at the end of the value is kept.
        if (value[i] == u'\\' && i + 1 < value.size()) {
            const QChar c = value[++i];
            out += c == u's' ? QChar(u' ') : c == u'n' ? QChar(u'\n') : c == u't' ? QChar(u'\t')
                 : c == u'r' ? QChar(u'\r') : c;
        } else {
            out += value[i];
        }
    }
    return out;
}

QStringList SplitList(const QString& value)
{
    // Lists usually end in a semicolon: "text/plain;text/html;" gives two items, because empty
    // parts are skipped.
    QStringList items = Unescape(value).split(u';', Qt::SkipEmptyParts);
    for (QString& s : items)
        s = s.trimmed();
    return items;
}

QString LocalizedName(const Group& g)
{
    const QString lang = QLocale().name();   // "ja_JP"
    // From the most specific to the general: for ja_JP the keys tried are Name[ja_JP], Name[ja]
    // and Name.
    for (const QString& key : {"Name[" + lang + "]", "Name[" + lang.section(u'_', 0, 0) + "]", QString("Name")}) {
        const auto it = g.find(key);
        if (it != g.end())
            return Unescape(it->second);
    }
    return {};
}

DesktopApp Load(const QString& id, const QString& file)
{
    const Group g = ReadGroup(file, QStringLiteral("Desktop Entry"));
    auto value = [&g](const char* key) {
        const auto it = g.find(QLatin1String(key));
        return it == g.end() ? QString() : it->second;
    };
    // An invalid entry is returned as a default DesktopApp, whose empty id is what isValid tests;
    // callers have to check it.
    if (value("Type") != u"Application" || value("Hidden") == u"true" || value("Exec").isEmpty())
        return {};
    const QString tryExec = Unescape(value("TryExec"));
    // TryExec may be a bare program name, looked up on the PATH, or a path to an executable file;
    // the entry is dropped only when both tests fail.
    if (!tryExec.isEmpty() && QStandardPaths::findExecutable(tryExec).isEmpty() && !QFileInfo(tryExec).isExecutable())
        return {};
    DesktopApp app;
    app.id = id;
    app.name = LocalizedName(g);
    app.exec = Unescape(value("Exec"));
    app.mimeTypes = SplitList(value("MimeType"));
    app.terminal = value("Terminal") == u"true";
    return app;
}

// Desktop ids are the path below an applications folder with "/" turned into "-"; the first folder of the XDG
// order that has an id wins.
using DesktopFileList = QList<std::pair<QString, QString>>;   // id, file

// base stays the same through the recursion while dir descends, so the id covers the whole path
// below base: kde/viewer.desktop becomes kde-viewer.desktop.
void Collect(const QString& base, const QString& dir, QSet<QString>& seen, DesktopFileList& files)
{
    const QDir d(dir);
    for (const QFileInfo& fi : d.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (fi.isDir()) {
            Collect(base, fi.filePath(), seen, files);
        } else if (fi.suffix() == u"desktop") {
            const QString id = QDir(base).relativeFilePath(fi.filePath()).replace(u'/', u'-');
            if (!seen.contains(id)) {
                // The id is taken before the file's content is read. A user's entry with
                // Hidden=true therefore still masks a system entry with the same id, although Load
                // rejects it later.
                seen.insert(id);
                files.append({id, fi.filePath()});
            }
        }
    }
}

DesktopFileList DesktopFiles()
{
    DesktopFileList files;
    QSet<QString> seen;
    for (const QString& base : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
        Collect(base, base, seen, files);
    return files;
}

// Every usable entry, in the XDG order: the user's own entries before the system's.
QList<DesktopApp> ApplicationsInOrder()
{
    QList<DesktopApp> apps;
    for (const auto& [id, file] : DesktopFiles()) {
        DesktopApp app = Load(id, file);
        if (app.isValid())
            apps.append(app);
    }
    return apps;
}

QStringList TypeAndAncestors(const QString& mimeType)
{
    // The type as given stays first and its ancestors come last, an order DefaultApplicationFor
    // relies on. A type unknown to the mime database yields only itself.
    QStringList types{mimeType};
    const QMimeType t = QMimeDatabase().mimeTypeForName(mimeType);
    if (t.isValid()) {
        if (t.name() != mimeType)
            types << t.name();   // an alias resolved
        types << t.allAncestors();
    }
    return types;
}

QStringList MimeAppsLists()
{
    QStringList files;
    // The configuration folders go before the application folders, and the first list with a
    // usable default wins.
    for (const QString& d : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        files << d + "/mimeapps.list";
    for (const QString& d : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
        files << d + "/mimeapps.list" << d + "/defaults.list";
    return files;
}

}

QList<DesktopApp> AllApplications()
{
    QList<DesktopApp> apps = ApplicationsInOrder();
    // The stable sort leaves entries with equal names in XDG order.
    std::stable_sort(apps.begin(), apps.end(),
                     [](const DesktopApp& a, const DesktopApp& b) { return a.name.localeAwareCompare(b.name) < 0; });
    return apps;
}

DesktopApp ApplicationById(const QString& id)
{
    for (const auto& [entryId, file] : DesktopFiles()) {
        // The first match ends the search even if Load finds the entry unusable, in which case the
        // result is invalid.
        if (entryId == id)
            return Load(entryId, file);
    }
    return {};
}

DesktopApp DefaultApplicationFor(const QString& mimeType)
{
    const QStringList types = TypeAndAncestors(mimeType);
    const QStringList lists = MimeAppsLists();
    // The type is the outer loop, so an application that merely names the exact type beats a
    // default set for one of its ancestors. Within one type, the lists are tried before the
    // entries' own MimeType keys.
    for (const QString& type : types) {
        for (const QString& list : lists) {
            const Group defaults = ReadGroup(list, QStringLiteral("Default Applications"));
            const auto it = defaults.find(type);
            if (it == defaults.end())
                continue;
            // A default may name several ids; those not installed or not usable are passed over
            // for the next one.
            for (const QString& id : SplitList(it->second)) {
                const DesktopApp app = ApplicationById(id);
                if (app.isValid())
                    return app;
            }
        }
        for (const DesktopApp& app : ApplicationsInOrder()) {
            if (app.mimeTypes.contains(type))
                return app;
        }
    }
    return {};
}

QList<DesktopApp> ApplicationsFor(const QString& mimeType)
{
    QList<DesktopApp> apps;
    const DesktopApp def = DefaultApplicationFor(mimeType);
    if (def.isValid())
        apps.append(def);
    const QStringList types = TypeAndAncestors(mimeType);
    for (const DesktopApp& app : AllApplications()) {
        // Keeps the default from appearing twice. Without a default, def.id is empty and matches
        // no entry, as the applications listed here all have an id.
        if (app.id == def.id)
            continue;
        if (std::any_of(types.begin(), types.end(), [&app](const QString& t) { return app.mimeTypes.contains(t); }))
            apps.append(app);
    }
    return apps;
}

// Works in two passes, first splitting into words and then replacing field codes word by word, so
// blanks in the file or application name cannot split an argument. For the line view --title=%c
// %U, the name My Viewer and the file /tmp/a b.png, the result is three arguments: view,
// --title=My Viewer and /tmp/a b.png.
QStringList ExpandExec(const QString& exec, const QString& file, const QString& appName)
{
    // Split into words: blanks separate, double quotes group, and inside quotes a backslash escapes " ` $ \.
    QStringList words;
    // Runs parallel to words; a word with a quoted part anywhere counts as quoted and is not
    // compared with the stand-alone codes below.
    QList<bool> quoted;
    QString word;
    bool inQuotes = false, hasWord = false, wasQuoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (inQuotes) {
            if (c == u'"') {
                inQuotes = false;
            } else if (c == u'\\' && i + 1 < exec.size() && QStringView(u"\"`$\\").contains(exec[i + 1])) {
                word += exec[++i];
            } else {
                word += c;
            }
        } else if (c == u'"') {
            // Setting hasWord here makes an empty pair of quotes count as an empty argument.
            inQuotes = hasWord = wasQuoted = true;
        } else if (c == u' ' || c == u'\t') {
            if (hasWord) {
                words << word;
                quoted << wasQuoted;
            }
            word.clear();
            hasWord = wasQuoted = false;
        } else {
            word += c;
            hasWord = true;
        }
    }
    // A quote left open makes the line unusable, and the empty list tells the caller so.
    if (inQuotes)
        return {};
    if (hasWord) {
        words << word;
        quoted << wasQuoted;
    }

    QStringList argv;
    bool fileUsed = false;
    for (qsizetype w = 0; w < words.size(); ++w) {
        const QString& src = words[w];
        if (!quoted[w] && (src == u"%f" || src == u"%F" || src == u"%u" || src == u"%U")) {
            if (!fileUsed)
                argv << file;   // one file per start: the list codes get that one file too
            fileUsed = true;
            continue;
        }
        if (!quoted[w] && src == u"%i")
            continue;           // no icon is handed over
        QString out;
        for (qsizetype i = 0; i < src.size(); ++i) {
            // A percent sign at the very end of a word has no code after it and is kept as it is.
            if (src[i] != u'%' || i + 1 >= src.size()) {
                out += src[i];
                continue;
            }
            const QChar code = src[++i];
            if (code == u'%')
                out += u'%';
            else if (code == u'c')
                out += appName;
            // every other field code (%k, %d, %n, ... and file codes inside a word) is dropped
        }
        argv << out;
    }
    // Tested before the file is added, since otherwise a line that yields no words would return
    // the file in the program's place.
    if (argv.isEmpty())
        return {};
    if (!fileUsed)
        argv << file;
    return argv;
}

}
