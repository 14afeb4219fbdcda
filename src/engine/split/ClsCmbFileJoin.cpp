// The six joiners of split-file sets: one frame, a payload rule per kind.
#include "engine/split/ClsCmbFile.h"

#include "engine/split/SplitJoin.h"
#include "engine/split/SplitParts.h"
#include "platform/MessageBox.h"
#include "platform/WindowHandle.h"
#include "services/IniAccess.h"

#include <optional>

using SplitJoin::JoinError;

namespace {

const QString kAppTitle = QString::fromLatin1(platform::kApplicationTitle);

[[noreturn]] void ThrowNoPayload(const QString& part)
{
    throw JoinError(QStringLiteral("分割ファイルに結合するデータがありません: %1").arg(part));
}

[[noreturn]] void ThrowBadHeader(const QString& part)
{
    throw JoinError(QStringLiteral("分割ファイルのヘッダーが正しくありません: %1").arg(part));
}

// A part's payload [begin, size - trailer), which must hold at least one byte.
std::pair<qint64, qint64> Payload(const QString& part, qint64 size, qint64 begin, qint64 trailer = 0)
{
    const qint64 end = size - trailer;
    if (end <= begin)
        ThrowNoPayload(part);
    return {begin, end};
}

// Type 2 first part: the data follows the first byte 0x01 of its first 257 bytes.
qint64 GetJdiv2DataStart(const QString& part)
{
    const QByteArray head = SplitJoin::ReadHeader(part, 257);
    const qsizetype k = head.indexOf('\x01');
    if (k < 0)
        ThrowBadHeader(part);
    return k + 1;
}

// Type 3 first part: the data follows the first pair 0x01 0x00 of its first 1025 bytes; without one it starts
// at offset 2. A lone 0x01 in the last byte read leaves the pair undecided.
qint64 GetJdiv3DataStart(const QString& part)
{
    const QByteArray head = SplitJoin::ReadHeader(part, 1025);
    for (qsizetype k = 0; k < head.size(); ++k) {
        if (head[k] != '\x01')
            continue;
        if (k + 1 >= head.size())
            ThrowBadHeader(part);
        if (head[k + 1] == '\0')
            return k + 2;
    }
    return 2;
}

// Every Riz part carries its header length as three characters: at 7 when it starts with "0", else at 8.
qint64 GetRizHeaderLength(const QString& part)
{
    const QByteArray head = SplitJoin::ReadHeader(part, 513);
    bool ok = false;
    const int h = head.mid(head[0] == '0' ? 7 : 8, 3).trimmed().toInt(&ok, 10);
    if (!ok || h < 0)
        ThrowBadHeader(part);
    return h;
}

}

void ClsCmbFile::Join(const QStringList& parts, bool skipEmptyParts, const PayloadOf& payloadOf)
{
    const QString savedCaption = hWnd_ != 0 ? platform::GetWindowCaption(hWnd_) : QString();
    auto restoreCaption = [&] {
        if (hWnd_ != 0)
            platform::SetWindowCaption(hWnd_, savedCaption);
    };

    std::optional<SplitJoin::JoinedFile> joined;
    try {
        if (parts.isEmpty())
            throw JoinError(QStringLiteral("結合する分割ファイルが見つかりません: %1").arg(fileName_));
        joined.emplace(outPut_);
        bool wroteAny = false;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const QString& part = parts[i];
            // A part missing now (also one that vanished since the list was made) is passed over.
            if (!SplitParts::IsListablePart(part))
                continue;
            const qint64 size = SplitJoin::PartSize(part);
            if (skipEmptyParts && size == 0)
                continue;
            if (hWnd_ != 0)
                platform::SetWindowCaption(hWnd_, part + QStringLiteral(" を結合中です。"));
            const auto [begin, end] = payloadOf(part, size, i == 0);
            joined->append(part, begin, end);
            wroteAny = true;
        }
        // With nothing to write there is no joined file, and whatever bore its name stays as it was.
        if (wroteAny)
            joined->commit();
        else
            joined->discard();
        restoreCaption();
    } catch (const std::exception& e) {
        restoreCaption();
        const auto* join = dynamic_cast<const JoinError*>(&e);
        FuncMdl::ShowMessage(join ? join->text() : QString::fromLocal8Bit(e.what()), 16, kAppTitle);
        // Only the work file is ours to remove: a file that had the target's name before the join is untouched.
        if (joined && !joined->discard()) {
            FuncMdl::ShowMessage(QStringLiteral("作業ファイルを削除できませんでした。\r\n\r\n作業ファイル: ")
                                     + joined->workPath(),
                                 64, kAppTitle);
        }
    }
}

void ClsCmbFile::FileCombine()
{
    Join(SplitParts::ListNormalParts(fileName_), true,
         [](const QString& part, qint64 size, bool) { return Payload(part, size, 0); });
}

void ClsCmbFile::FileCombineJydiv1()
{
    Join(SplitParts::ListJdivParts(fileName_), false,
         [](const QString& part, qint64 size, bool first) { return Payload(part, size, first ? 24 : 0); });
}

void ClsCmbFile::FileCombineJydiv2()
{
    Join(SplitParts::ListJdivParts(fileName_), false, [](const QString& part, qint64 size, bool first) {
        return Payload(part, size, first ? GetJdiv2DataStart(part) : 1);
    });
}

void ClsCmbFile::FileCombineJydiv3()
{
    Join(SplitParts::ListJdivParts(fileName_), false, [](const QString& part, qint64 size, bool first) {
        return Payload(part, size, first ? GetJdiv3DataStart(part) : 13, 3);
    });
}

void ClsCmbFile::FileCombineRiz()
{
    Join(SplitParts::ListRizParts(fileName_), false,
         [](const QString& part, qint64 size, bool) { return Payload(part, size, GetRizHeaderLength(part)); });
}

void ClsCmbFile::FileCombineBunkatsuKun()
{
    Join(SplitParts::ListBKunParts(fileName_), false,
         [](const QString& part, qint64 size, bool first) { return Payload(part, size, first ? 31 : 0); });
}
