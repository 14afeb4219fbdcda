// The ISH library's entry points for the tests, and a maker of small jis7 ISH texts (header record three times,
// data lines, the vertical and the diagonal check line), so that hostile headers can be written.
#pragma once

#include "ArchiverCommon.h"
#include "LegacyFixtures.h"
#include "platform/ArchiverLoader.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

struct IshApi {
    platform::ArchiverLibrary lib{QStringLiteral("Ish32.dll")};
    IshCommandFn ish = lib.resolve<IshCommandFn>("Ish");
    IshFileListFn fileList = lib.resolve<IshFileListFn>("IshFileList");
    IshGetVersionFn version = lib.resolve<IshGetVersionFn>("IshGetVersion");
    bool complete() const { return ish && fileList && version; }

    // Decodes archive into out as the program's command line does (/f=, or /Y entry /f=).
    int decode(const QString& archive, const QString& out, const QString& entry = {}) const
    {
        QString line = Quote(archive) + u' ';
        if (!entry.isEmpty())
            line += QStringLiteral("/Y ") + Quote(entry) + u' ';
        line += QStringLiteral("/f=") + Quote(out + u'/');
        return ish(0, line.toUtf8().constData());
    }
    QString list(const QString& archive, int* result = nullptr, uint16_t size = 32767) const
    {
        QByteArray buf(size, '\0');
        const int r = fileList(QFile::encodeName(archive).constData(), buf.data(), size);
        if (result)
            *result = r;
        return QString::fromUtf8(buf.constData());
    }
    static QString Quote(const QString& s)
    {
        QString q = s;
        q.replace(u'"', QStringLiteral("\"\""));
        return u'"' + q + u'"';
    }
};

namespace ishmake {

inline uint16_t Crc16(const QByteArray& b)
{
    uint16_t crc = 0xFFFF;
    for (char ch : b) {
        crc ^= uint16_t(uint8_t(ch) << 8);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
    }
    return crc;
}

// The 63-byte jis7 record of a sequence number and 60 bytes, its CRC appended; then its line of 78 characters.
inline QByteArray Jis7Line(uint8_t seq, const QByteArray& payload)
{
    QByteArray r(1, char(seq));
    r += payload.left(60).leftJustified(60, '\0');
    const uint16_t crc = uint16_t(~Crc16(r));
    r.append(char(crc >> 8)).append(char(crc & 0xFF));
    static const QByteArray symbols = [] {
        QByteArray s;
        for (int c = 0x21; c <= 0x7E; ++c)
            if (c != '#' && c != '.' && c != '`')
                s.append(char(c));
        return s;
    }();
    QByteArray line;
    uint64_t acc = 0;
    int count = 0, at = 0;
    const auto take = [&](int n) {
        while (count < n) {
            acc |= uint64_t(at < r.size() ? uint8_t(r[at]) : 0) << count;
            ++at;
            count += 8;
        }
        const uint32_t v = uint32_t(acc & ((1u << n) - 1));
        acc >>= n;
        count -= n;
        return v;
    };
    for (int i = 0; i < 4; ++i)
        line.append(symbols[int(take(6))]);
    for (int i = 0; i < 37; ++i) {
        const uint32_t v = take(13);
        line.append(symbols[int(v / 91)]).append(symbols[int(v % 91)]);
    }
    return line;
}

// A jis7 text of one file (one block: at most 3598 bytes). name: the 8.3 fields, 11 bytes, space-padded. With a
// volume number the header is that volume's of a set of claimedSize bytes in perVolume-byte volumes, and data is
// the volume's slice.
inline QByteArray Jis7Text(const QByteArray& name11, const QByteArray& data, uint32_t claimedSize = 0xFFFFFFFF,
                           uint8_t volume = 0, uint32_t perVolume = 0)
{
    const int M = 61;
    QByteArray h(60, '\0');
    const uint32_t size = claimedSize == 0xFFFFFFFF ? uint32_t(data.size()) : claimedSize;
    for (int i = 0; i < 4; ++i)
        h[2 + i] = char((size >> (8 * i)) & 0xFF);
    h[6] = 63;
    h[8] = 62;
    h[10] = 16;
    h[11] = 13;
    h.replace(12, 11, name11.leftJustified(11, ' ', true));
    h[24] = 0x00;
    h[25] = 1;
    h[26] = 3;
    if (volume) {
        h[1] = char(volume);
        h[26] = 0x1F;
        for (int i = 0; i < 4; ++i)
            h[40 + i] = char((perVolume >> (8 * i)) & 0xFF);
    }
    QByteArray text = "<<< made for the tests >>>\n";
    for (int i = 0; i < 3; ++i)
        text += Jis7Line(0, h.mid(1)) + "\n";
    QByteArray payload = data;
    const uint16_t crc = uint16_t(~Crc16(data));
    payload.append(char(crc >> 8)).append(char(crc & 0xFF));
    const int lines = int((payload.size() + 59) / 60);
    payload = payload.leftJustified(lines * 60, '\0');
    // Rows 1 ... M of M bytes: the data lines, absent lines as [n, 0, ...], then the vertical line.
    QList<QByteArray> rows(M + 1, QByteArray(M, '\0'));
    for (int n = 1; n < M; ++n) {
        rows[n][0] = char(n);
        if (n <= lines)
            rows[n].replace(1, 60, payload.mid((n - 1) * 60, 60));
    }
    rows[M][0] = char(M);
    for (int i = 1; i < M; ++i) {
        int sum = 0;
        for (int n = 1; n < M; ++n)
            sum += uint8_t(rows[n][i]);
        rows[M][i] = char(-sum & 255);
    }
    QByteArray diagonal(60, '\0');
    for (int t = 1; t < M; ++t) {
        int sum = 0;
        for (int n = 1; n <= M; ++n)
            sum += uint8_t(rows[n][((t + n - 2) % M + M) % M]);
        diagonal[t - 1] = char(-sum & 255);
    }
    for (int n = 1; n <= lines; ++n)
        text += Jis7Line(uint8_t(n), rows[n].mid(1)) + "\n";
    text += Jis7Line(uint8_t(M), rows[M].mid(1)) + "\n";
    text += Jis7Line(63, diagonal) + "\n";
    return text;
}

}
