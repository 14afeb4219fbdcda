#pragma once

#include <QString>

#include <cstddef>
#include <cstring>

// Text of a fixed-size, NUL-terminated UTF-8 field that an archiver library filled; the whole field when it has
// no NUL, so that a library that fills the field to the brim never makes us read past it.
inline QString FieldText(const char* field, size_t size)
{
    const void* nul = std::memchr(field, 0, size);
    const size_t n = nul ? size_t(static_cast<const char*>(nul) - field) : size;
    return QString::fromUtf8(field, qsizetype(n));
}

template <size_t N> QString FieldText(const char (&field)[N]) { return FieldText(field, N); }
