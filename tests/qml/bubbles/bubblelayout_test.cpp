// SPDX-License-Identifier: MIT
// What a Qt Quick bubble shows and where it goes, without a window.
#include "qml/bubbles/bubblelayout.h"

#include "controls/bubble/bubbleoutline.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <tuple>

namespace {

using hbqml::Placement;

TEST(ShownWords, FillsInAndKeepsTheEndOfALongText)
{
    // The text is longer than kMaxShown, so what gets shown is cut at its start.
    const QString longText = QString(1000, QLatin1Char('a')) + QStringLiteral("THE END");
    struct Case {
        QString text;
        int count;
        QString expected;
    } cases[] = {
        {QString(), 5, QString()},
        {QStringLiteral("Hello there"), 0, QString()},
        {QStringLiteral("Hello there"), 5, QStringLiteral("Hello")},
        {QStringLiteral("Hello there"), 500, QStringLiteral("Hello there")},
        {QStringLiteral("Hello there"), -1, QStringLiteral("Hello there")},
        {longText, -1, QChar(0x2026) + longText.right(hbctl::wordlook::kMaxShown)},
        {longText, 600, QChar(0x2026) + longText.mid(600 - hbctl::wordlook::kMaxShown, hbctl::wordlook::kMaxShown)},
    };
    // ShownWords(text, count) shows the first count characters; a count of -1 shows everything,
    // and a count past the end is the same as all of it. When the shown part is longer than
    // kMaxShown, only its last kMaxShown characters are kept, behind an ellipsis; for count 600
    // that is mid(600 - kMaxShown, kMaxShown).
    for (const Case& c : cases)
        EXPECT_EQ(hbqml::ShownWords(c.text, c.count), c.expected) << c.text.size() << " " << c.count;
}

TEST(EscapeButton, PressesTheOneCancelLikeButtonOrTheOnlyOne)
{
    struct Case {
        QStringList captions;
        int expected;
    } cases[] = {
        {{}, 0},
        {{QStringLiteral("Ok")}, 1},
        {{QStringLiteral("Ok"), QStringLiteral("Cancel")}, 2},
        {{QStringLiteral("Ok"), QStringLiteral("No"), QStringLiteral("Cancel")}, 3},
        {{QStringLiteral("|Close"), QStringLiteral("Save")}, 1},
        {{QStringLiteral("Abort..."), QStringLiteral("Retry")}, 1},
        {{QStringLiteral("Yes"), QStringLiteral("No")}, 0},
        // Two of them: Escape cannot tell which one is meant.
        {{QStringLiteral("Cancel"), QStringLiteral("Close")}, 0},
    };
    // EscapeButton gives the 1-based number of the one cancel-like caption ("Cancel", "Close",
    // "Abort...", also with a marker). With a single button it gives 1. With none, or with two
    // candidates as in "Cancel" and "Close", it gives 0.
    for (const Case& c : cases)
        EXPECT_EQ(hbqml::EscapeButton(c.captions), c.expected) << c.captions.join(QLatin1Char(',')).toStdString();
}

TEST(AccessKey, TheCharacterAfterTheMarker)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("|Save"), QStringLiteral("S")}, {QStringLiteral("Do|n't"), QStringLiteral("N")},
        {QStringLiteral("Save"), QString()},            {QStringLiteral("Save|"), QString()},
        {QStringLiteral("a| b"), QString()},           {QStringLiteral("|\u00e9t\u00e9"), QStringLiteral("\u00c9")},
    };
    // AccessKey gives the character after the '|' marker, in upper case ("é" becomes "É"); a
    // marker at the end or before a blank gives no key.
    for (const auto& [caption, key] : cases)
        EXPECT_EQ(hbqml::AccessKey(caption), key) << caption.toStdString();
}

