// SPDX-License-Identifier: MIT
#pragma once

// Whole-number arithmetic the way the stored formats and the twips geometry expect it:
// halves round to even, integer division rounds its operands first.

#include <QStringView>

#include <cstdint>

namespace platform {

// Nearest whole number, halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
std::int64_t RoundHalfEven(double value);

// a \ b: both operands rounded half-even, then divided and truncated towards zero.
// Division by a divisor that rounds to 0 raises Error 11.
std::int64_t IntDiv(double a, double b);

// Lenient number reading: blanks (space, tab, CR, LF) are skipped wherever they stand,
// an optional sign, digits with one decimal point, an optional exponent (E or D); reading
// stops at the first character that cannot continue the number; no digits give 0.
// "&H" and "&O" prefixes read hexadecimal and octal integers.
double Val(QStringView text);

// Conversions to the 16- and 32-bit integer kinds: rounded half-even, Error 6 (Overflow)
// when the result does not fit.
std::int16_t ToInt16(double value);
std::int32_t ToInt32(double value);

} // namespace platform
