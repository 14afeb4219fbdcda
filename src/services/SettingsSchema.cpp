#include "services/SettingsSchema.h"

#include "platform/FolderSlash.h"
#include "services/IniAccess.h"
#include "services/PathText.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace SettingsSchema {

int32_t ReadRawValue(const Key& key)
{
    return FuncMdl::ReadIniLong(key.sectionName(), key.keyName());
}

int32_t ReadValue(const Key& key)
{
    const int32_t value = ReadRawValue(key);
    if (key.ranged && (value < key.min || value > key.max)) return key.outside;
    return value;
}

bool ReadFlag(const Key& key)
{
    return ReadValue(key) == 1;
}

QString ReadText(const Key& key)
{
    return FuncMdl::ReadIniString(key.sectionName(), key.keyName());
}

QString ReadExistingFile(const Key& key)
{
    const QString path = ReadText(key);
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

void WriteValue(const Key& key, int32_t value)
{
    FuncMdl::WriteIniString(key.sectionName(), key.keyName(), QString::number(value));
}

void WriteFlag(const Key& key, bool on)
{
    WriteValue(key, on ? 1 : 0);
}

void WriteText(const Key& key, const QString& text)
{
    const bool blank = key.blankWhenEmpty && text.isEmpty();
    FuncMdl::WriteIniString(key.sectionName(), key.keyName(), blank ? QStringLiteral(" ") : text);
}

QString ListKeyName(const NumberedList& list, int index)
{
    return QString::fromLatin1(list.prefix) + QString::number(index);
}

QStringList ReadList(const NumberedList& list)
{
    QStringList entries;
    for (int i = 0; i < kListSlots; ++i) {
        const QString entry = FuncMdl::ReadIniString(QString::fromLatin1(list.section), ListKeyName(list, i));
        if (!entry.isEmpty()) entries << entry;
    }
    return entries;
}

void WriteList(const NumberedList& list, const QStringList& entries)
{
    for (int i = 0; i < kListSlots; ++i) {
        const QString entry = i < entries.size() ? entries[i] : QString();
        FuncMdl::WriteIniString(QString::fromLatin1(list.section), ListKeyName(list, i),
                                entry.isEmpty() ? QStringLiteral(" ") : entry);
    }
}

int32_t SfxScanSize()
{
    if (!ReadFlag(Gene_01::BufferSFX)) return 32767;
    const int32_t item = ReadValue(Gene_01::BufSFXSize);
    return item == kNoScanSizeItem ? 32767 : (item + 1) * 32 * 1024;
}

int64_t ListBufferSize()
{
    if (ReadValue(ListFile::ListFileSize) != 1) return 65536;
    const int32_t kib = ReadValue(ListFile::ListFileBufSize);
    return kib > 0 ? int64_t(kib) * 1024 : 0;
}

QString UserPatternOrAll()
{
    const QString pattern = ReadText(Gene_02::UserPattern);
    return pattern.isEmpty() ? QStringLiteral("*.*") : pattern;
}

QString ExamFileFolder()
{
    const QString stored = ReadText(ExamFile::ExamFilePath);
    if (!stored.isEmpty()) return stored;
    // An installed program's folder (/usr/bin) is not the user's to write to.
    const QString program = FuncMdl::GetAppPath();
    if (QFileInfo(program).isWritable()) return program;
    return platform::WithSlash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

}