TEST(CaptionMarkup, EscapesTheHostsTextAndUnderlinesOnlyTheAccessKey)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Ok"), QStringLiteral("Ok")},
        {QStringLiteral("|Yes"), QStringLiteral("<u>Y</u>es")},
        {QStringLiteral("Do|n't save"), QStringLiteral("Do<u>n</u>'t save")},
        // Blanks around the caption go, the marked letter stays marked.
        {QStringLiteral("  |Ok  "), QStringLiteral("<u>O</u>k")},
        // No letter after the marker, or a blank: nothing underlined.
        {QStringLiteral("Ok|"), QStringLiteral("Ok")},
        {QStringLiteral("a| b"), QStringLiteral("a b")},
        // Markup from the host is text; only the first marker counts.
        {QStringLiteral("<u>|x</u>"), QStringLiteral("&lt;u&gt;<u>x</u>&lt;/u&gt;")},
        {QStringLiteral("&amp; |& \"q\""), QStringLiteral("&amp;amp; <u>&amp;</u> &quot;q&quot;")},
        {QStringLiteral("|<b>"), QStringLiteral("<u>&lt;</u>b&gt;")},
        {QStringLiteral("a|b|c"), QStringLiteral("a<u>b</u>c")},
        // White space stays as wide as the host gave it.
        {QStringLiteral("a   |b"), QStringLiteral("a &nbsp;&nbsp;<u>b</u>")},
        {QStringLiteral("a\tb\nc"), QStringLiteral("a&nbsp;b&nbsp;c")},
        // A letter outside the basic plane is underlined whole.
        {QStringLiteral("|\U0001D400x"), QStringLiteral("<u>\U0001D400</u>x")},
        {QString(), QString()},
    };
    // CaptionMarkup trims the caption, escapes the host's text, keeps runs of blanks with &nbsp;,
    // underlines the character after the first marker, and drops every marker. Surrogate pairs are
    // underlined as a whole.
    for (const auto& [caption, markup] : cases)
        EXPECT_EQ(hbqml::CaptionMarkup(caption), markup) << caption.toStdString();

    // Too long for its button: cut after `keep` characters of what is shown, an ellipsis after.
    const std::tuple<QString, qsizetype, QString> cut[] = {
        {QStringLiteral("Do|n't save"), 3, QStringLiteral("Do<u>n</u>\u2026")},
        {QStringLiteral("Save a|ll"), 4, QStringLiteral("Save\u2026")},
        {QStringLiteral("a &lt; b"), 3, QStringLiteral("a &amp;\u2026")},
        {QStringLiteral("|Ok"), 0, QStringLiteral("\u2026")},
        {QStringLiteral("|Ok"), 2, QStringLiteral("<u>O</u>k")},
        {QStringLiteral("|Ok"), 9, QStringLiteral("<u>O</u>k")},
        {QStringLiteral("x\U0001D400y"), 2, QStringLiteral("x\u2026")},
    };
    // keep counts characters of the shown text, with markers not counted and entities not counted:
    // "Do|n't save" with 3 keeps "Don", while "Save a|ll" with 4 cuts before the marked letter, so
    // nothing gets underlined. With keep 0 only the ellipsis is left, and a keep at or past the
    // length adds none. In "x\U0001D400y" with 2, the cut would fall inside the pair, so the whole
    // pair goes.
    for (const auto& [caption, keep, markup] : cut)
        EXPECT_EQ(hbqml::CaptionMarkup(caption, keep), markup) << caption.toStdString() << " " << keep;
}

// Digits and blanks have no direction, so "123 مرحبا hello" is mirrored by its first Arabic
// letter, while "hello مرحبا" is not. A right-to-left application mirrors any text; the direction
// is set back to left-to-right afterwards so later tests do not inherit it.
TEST(IsMirrored, ByTheFirstStrongCharacterOrTheApplication)
{
    EXPECT_FALSE(hbqml::IsMirrored(QStringLiteral("Hello")));
    EXPECT_TRUE(hbqml::IsMirrored(QStringLiteral("123 مرحبا hello")));
    EXPECT_FALSE(hbqml::IsMirrored(QStringLiteral("hello مرحبا")));
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    EXPECT_TRUE(hbqml::IsMirrored(QStringLiteral("Hello")));
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

// A bubble's window, its tail's tip on the screen, and whether it stays off the body.
struct Placed {
    // The window on the screen: the placement's top left corner and the bubble's size.
    QRect window;
    // The tail's tip in screen coordinates: its x is tipX from the window's left edge, and its y
    // is the window's top row when the bubble is below, else its bottom row.
    QPoint tip;
};

// Calls the word or the pointer placement and turns its result into screen rectangles. tipX is
// truncated to whole pixels.
Placed Place(bool word, const QSize& size, const QRect& body, const QRect& area, bool mirrored)
{
    const Placement p = word ? hbqml::PlaceWordBubble(size, body, area, mirrored)
                             : hbqml::PlacePointerBubble(size, body, area, mirrored);
    const QRect window(p.topLeft, size);
    return {window, QPoint(window.left() + static_cast<int>(p.tipX), p.below ? window.top() : window.bottom())};
}

TEST(Placement, AboveTheBodyElseBelowOnTheScreenTailAtTheBodyNeverCovering)
{
    // A 1280 by 800 screen; for each body the case says whether the 200 by 80 bubble must go below
    // it.
    const QRect area(0, 0, 1280, 800);
    const QSize size(200, 80);
    struct Case {
        const char* name;
        QRect body;
        bool below;
    } cases[] = {
        {"middle", QRect(500, 400, 100, 120), false},
        {"top edge", QRect(500, 10, 100, 120), true},
        {"left edge", QRect(0, 400, 100, 120), false},
        {"right edge", QRect(1180, 400, 100, 120), false},
        {"top right corner", QRect(1200, 0, 80, 80), true},
        {"bottom left corner", QRect(0, 700, 100, 100), false},
    };
    // Each case is run for both kinds of bubble and both directions; the window must stay on the
    // screen, must not touch the body, must go below only when there is no room above, and must
    // have its tip one pixel off the body's edge, within the body's columns.
    for (const bool word : {true, false}) {
        for (const bool mirrored : {false, true}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.name) + (word ? " word" : " message") + (mirrored ? " mirrored" : ""));
                const Placed placed = Place(word, size, c.body, area, mirrored);
                EXPECT_TRUE(area.contains(placed.window)) << placed.window.x() << "," << placed.window.y();
                EXPECT_FALSE(placed.window.intersects(c.body));
                EXPECT_EQ(placed.window.top() > c.body.top(), c.below);
                // The tip touches the body's top (or bottom) edge over the body.
                EXPECT_EQ(placed.tip.y(), c.below ? c.body.bottom() + 1 : c.body.top() - 1);
                EXPECT_GE(placed.tip.x(), c.body.left());
                EXPECT_LE(placed.tip.x(), c.body.right());
            }
        }
    }
}

