#include "platform/PeVersionInfo.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>

#include <vector>

namespace platform {

namespace {

uint16_t U16(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); }
uint32_t U32(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }

constexpr uint16_t kResourceTypeVersion = 16;
constexpr uint32_t kSubdirectoryBit = 0x80000000u;
constexpr qint64 kMaxVersionBlock = 1 << 20;  // the block's own length field is 16-bit; anything larger is junk

struct Section {
    uint32_t virtualAddress;
    uint32_t rawSize;
    uint32_t rawOffset;
};

// Reads ranges of a PE file addressed by relative virtual address, every range checked against its section.
class PeImage {
public:
    explicit PeImage(const QString& path) : file_(path) {}

    bool open()
    {
        // Only a regular file: opening a FIFO or a device to read it could wait forever.
        if (!QFileInfo(file_.fileName()).isFile() || !file_.open(QIODevice::ReadOnly))
            return false;
        const QByteArray dos = readAt(0, 64);
        if (dos.size() < 64 || dos[0] != 'M' || dos[1] != 'Z')
            return false;
        const qint64 peAt = U32(dos, 0x3C);
        const QByteArray coff = readAt(peAt, 24);
        if (coff.size() < 24 || !coff.startsWith(QByteArray("PE\0\0", 4)))
            return false;
        const uint16_t sectionCount = U16(coff, 6);
        const uint16_t optionalSize = U16(coff, 20);
        const QByteArray optional = readAt(peAt + 24, optionalSize);
        if (optional.size() < optionalSize || optionalSize < 2)
            return false;
        qsizetype countAt = 0;
        switch (U16(optional, 0)) {
        case 0x10B: countAt = 92; break;   // PE32
        case 0x20B: countAt = 108; break;  // PE32+
        default: return false;
        }
        const qsizetype resourceEntryAt = countAt + 4 + 2 * 8;
        if (optional.size() < resourceEntryAt + 8 || U32(optional, countAt) < 3)
            return false;
        resourceRva_ = U32(optional, resourceEntryAt);
        if (resourceRva_ == 0)
            return false;

        const QByteArray table = readAt(peAt + 24 + optionalSize, qint64(sectionCount) * 40);
        if (table.size() < qsizetype(sectionCount) * 40)
            return false;
        for (int i = 0; i < sectionCount; ++i) {
            const qsizetype at = qsizetype(i) * 40;
            sections_.push_back({U32(table, at + 12), U32(table, at + 16), U32(table, at + 20)});
        }
        return true;
    }

    // length bytes at rva, or an empty array when they do not lie wholly inside one section's file data.
    QByteArray readRva(uint64_t rva, qint64 length)
    {
        for (const Section& s : sections_) {
            if (rva < s.virtualAddress)
                continue;
            const uint64_t into = rva - s.virtualAddress;
            if (into + uint64_t(length) > s.rawSize)
                continue;
            const QByteArray bytes = readAt(qint64(s.rawOffset) + qint64(into), length);
            return bytes.size() == length ? bytes : QByteArray();
        }
        return {};
    }

    uint32_t resourceRva() const { return resourceRva_; }

private:
    QByteArray readAt(qint64 offset, qint64 length)
    {
        if (offset < 0 || length <= 0 || offset > file_.size() || length > file_.size() - offset)
            return {};
        if (!file_.seek(offset))
            return {};
        return file_.read(length);
    }

