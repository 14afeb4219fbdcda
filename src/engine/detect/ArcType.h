#pragma once

#include <cstdint>

// What a file is: every decision about a file (which library lists, extracts or joins it, which commands are
// offered, which name and icon it gets) rests on this one number. Stored and compared as a 32-bit signed value.
enum ArcType : int32_t {
    ArcTypeUnknown = 0,
    ArcTypeLzh = 1,
    ArcTypeZip = 2,
    ArcTypeCab = 3,
    ArcTypeRar = 4,
    ArcTypeBga = 5,          // BZA or GZA
    ArcTypeYz1 = 6,
    ArcTypeAce = 7,
    ArcTypeArj = 8,
    ArcTypeIsh = 9,
    ArcTypeGca = 10,
    ArcTypeTar = 11,         // tar and its compressed forms
    ArcTypeMsCompress = 12,  // "SZDD" expansion format

    ArcTypeFcdCd = 20,
    ArcTypeUpx = 21,
    ArcTypeFcdDvd = 22,
    ArcTypeFcdCompressedCd = 23,
    ArcTypeFcdRawCd = 24,
    ArcTypeFcdCompressedRawCd = 25,

    ArcTypeJydiv1 = 50,
    ArcTypeJydiv2 = 51,
    ArcTypeJydiv3 = 52,
    ArcTypeRiz = 53,
    ArcTypeBunkatsuKun = 54,
    ArcTypeNormal000 = 55,
    ArcTypeNormal001 = 56,
    ArcTypeNormal0 = 57,
    ArcTypeNormal1 = 58,

    ArcTypeNoAccess = 200,   // cannot be opened for reading
    ArcTypeEmpty = 201,      // 0 bytes long
};

// Id of the type's name in the string table; 0 for a number that is no member.
constexpr int32_t ArcTypeStringId(int32_t code)
{
    if (code >= ArcTypeUnknown && code <= ArcTypeMsCompress)
        return 101 + code;
    if (code >= ArcTypeFcdCd && code <= ArcTypeFcdCompressedRawCd)
        return 111 + code;
    if (code >= ArcTypeJydiv1 && code <= ArcTypeNormal1)
        return 291 + code;
    if (code == ArcTypeNoAccess || code == ArcTypeEmpty)
        return code - 39;
    return 0;
}

constexpr bool IsSplitSetType(int32_t code) { return code >= ArcTypeJydiv1 && code <= ArcTypeNormal1; }
