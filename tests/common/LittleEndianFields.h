#pragma once

#include <QByteArray>
#include <QtEndian>

#include <cstdint>

// Little-endian fields written into a test file's bytes at a given offset; the bytes grow with zeros as needed.
inline void PutLe16(QByteArray& b, qsizetype at, uint16_t v)
{
    if (b.size() < at + 2)
        b.resize(at + 2, '\0');
    qToLittleEndian<quint16>(v, b.data() + at);
}

inline void PutLe32(QByteArray& b, qsizetype at, uint32_t v)
{
    if (b.size() < at + 4)
        b.resize(at + 4, '\0');
    qToLittleEndian<quint32>(v, b.data() + at);
}

// The same fields appended at the end of the bytes.
inline void AppendLe16(QByteArray& b, uint16_t v) { PutLe16(b, b.size(), v); }
inline void AppendLe32(QByteArray& b, uint32_t v) { PutLe32(b, b.size(), v); }
