// Listers that read the file, or a library's text listing of it, themselves: SZDD-compressed files, ish
// listings and virtual CD images.
#include "engine/detect/SzddName.h"
#include "contents/ClsArcOp.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QtEndian>

#include <stdexcept>

#include "ArchiverCommon.h"
#include "contents/CellText.h"
#include "forms/ListView.h"
#include "platform/ArchiverLoader.h"
#include "services/IniAccess.h"
#include "services/NumericText.h"
#include "services/PathText.h"

using namespace CellText;

namespace {

constexpr int L = ListView::lvwColumnLeft;
constexpr int R = ListView::lvwColumnRight;

constexpr int kIshBufferLength = 32767;
constexpr int kImageHeadBytes = 65536;
constexpr int kTrackRecordSize = 137;
constexpr int kFirstTrackRecord = 512;

[[noreturn]] void FileNotFound(const QString& path)
{
    throw std::runtime_error(QStringLiteral("ファイルが見つかりません。\n%1").arg(path).toStdString());
}

[[noreturn]] void BadListing(const QString& line)
{
    throw std::runtime_error(QStringLiteral("型が一致しません。\n%1").arg(line).toStdString());
}

// The ish information line: size, two blanks, date token, a blank, time token, a blank, the rest.
struct IshTokens {
    qsizetype twoBlanks = -1;   // where the two blanks start
    qsizetype dateEnd = -1;     // the blank after the date token
    qsizetype timeEnd = -1;     // the blank after the time token
};

IshTokens IshSplit(const QString& line)
{
    IshTokens t;
    t.twoBlanks = line.indexOf(QStringLiteral("  "));
    if (t.twoBlanks < 0)
        return t;
    t.dateEnd = line.indexOf(u' ', t.twoBlanks + 2);
    if (t.dateEnd >= 0)
        t.timeEnd = line.indexOf(u' ', t.dateEnd + 1);
    return t;
}

}

void ClsArcOp::SetColumnsLz()
{
    AddColumns({{"(予想)格納ファイル名", L}, {"解凍後サイズ", R}, {"圧縮サイズ", R}, {"圧縮率", L}});
}

void ClsArcOp::SetColumnsIsh()
{
    AddColumns({{"格納ファイル名", L}, {"ファイルの種類", L}, {"解凍後サイズ", R}, {"日時", L}});
}

void ClsArcOp::SetColumnsFCD()
{
    AddColumns({{"トラック名", L}, {"トラックの種類", L}, {"開始セクタ", L}, {"終了セクタ", L}, {"", L}});
}

int64_t ClsArcOp::GetSzddExpandedSize(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        FileNotFound(path);
    QByteArray head = f.read(17);
    head.resize(17, '\0');   // a short file reads as zeros past its end
    // Read unsigned: the true size, also for a header that claims 2 GiB or more.
    return int64_t(qFromLittleEndian<quint32>(head.constData() + 10));
}

QString ClsArcOp::GuessExpandedName(const QString& path)
{
    return GuessSzddExpandedName(path);
}

QString ClsArcOp::SzddRatioText(int64_t fileLength, int64_t expandedSize)
{
    if (expandedSize == 0)
        return QStringLiteral("???%");
    // The quotient is cut to five characters of its general form, then shown as a percentage.
    const QString cut = GeneralNumber(double(fileLength) / double(expandedSize)).left(5);
    bool ok = false;
    const double shortQuotient = QLocale().toDouble(cut, &ok);
    // A quotient in exponent form, which only a damaged header gives, survives no cut.
    if (!ok)
        return QStringLiteral("???%");
    return GeneralNumber(shortQuotient * 100.0) + u'%';
}

void ClsArcOp::OpenArcLz()
{
    SetColumnsLz();
    if (LibraryMissing("lz32.dll", "Lz32.DLLが見つかりません"))
        return;
    const int64_t expanded = GetSzddExpandedSize(fileName_);
    const int64_t length = QFileInfo(fileName_).size();
    const QString name = GuessExpandedName(fileName_);
    const int item = AddEntryItem(name);
    lv_->SetSubItem(item, 1, FormatSizeKB(expanded));
    lv_->SetSubItem(item, 2, FormatSizeKB(length));
    lv_->SetSubItem(item, 3, SzddRatioText(length, expanded));
}

int64_t ClsArcOp::ParseIshSize(const QString& line)
{
    const IshTokens t = IshSplit(line);
    if (t.twoBlanks < 0)
        return 0;
    const std::optional<int32_t> size = FuncMdl::ParseLongText(line.left(t.twoBlanks));
    if (!size)
        BadListing(line);
    return *size;
}

QString ClsArcOp::ParseIshDate(const QString& line)
{
    const IshTokens t = IshSplit(line);
    if (t.dateEnd < 0)
        return QString();
    const QString token = line.mid(t.twoBlanks + 2, t.dateEnd - t.twoBlanks - 2);
    const qsizetype dash = token.indexOf(u'-');
    const std::optional<int32_t> years = dash < 0 ? std::nullopt : FuncMdl::ParseLongText(token.left(dash));
    if (!years)
        BadListing(line);
    QString rest = token.mid(dash);
    rest.replace(u'-', u'/');
    return QString::number(int64_t(*years) + 1900) + rest;
}

