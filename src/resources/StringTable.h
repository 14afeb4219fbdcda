#pragma once

#include <QString>

#include <cstdint>

// The program's table of Japanese texts, ids 101 to 349. Every id in that span has a text; the ids that no range
// fills hold "なし". Texts are looked up when they are shown; nothing is cached.
namespace Resources {

// The text of `id`; "" for an id outside 101..349 (no caller asks for one).
QString LoadResString(int32_t id);

// First ids of the ranges, and the rules by which callers reach them.
inline constexpr int32_t FileTypeNameStrings = 101;      // 101 + type code 0-12
inline constexpr int32_t ImageTypeNameStrings = 131;     // 111 + type code 20-25
inline constexpr int32_t SplitFormatNameStrings = 141;   // six split-format names, read by no one
inline constexpr int32_t AccessErrorStrings = 161;       // type code - 39, codes 200 and 201
inline constexpr int32_t ToolbarTooltipStrings = 181;    // 180 + toolbar button index 1-27
inline constexpr int32_t ExtractPopupStrings = 221;      // 221 + type code 0-13
inline constexpr int32_t DllPurposeStrings = 251;        // 250 + library number 1-12 (= type code)
inline constexpr int32_t DllCreditStrings = 271;         // 270 + library number
inline constexpr int32_t DllFileNameStrings = 291;       // 290 + library number, padded to 12 characters
inline constexpr int32_t JoinPopupStrings = 311;         // 261 + split code 50-58
inline constexpr int32_t SplitTypeNameStrings = 341;     // 291 + split code 50-58

// The status bar's type name of a type code (0-12, 20-25, 50-58, 200, 201); 0 for any other code.
int32_t TypeNameStringId(int32_t typeCode);
// The file context menu's first caption: archives 1-12 and split sets 50-58; 0 for any other code.
int32_t PopupCaptionStringId(int32_t typeCode);

}
