// SPDX-License-Identifier: MIT
#include "numeric.h"

#include "error.h"

#include <cmath>
#include <limits>

namespace platform {

std::int64_t RoundHalfEven(double value)
{
    // NaN and infinities have no integer value, so they raise overflow before any rounding.
    if (!std::isfinite(value))
        throw Error(errors::Overflow, QStringLiteral("Overflow"));
    const double floor = std::floor(value);
    const double diff = value - floor;
    double result = floor;
    // Ties go to the even neighbour: 2.5 gives floor 2, diff 0.5 and fmod 0, so 2; 3.5 gives 4.
    // For -2.5, floor -3 is odd, so the result is -2.
    if (diff > 0.5 || (diff == 0.5 && std::fmod(floor, 2.0) != 0.0))
        result = floor + 1.0;
    // The bound is 2^63. A result at or above it, or below -2^63, would not fit in int64_t, so it
    // raises overflow instead of an undefined cast.
    if (result >= 9.2233720368547758e18 || result < -9.2233720368547758e18)
        throw Error(errors::Overflow, QStringLiteral("Overflow"));
    return static_cast<std::int64_t>(result);
}

std::int64_t IntDiv(double a, double b)
{
    // Both operands round first: IntDiv(7.5, 2) divides 8 by 2 and gives 4. IntDiv(-7, 2) gives
    // -3.
    const std::int64_t ia = RoundHalfEven(a);
    const std::int64_t ib = RoundHalfEven(b);
    // The zero check comes after rounding, so a divisor of 0.4 rounds to 0 and raises error 11.
    if (ib == 0)
        throw Error(11, QStringLiteral("Division by zero"));
    return ia / ib; // C++ truncates towards zero
}

namespace {

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

double ReadRadix(QStringView text, qsizetype i, int radix)
{
    double value = 0;
    bool any = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        // Blanks between digits are skipped, so "&H1 F" reads as 0x1F = 31.
        if (IsBlank(c))
            continue;
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - u'0';
        else if (radix == 16 && c.toUpper() >= u'A' && c.toUpper() <= u'F')
            digit = c.toUpper().unicode() - u'A' + 10;
        // The first character that is not a digit of the radix ends the number: "&O78" reads 7,
        // and an 8 or 9 cannot be an octal digit.
        if (digit < 0 || digit >= radix)
            break;
        // The value builds up as a double, so long inputs lose precision instead of overflowing.
        value = value * radix + digit;
        any = true;
    }
    return any ? value : 0.0;
}

} // namespace

double Val(QStringView text)
{
    qsizetype i = 0;
    auto skip = [&] {
        while (i < text.size() && IsBlank(text[i]))
            ++i;
    };
    skip();
    // A prefix needs at least one character after the '&'. A lone "&" falls through to the decimal
    // path and reads 0. "&H" with nothing after it reads 0 from ReadRadix.
    if (i + 1 < text.size() && text[i] == u'&') {
        const QChar kind = text[i + 1].toUpper();
        if (kind == u'H')
            return ReadRadix(text, i + 2, 16);
        if (kind == u'O')
            return ReadRadix(text, i + 2, 8);
    }

    std::string number;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        // Only a minus is kept. A plus is dropped, since strtod treats an unsigned number as
        // positive.
        if (text[i] == u'-')
            number += '-';
        ++i;
    }
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        // Blanks inside the number are skipped, as in ReadRadix, so "1 2 3" reads 123.
        if (IsBlank(c))
            continue;
        if (c >= u'0' && c <= u'9') {
            number += static_cast<char>(c.unicode());
            digits = true;
        } else if (c == u'.' && !point) {
            number += '.';
            point = true;
        } else {
            break;
        }
    }
    // Text with no digit (empty, "-", ".", "abc") reads 0 even when a sign or point was collected.
    if (!digits)
        return 0.0;

    // An exponent counts only when digits follow it.
    skip();
    // D is taken as an exponent marker like E, so "1.5D2" reads 150.
    if (i < text.size() && (text[i].toUpper() == u'E' || text[i].toUpper() == u'D')) {
        qsizetype j = i + 1;
        std::string exponent = "e";
        while (j < text.size() && IsBlank(text[j]))
            ++j;
        if (j < text.size() && (text[j] == u'-' || text[j] == u'+'))
            exponent += static_cast<char>(text[j++].unicode());
        bool expDigits = false;
        for (; j < text.size(); ++j) {
            const QChar c = text[j];
            if (IsBlank(c))
                continue;
            if (c < u'0' || c > u'9')
                break;
            exponent += static_cast<char>(c.unicode());
            expDigits = true;
        }
        // An exponent marker with no digits after it is dropped: "12E" and "12E+" both read 12.
        if (expDigits)
            number += exponent;
    }
    // The text passed to strtod holds only the sign, digits, at most one point and the exponent
    // that the loops above built.
    return std::strtod(number.c_str(), nullptr);
}

std::int16_t ToInt16(double value)
{
    const std::int64_t v = RoundHalfEven(value);
    // The check applies to the rounded value: 32766.5 rounds to 32766 and passes, while 32767.5
    // rounds to 32768 and raises overflow.
    if (v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max())
        throw Error(errors::Overflow, QStringLiteral("Overflow"));
    return static_cast<std::int16_t>(v);
}

std::int32_t ToInt32(double value)
{
    const std::int64_t v = RoundHalfEven(value);
    // As in ToInt16, rounding happens before the range check, so a value just past a tie at the
    // limit overflows only when it rounds outward.
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        throw Error(errors::Overflow, QStringLiteral("Overflow"));
    return static_cast<std::int32_t>(v);
}

} // namespace platform