QString ClsArcOp::ParseIshTime(const QString& line)
{
    const IshTokens t = IshSplit(line);
    if (t.timeEnd < 0)
        return QString();
    return line.mid(t.dateEnd + 1, t.timeEnd - t.dateEnd - 1);
}

void ClsArcOp::OpenArcIsh()
{
    SetColumnsIsh();
    if (LibraryMissing("ish32.dll", "Ish32.DLLが見つかりません"))
        return;
    const platform::ArchiverLibrary lib{QStringLiteral("ish32.dll")};
    const auto fileList = lib.resolve<IshFileListFn>("IshFileList");
    if (!fileList) {
        FuncMdl::ShowMessage(QStringLiteral("Ish32.DLLが見つかりません"), 16, QString());
        return;
    }
    QByteArray buffer(kIshBufferLength + 1, '\0');
    // The result is not read: a failed listing leaves the buffer empty.
    fileList(QFile::encodeName(fileName_).constData(), buffer.data(), uint16_t(kIshBufferLength));
    buffer[kIshBufferLength] = '\0';
    QString text = QString::fromUtf8(buffer.constData());
    // Lines may end in LF or CR LF; either is one line end.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (text.startsWith(u' '))
        text.remove(0, 1);
    while (text.endsWith(u' '))
        text.chop(1);
    const QStringList lines = text.split(u'\n');
    const qsizetype n = lines.size() - 1;
    auto trimBlanks = [](QString s) {
        qsizetype a = 0, b = s.size();
        while (a < b && s[a] == u' ')
            ++a;
        while (b > a && s[b - 1] == u' ')
            --b;
        return s.mid(a, b - a);
    };
    for (qsizetype i = 8; i <= n - 2; i += 2) {
        const QString name = trimBlanks(lines[i]);
        const QString info = trimBlanks(lines[i + 1]);
        const int item = AddEntryItem(name);
        lv_->SetSubItem(item, 1, GetFileTypeEx(name));
        lv_->SetSubItem(item, 2, FormatSizeKB(ParseIshSize(info)));
        lv_->SetSubItem(item, 3, ParseIshDate(info) + u' ' + ParseIshTime(info));
    }
}

QByteArray ClsArcOp::ReadArchiveBytes(int64_t firstPosition, int lastIndex) const
{
    QByteArray buffer(lastIndex + 1, '\0');
    QFile f(fileName_);
    // A file that cannot be read leaves the buffer as it is: all zeros.
    if (!f.open(QIODevice::ReadOnly) || !f.seek(firstPosition - 1))
        return buffer;
    const qint64 got = f.read(buffer.data(), buffer.size());
    Q_UNUSED(got);   // bytes past the end of a short file stay zero
    return buffer;
}

void ClsArcOp::OpenFileFCD()
{
    // Every row of an image carries the image type's icons, whatever the icon flags say.
    EnsureSmallIcon(QStringLiteral("test.fcd"));
    EnsureLargeIcon(QStringLiteral("test.fcd"));
    const QByteArray head = ReadArchiveBytes(1, kImageHeadBytes - 1);
    SetColumnsFCD();
    const QString dataTrack = QStringLiteral("データトラック");
    if (head.mid(513, 5) == "CD001") {
        QByteArray label = head.mid(552, 32);
        const qsizetype blank = label.indexOf(' ');
        if (blank >= 0)
            label.truncate(blank);
        const int item = lv_->ListItemsAdd(QString::fromLatin1(label.constData()), largeIconKey_, smallIconKey_);
        lv_->SetSubItem(item, 1, dataTrack);
        lv_->SetSubItem(item, 2, QStringLiteral("0"));
        lv_->SetSubItem(item, 3, QStringLiteral("??????"));
        return;
    }
    for (int k = 0; kFirstTrackRecord + kTrackRecordSize * k + 8 < head.size(); ++k) {
        const qsizetype r = kFirstTrackRecord + qsizetype(kTrackRecordSize) * k;
        const uint8_t type = uint8_t(head[r + 8]);
        QString kind;
        if (type == 2)
            kind = QStringLiteral("オーディオトラック");
        else if (type == 3 || type == 5 || k == 0)
            kind = dataTrack;
        else
            break;
        const qsizetype nameEnd = head.indexOf('\0', r + 9);
        const QByteArray name = head.mid(r + 9, (nameEnd < 0 ? head.size() : nameEnd) - (r + 9));
        const int item = lv_->ListItemsAdd(QString::fromLatin1(name), largeIconKey_, smallIconKey_);
        lv_->SetSubItem(item, 1, kind);
        lv_->SetSubItem(item, 2, QString::number(qFromLittleEndian<quint32>(head.constData() + r)));
        lv_->SetSubItem(item, 3, QString::number(qFromLittleEndian<quint32>(head.constData() + r + 4)));
    }
}