    QFile file_;
    uint32_t resourceRva_ = 0;
    std::vector<Section> sections_;
};

// The OffsetToData of an entry of the resource directory at dirOffset (relative to the resource root): the
// entry with the id wanted, or the first entry when wanted is negative. 0 when there is none.
std::optional<uint32_t> FindResourceEntry(PeImage& pe, uint32_t dirOffset, int wanted)
{
    const QByteArray head = pe.readRva(uint64_t(pe.resourceRva()) + dirOffset, 16);
    if (head.isEmpty())
        return std::nullopt;
    const int count = U16(head, 12) + U16(head, 14);
    for (int i = 0; i < count; ++i) {
        const QByteArray entry = pe.readRva(uint64_t(pe.resourceRva()) + dirOffset + 16 + uint64_t(i) * 8, 8);
        if (entry.isEmpty())
            return std::nullopt;
        const uint32_t name = U32(entry, 0);
        if (wanted < 0 || ((name & kSubdirectoryBit) == 0 && name == uint32_t(wanted)))
            return U32(entry, 4);
    }
    return std::nullopt;
}

// One node of the version block: length, value length, type, key, value, children, each aligned to 4 bytes.
struct VersionNode {
    qsizetype end = 0;
    QString key;
    qsizetype valueAt = 0;
    qsizetype valueBytes = 0;
    qsizetype childrenAt = 0;
};

qsizetype Align4(qsizetype at) { return (at + 3) & ~qsizetype(3); }

std::optional<VersionNode> ParseNode(const QByteArray& b, qsizetype at, qsizetype limit)
{
    if (at < 0 || at + 6 > limit)
        return std::nullopt;
    const qsizetype length = U16(b, at);
    if (length < 6)
        return std::nullopt;
    VersionNode node;
    node.end = std::min(at + length, limit);
    const uint16_t valueLength = U16(b, at + 2);
    const bool text = U16(b, at + 4) == 1;
    qsizetype p = at + 6;
    for (; p + 2 <= node.end && U16(b, p) != 0; p += 2)
        node.key.append(QChar(U16(b, p)));
    if (p + 2 > node.end)
        return std::nullopt;  // the key runs past its node
    node.valueAt = std::min(Align4(p + 2), node.end);
    node.valueBytes = std::min<qsizetype>(text ? qsizetype(valueLength) * 2 : valueLength, node.end - node.valueAt);
    node.childrenAt = std::min(Align4(node.valueAt + node.valueBytes), node.end);
    return node;
}

std::optional<VersionNode> FindChild(const QByteArray& b, const VersionNode& parent, const QString& key)
{
    qsizetype at = parent.childrenAt;
    while (at + 6 <= parent.end) {
        const auto child = ParseNode(b, at, parent.end);
        if (!child)
            return std::nullopt;
        if (child->key.compare(key, Qt::CaseInsensitive) == 0)
            return child;
        at = Align4(child->end);  // every node is at least 6 bytes long, so the walk always advances
    }
    return std::nullopt;
}

std::optional<VersionNode> Root(const QByteArray& block)
{
    const auto root = ParseNode(block, 0, block.size());
    if (!root || root->key != QLatin1String("VS_VERSION_INFO"))
        return std::nullopt;
    return root;
}

}

QByteArray ReadVersionInfoBlock(const QString& path)
{
    PeImage pe(path);
    if (!pe.open())
        return {};
    const auto byName = FindResourceEntry(pe, 0, kResourceTypeVersion);
    if (!byName || !(*byName & kSubdirectoryBit))
        return {};
    const auto byLanguage = FindResourceEntry(pe, *byName & ~kSubdirectoryBit, -1);
    if (!byLanguage || !(*byLanguage & kSubdirectoryBit))
        return {};
    const auto leaf = FindResourceEntry(pe, *byLanguage & ~kSubdirectoryBit, -1);
    if (!leaf || (*leaf & kSubdirectoryBit))
        return {};
    const QByteArray dataEntry = pe.readRva(uint64_t(pe.resourceRva()) + *leaf, 16);
    if (dataEntry.isEmpty())
        return {};
    const uint32_t size = U32(dataEntry, 4);
    if (size < 6 || size > kMaxVersionBlock)
        return {};
    const QByteArray block = pe.readRva(U32(dataEntry, 0), size);
    return Root(block) ? block : QByteArray();
}

std::optional<VersionTranslation> QueryVersionTranslation(const QByteArray& block)
{
    const auto root = Root(block);
    if (!root)
        return std::nullopt;
    const auto vars = FindChild(block, *root, QStringLiteral("VarFileInfo"));
    if (!vars)
        return std::nullopt;
    const auto translation = FindChild(block, *vars, QStringLiteral("Translation"));
    if (!translation || translation->valueBytes < 4)
        return std::nullopt;
    return VersionTranslation{U16(block, translation->valueAt), U16(block, translation->valueAt + 2)};
}

std::optional<QString> QueryVersionString(const QByteArray& block, const QString& table, const QString& name)
{
    const auto root = Root(block);
    if (!root)
        return std::nullopt;
    const auto strings = FindChild(block, *root, QStringLiteral("StringFileInfo"));
    if (!strings)
        return std::nullopt;
    const auto tableNode = FindChild(block, *strings, table);
    if (!tableNode)
        return std::nullopt;
    const auto value = FindChild(block, *tableNode, name);
    if (!value)
        return std::nullopt;
    // Writers disagree on whether a text's value length counts bytes or characters; the node's end is sure.
    QString text;
    for (qsizetype p = value->valueAt; p + 2 <= value->end && U16(block, p) != 0; p += 2)
        text.append(QChar(U16(block, p)));
    return text;
}

}
