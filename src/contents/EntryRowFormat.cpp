#include "contents/EntryRowFormat.h"

#include "contents/CellText.h"

using namespace CellText;

uint32_t EntryRowFormat::Keep(const QString& text)
{
    const auto it = numbers_.constFind(text);
    if (it != numbers_.cend())
        return *it;
    const uint32_t n = uint32_t(texts_.size());
    texts_.push_back(text);
    numbers_.insert(text, n);
    return n;
}

QString EntryRowFormat::CellText(const ListRecord& r, int column) const
{
    if (column < 1 || size_t(column) > columns_.size())
        return {};
    switch (columns_[size_t(column - 1)]) {
    case Cell::Type: return r.typeText < texts_.size() ? texts_[r.typeText] : QString();
    case Cell::Unpacked: return FormatSizeKB(int64_t(r.size));
    case Cell::Packed: return FormatSizeKB(int64_t(r.packedSize));
    case Cell::Crc: return FormatCrcHex(r.crc, crcDigits_);
    case Cell::Attributes: return r.attributeText < texts_.size() ? texts_[r.attributeText] : QString();
    case Cell::Ratio: return FormatRatioText(r.ratio);
    case Cell::Stamp: return FormatDosStamp(r.dosDate, r.dosTime);
    }
    return {};
}
