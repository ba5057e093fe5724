// SPDX-License-Identifier: MIT
#include "shared/textroutines.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

using shared::CountOf;
using shared::FieldOf;
using shared::ReplaceText;

TEST(CountOf, CountsNonOverlappingOccurrences)
{
    // A trailing delimiter counts like any other, so 1;100,2;100, counts 2; matches are taken left
    // to right without overlap, so aaaa holds aa only twice.
    struct Case { const char* text; const char* delim; int count; };
    const Case cases[] = {
        {"a,b,,c", ",", 3},
        {"1;100,2;100,", ",", 2},
        {"", ",", 0},
        {"no delimiter", ",", 0},
        {"aaaa", "aa", 2},          // non-overlapping
        {"xabyabab", "ab", 3},
        {"abc", "", 0},             // an empty delimiter counts nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountOf(QString::fromUtf8(c.text), QString::fromUtf8(c.delim)), c.count) << c.text;
}

TEST(CountOf, SaturatesAtTheSixteenBitLimit)
{
    // Forty thousand commas report 32767, the largest signed 16-bit value, instead of the true
    // count.
    EXPECT_EQ(CountOf(QString(40000, QLatin1Char(',')), QStringLiteral(",")), 32767);
}

TEST(FieldOf, SplitsAtWholeDelimiters)
{
    struct Case { const char* text; const char* delim; int n; const char* field; };
    // Fields count from 1; an n of zero or below, an n past the last field, an empty text or an
    // empty delimiter gives empty text, and in xabyaabz the lone a before ab stays in field 2.
    const Case cases[] = {
        {"1;100,2;100,", ",", 1, "1;100"},
        {"1;100,2;100,", ",", 2, "2;100"},
        {"1;100,2;100,", ",", 3, ""},
        {"1;100,2;100,", ",", 4, ""},
        {"1;200", ";", 1, "1"},
        {"1;200", ";", 2, "200"},
        {"1;200", ";", 3, ""},
        {"", ";", 1, ""},
        {"a", ";", 0, ""},
        {"a", ";", -5, ""},
        {"xabyaabz", "ab", 2, "ya"},    // whole occurrences only
        {"xabyaabz", "ab", 3, "z"},
        {"a-b", "", 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FieldOf(QString::fromUtf8(c.text), QString::fromUtf8(c.delim), c.n), QString::fromUtf8(c.field))
            << c.text << " field " << c.n;
}

TEST(FieldOf, WalkingAndJumpingGiveTheSameFields)
{
    QStringList items;
    for (int i = 1; i <= 500; ++i)
        items << QStringLiteral("%1;%2").arg(i).arg(i * 10);
    const QString course = items.join(QLatin1Char(','));
    for (int i = 1; i <= 500; ++i)
        ASSERT_EQ(FieldOf(course, QStringLiteral(","), i), items[i - 1]);
    // Backwards, and interleaved with another text, the cached position must not leak.
    EXPECT_EQ(FieldOf(course, QStringLiteral(","), 3), items[2]);
    EXPECT_EQ(FieldOf(QStringLiteral("x,y"), QStringLiteral(","), 2), QStringLiteral("y"));
    EXPECT_EQ(FieldOf(course, QStringLiteral(","), 4), items[3]);
    // With ; as delimiter the commas are plain text, so field 2 of 1;10,2;20,… is 10,2; field 501
    // is empty because 500 items joined by commas make exactly 500 fields.
    EXPECT_EQ(FieldOf(course, QStringLiteral(";"), 2), QStringLiteral("10,2"));
    EXPECT_EQ(FieldOf(course, QStringLiteral(","), 501), QString());
}

TEST(ReplaceText, Modes)
{
    // The mode is matched in any case; ALLES finds the search text in any case, so both markers
    // go, while NORMAL removes only the exact-case one.
    const QString tag = QStringLiteral("x$$animationend$$ANIMATIONENDy");
    EXPECT_EQ(ReplaceText(tag, QStringLiteral("$$ANIMATIONEND"), QString(), QStringLiteral("alles")),
              QStringLiteral("xy"));
    EXPECT_EQ(ReplaceText(tag, QStringLiteral("$$ANIMATIONEND"), QString(), QStringLiteral("nOrMaL")),
              QStringLiteral("x$$animationendy"));
    // Outside the occurrences the text keeps its case.
    EXPECT_EQ(ReplaceText(QStringLiteral("AbcABCabc"), QStringLiteral("b"), QStringLiteral("-"), QStringLiteral("ALLES")),
              QStringLiteral("A-cA-Ca-c"));
    // Unknown modes give empty text, even without an occurrence.
    EXPECT_EQ(ReplaceText(QStringLiteral("abc"), QStringLiteral("z"), QStringLiteral("y"), QStringLiteral("other")),
              QString());
    EXPECT_EQ(ReplaceText(QStringLiteral("abc"), QStringLiteral("b"), QStringLiteral("y"), QString()), QString());
}

TEST(ReplaceText, ReplacementContainingTheSearchTextEnds)
{
    // Scanning resumes after each inserted replacement, so a replacement that contains the search
    // text is not searched again: each comma becomes two just once, and A becomes aA just once.
    EXPECT_EQ(ReplaceText(QStringLiteral("a,b,c"), QStringLiteral(","), QStringLiteral(",,"), QStringLiteral("NORMAL")),
              QStringLiteral("a,,b,,c"));
    EXPECT_EQ(ReplaceText(QStringLiteral("xAx"), QStringLiteral("a"), QStringLiteral("aA"), QStringLiteral("ALLES")),
              QStringLiteral("xaAx"));
}

TEST(ReplaceText, EmptySearchTextGivesEmptyResult)
{
    // Even with a known mode, an empty search text gives empty text, not the input unchanged.
    EXPECT_EQ(ReplaceText(QStringLiteral("abc"), QString(), QStringLiteral("x"), QStringLiteral("NORMAL")), QString());
}
