#include "platform/ProfileFile.h"

#include "platform/WriteAll.h"

#include "WorkFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>
#include <vector>

namespace platform {
namespace {

enum class LineKind { Other, Section, Key };

struct Line {
    QByteArray bytes;      // the line as stored, without its line end
    LineKind kind = LineKind::Other;
    QString name;          // section or key name, trimmed
    QByteArray value;      // key lines: the raw text after "=", untrimmed
};

struct Profile {
    std::vector<Line> lines;
    QByteArray lineEnd = "\n";
    bool endsWithLineEnd = true;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

QByteArray TrimBlanks(const QByteArray& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.mid(begin, end - begin);
}

Line ClassifyLine(const QByteArray& bytes, bool firstLine)
{
    Line line;
    line.bytes = bytes;
    QByteArray text = bytes;
    if (firstLine && text.startsWith("\xEF\xBB\xBF")) text.remove(0, 3);   // a UTF-8 byte-order mark
    const QByteArray trimmed = TrimBlanks(text);
    if (trimmed.startsWith('[')) {
        qsizetype close = trimmed.indexOf(']');
        if (close < 0) close = trimmed.size();
        line.kind = LineKind::Section;
        line.name = QString::fromUtf8(TrimBlanks(trimmed.mid(1, close - 1)));
        return line;
    }
    const qsizetype eq = text.indexOf('=');
    if (eq >= 0) {
        line.kind = LineKind::Key;
        line.name = QString::fromUtf8(TrimBlanks(text.left(eq)));
        line.value = text.mid(eq + 1);
    }
    return line;
}

Profile Parse(const QByteArray& data)
{
    Profile profile;
    if (data.isEmpty()) return profile;
    const QList<QByteArray> raw = data.split('\n');
    bool sawCrLf = false;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        QByteArray bytes = raw[i];
        const bool last = i + 1 == raw.size();
        if (last && bytes.isEmpty()) break;                // the text after the final line end
        if (!last && bytes.endsWith('\r')) {
            bytes.chop(1);
            sawCrLf = true;
        }
        profile.lines.push_back(ClassifyLine(bytes, i == 0));
    }
    profile.endsWithLineEnd = data.endsWith('\n');
    if (sawCrLf) profile.lineEnd = "\r\n";
    return profile;
}

bool SameName(const QString& stored, const QString& wanted)
{
    return stored.compare(wanted, Qt::CaseInsensitive) == 0;
}

// Index of the first line of the first section named `section`, or -1.
qsizetype FindSection(const Profile& profile, const QString& section)
{
    for (size_t i = 0; i < profile.lines.size(); ++i) {
        const Line& line = profile.lines[i];
        if (line.kind == LineKind::Section && SameName(line.name, section)) return qsizetype(i);
    }
    return -1;
}

// The section's body runs from the line after its header up to the next section header.
qsizetype SectionEnd(const Profile& profile, qsizetype header)
{
    qsizetype i = header + 1;
    while (i < qsizetype(profile.lines.size()) && profile.lines[size_t(i)].kind != LineKind::Section) ++i;
    return i;
}

qsizetype FindKey(const Profile& profile, qsizetype header, const QString& key)
{
    const qsizetype end = SectionEnd(profile, header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const Line& line = profile.lines[size_t(i)];
        if (line.kind == LineKind::Key && SameName(line.name, key)) return i;
    }
    return -1;
}

QByteArray StoredValueText(const QByteArray& raw)
{
    QByteArray value = TrimBlanks(raw);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

// Cuts to at most maxBytes without splitting a UTF-8 sequence.
QByteArray CutUtf8(const QByteArray& text, qsizetype maxBytes)
{
    if (maxBytes <= 0) return {};
    if (text.size() <= maxBytes) return text;
    qsizetype cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.left(cut);
}

bool ReadWholeFile(const QString& path, QByteArray& data)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    data = file.readAll();
    return file.error() == QFile::NoError;
}

QByteArray Serialize(const Profile& profile)
{
    QByteArray out;
    for (size_t i = 0; i < profile.lines.size(); ++i) {
        out += profile.lines[i].bytes;
        if (i + 1 < profile.lines.size() || profile.endsWithLineEnd) out += profile.lineEnd;
    }
    return out;
}

// A work file beside the target, synced, then put in place of it; the folder is synced so the change lasts.
bool ReplaceFileAtomically(const QString& path, const QByteArray& data)
{
    QString target = path;
    const QFileInfo info(path);
    if (info.isSymLink() && !info.canonicalFilePath().isEmpty()) target = info.canonicalFilePath();
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) return false;

