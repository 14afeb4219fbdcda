#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace FuncMdl {

// Numeric text to a 32-bit signed number, as settings values are read: blanks around the number, a sign, a
// fraction and an exponent are allowed ("  12 ", "-3", "2.5", "1e3"); a fraction is rounded to the nearest whole
// number with a half going to the even one (2.5 gives 2, 3.5 gives 4), exactly, without floating point. Empty
// text, anything that is not a number and a value outside -2147483648..2147483647 give nothing.
std::optional<int32_t> ParseLongText(const QString& text);

}
