// Little-endian fields of archive headers.
#pragma once

#include <cstdint>

namespace arc {

// The width-byte field at p (width 1 to 4).
inline uint32_t LeN(const void* p, int width)
{
    const auto* b = static_cast<const uint8_t*>(p);
    uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | b[i];
    return v;
}

inline uint16_t Le16(const void* p) { return uint16_t(LeN(p, 2)); }
inline uint32_t Le32(const void* p) { return LeN(p, 4); }
inline uint64_t Le64(const void* p) { return uint64_t(Le32(p)) | (uint64_t(Le32(static_cast<const uint8_t*>(p) + 4)) << 32); }

// Stores the low width bytes of v at p.
inline void PutLeN(void* p, uint32_t v, int width)
{
    auto* b = static_cast<uint8_t*>(p);
    for (int i = 0; i < width; ++i, v >>= 8)
        b[i] = uint8_t(v);
}

}