    const std::string targetPath = QFile::encodeName(target).toStdString();
    arc::Replacement out;
    return out.open(targetPath) == 0 && WriteAll(out.fd(), data.constData(), size_t(data.size()))
        && out.commit(arc::Replacement::ModeFor(targetPath)) == 0;
}

void CheckWritable(const QString& section, const QString& key, const QString& value)
{
    auto hasLineBreak = [](const QString& s) { return s.contains(u'\n') || s.contains(u'\r'); };
    const QString trimmedKey = key.trimmed();
    if (trimmedKey.isEmpty()) throw std::invalid_argument("profile key name is empty");
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value))
        throw std::invalid_argument("profile text holds a line break");
    if (value.toUtf8().size() > kProfileValueMaxBytes)
        throw std::invalid_argument("profile value is too long to read back whole");
    if (section.contains(u']')) throw std::invalid_argument("profile section name holds ']'");
    if (key.contains(u'=') || trimmedKey.startsWith(u'['))
        throw std::invalid_argument("profile key name holds '=' or starts with '['");
}

// Replaces the key's value, or adds the key at the end of its section, or the section at the end of the file.
void SetValue(Profile& profile, const QString& sectionName, const QString& keyName, const QByteArray& valueBytes)
{
    const qsizetype header = FindSection(profile, sectionName);
    if (header < 0) {
        profile.endsWithLineEnd = true;
        profile.lines.push_back(ClassifyLine("[" + sectionName.toUtf8() + "]", profile.lines.empty()));
        profile.lines.push_back(ClassifyLine(keyName.toUtf8() + "=" + valueBytes, false));
    } else if (const qsizetype at = FindKey(profile, header, keyName); at >= 0) {
        // Keep the stored spelling of the name; only the value changes.
        Line& line = profile.lines[size_t(at)];
        line.bytes = line.bytes.left(line.bytes.indexOf('=') + 1) + valueBytes;
        line.value = valueBytes;
    } else {
        qsizetype insertAt = header + 1;
        const qsizetype end = SectionEnd(profile, header);
        for (qsizetype i = header + 1; i < end; ++i)
            if (profile.lines[size_t(i)].kind == LineKind::Key) insertAt = i + 1;
        if (insertAt == qsizetype(profile.lines.size())) profile.endsWithLineEnd = true;
        profile.lines.insert(profile.lines.begin() + insertAt,
                             ClassifyLine(keyName.toUtf8() + "=" + valueBytes, false));
    }
}

}  // namespace

QString ReadProfileString(const QString& filePath, const QString& section, const QString& key,
                          const QString& defaultValue)
{
    QByteArray data;
    if (!ReadWholeFile(filePath, data)) return defaultValue;
    const Profile profile = Parse(data);
    const qsizetype header = FindSection(profile, section.trimmed());
    if (header < 0) return defaultValue;
    const qsizetype at = FindKey(profile, header, key.trimmed());
    if (at < 0) return defaultValue;
    return QString::fromUtf8(CutUtf8(StoredValueText(profile.lines[size_t(at)].value), kProfileValueMaxBytes));
}

void CheckProfileWrite(const ProfileWrite& write)
{
    CheckWritable(write.section, write.key, write.value);
}

bool WriteProfileString(const QString& filePath, const QString& section, const QString& key, const QString& value)
{
    const ProfileWrite one{section, key, value};
    return WriteProfileStrings(filePath, std::span<const ProfileWrite>(&one, 1));
}

bool WriteProfileStrings(const QString& filePath, std::span<const ProfileWrite> writes)
{
    for (const ProfileWrite& w : writes)
        CheckProfileWrite(w);

    QByteArray data;
    if (QFileInfo::exists(filePath) && !ReadWholeFile(filePath, data)) return false;
    Profile profile = Parse(data);
    for (const ProfileWrite& w : writes)
        SetValue(profile, w.section.trimmed(), w.key.trimmed(), w.value.toUtf8());
    return ReplaceFileAtomically(filePath, Serialize(profile));
}

}
