// SPDX-License-Identifier: MIT
#include "platform/error.h"
#include "platform/numeric.h"

#include <gtest/gtest.h>

using namespace platform;

// Checks the number helpers: half-even rounding, integer division that rounds both operands first,
// lenient parsing of text, and narrowing conversions that round and then throw Error number 6,
// Overflow, when out of range.
TEST(RoundHalfEven, HalvesGoToEven)
{
    const std::pair<double, long long> cases[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2}, {2.4999, 2}, {2.5001, 3}, {-0.4, 0}, {7.0, 7},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(RoundHalfEven(in), out) << in;
}

TEST(IntDiv, RoundsOperandsThenTruncates)
{
    // 100 / 15 = 6.67, truncated to 6; negative quotients truncate towards zero as well.
    EXPECT_EQ(IntDiv(100, 15), 6);
    EXPECT_EQ(IntDiv(-100, 15), -6);   // towards zero
    EXPECT_EQ(IntDiv(22.5, 15), 1);    // 22.5 -> 22
    EXPECT_EQ(IntDiv(29.5, 14.5), 2);  // 30 \ 14
    // 0.4 rounds to 0, so the division is by zero and throws Error.
    EXPECT_THROW(IntDiv(1, 0.4), Error);
}

TEST(Val, ReadsLeniently)
{
    const std::pair<const char*, double> cases[] = {
        {"100", 100}, {" 1 2 3 ", 123}, {"12abc", 12}, {"abc", 0}, {"", 0}, {"-5", -5}, {"+7", 7},
        {"3.75", 3.75}, {"1.2.3", 1.2}, {"1e3", 1000}, {"2E", 2}, {"&H1F", 31}, {"&o17", 15},
        {"\t42\r\n", 42}, {"- 4", -4}, {".5", 0.5},
    };
    for (auto [in, out] : cases)
        EXPECT_DOUBLE_EQ(Val(QString::fromLatin1(in)), out) << in;
}

TEST(IntegerKinds, OverflowIsAnError)
{
    EXPECT_EQ(ToInt16(32767), 32767);
    // -32768.4 rounds to -32768, still in range; 2.5 rounds to even, 2.
    EXPECT_EQ(ToInt16(-32768.4), -32768);
    EXPECT_EQ(ToInt16(2.5), 2);
    try {
        ToInt16(32768);
        FAIL() << "no overflow";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), 6);
        EXPECT_EQ(e.text(), QStringLiteral("Overflow"));
    }
    EXPECT_EQ(ToInt32(2147483647.0), 2147483647);
    EXPECT_THROW(ToInt32(2147483648.0), Error);
}