TEST(Placement, ThePointerStandsAtTheEndTheTextStartsFromUnlessTheScreenEnds)
{
    // The pointer goes on the left for left-to-right text and on the right when mirrored, unless
    // the body is so close to the screen's edge that the bubble has to switch sides.
    const QRect area(0, 0, 1280, 800);
    const QSize size(300, 90);
    struct Case {
        QRect body;
        bool mirrored;
        bool pointerRight;
    } cases[] = {
        {QRect(500, 400, 100, 100), false, false},
        {QRect(500, 400, 100, 100), true, true},
        {QRect(1150, 400, 100, 100), false, true}, // no room on the right
        {QRect(20, 400, 100, 100), true, false},   // no room on the left
    };
    for (const Case& c : cases) {
        const Placement p = hbqml::PlacePointerBubble(size, c.body, area, c.mirrored);
        EXPECT_EQ(p.pointerRight, c.pointerRight) << c.body.x() << " " << c.mirrored;
        // The tip lies 7.5 pixels in from the pointer's side: 7.5 on the left, and 300 - 1 - 7 +
        // 0.5 = 292.5 on the right.
        EXPECT_DOUBLE_EQ(p.tipX, c.pointerRight ? size.width() - 1 - 7 + 0.5 : 7.5);
    }
}

TEST(Placement, ABodyThatFillsTheScreenStillLeavesTheBubbleOnIt)
{
    const QRect area(0, 0, 800, 600);
    for (const bool word : {true, false}) {
        // Even with no free room above or below a body that fills the whole screen, the window
        // still has to stay on the screen.
        const Placed placed = Place(word, QSize(200, 80), QRect(0, 0, 800, 600), area, false);
        EXPECT_TRUE(area.contains(placed.window));
    }
    // A bubble larger than the screen starts at its top left corner.
    const Placed huge = Place(true, QSize(2000, 2000), QRect(300, 300, 50, 50), area, false);
    // A 2000 by 2000 bubble on an 800 by 600 screen is placed at the screen's top left corner.
    EXPECT_EQ(huge.window.topLeft(), area.topLeft());
}

TEST(PointerOutline, BodyAndPointerForEachStyle)
{
    const QSizeF size(100, 60);
    hbctl::PointerShape shape;
    // Styles 0 to 8 are checked; style 8 has no tip, so only its body is checked.
    for (int style = 0; style <= 8; ++style) {
        shape.style = style;
        SCOPED_TRACE(style);
        const QPainterPath path = hbctl::PointerOutline(size, shape);
        EXPECT_TRUE(path.contains(QPointF(50, 30))); // the body's middle
        // (1,1) lies in the cut-off part of the top left corner for every style.
        EXPECT_FALSE(path.contains(QPointF(1, 1)));   // a rounded corner's outside
        if (style == 8)
            continue;
        const QPointF tip = hbctl::PointerTip(size, shape);
        // Just inside the tip, along the leg towards the body.
        // Odd styles run their base back from the tip's end.
        const double along = style % 2 ? -0.6 : 0.6;
        // Picks a point just inside the tip. Styles 0 and 1 need a step down (y + 1.5), styles 2
        // and 3 a step up, styles 4 and 5 a step right, and styles 6 and 7 a step left.
        const QPointF inward = style <= 1 ? QPointF(along, 1.5) : style <= 3 ? QPointF(along, -1.5)
                             : style <= 5 ? QPointF(1.5, along) : QPointF(-1.5, along);
        EXPECT_TRUE(path.contains(tip + inward)) << tip.x() << "," << tip.y();
        // The tip lies within the outline's own 100 by 60 area.
        EXPECT_TRUE(QRectF(0, 0, 100, 60).contains(tip));
    }
}

} // namespace
