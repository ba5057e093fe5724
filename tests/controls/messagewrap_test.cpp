// SPDX-License-Identifier: MIT
// The message wrap in linear time: the same lines as the straightforward wrap that measures
// the whole rest at every line end, for every kind of text and limit.
#include "controls/assistant/messagewrap.h"
#include "tests/support/testing.h"
#include "tests/support/wrapreference.h"

#include <QFontMetrics>
#include <QStringList>

#include <gtest/gtest.h>

#include <random>

using hbctl::WrapLimits;
using hbctl::WrapMessage;

namespace {

// Line breaks made visible, for failure messages.
std::string Shown(const QString& s)
{
    // CR and LF are replaced one at a time, so a CR LF pair shows as "<CR><LF>".
    QString out = s;
    out.replace(QLatin1Char('\r'), QStringLiteral("<CR>"));
    out.replace(QLatin1Char('\n'), QStringLiteral("<LF>"));
    return out.toStdString();
}

// Twips per pixel is fixed at 15. limitTwips is the width at which a line is broken, and
// widestTwips is the width of the working area.
WrapLimits Limits(const QFont& measured, const QFont& shown, double limitTwips, double widestTwips)
{
    WrapLimits l;
    l.measured = measured;
    l.shown = shown;
    l.twipsPerPixel = 15;
    l.limitTwips = limitTwips;
    l.widestTwips = widestTwips;
    return l;
}

// The point size is set after construction, so the family string is the only thing passed to
// QFont.
QFont Font(const char* family, int points)
{
    QFont f(QString::fromLatin1(family));
    f.setPointSize(points);
    return f;
}

// The bubble as it is on a 1280-pixel screen, and narrower and stranger ones: a limit of a
// few characters, a working area narrower than the limit, none at all.
std::vector<std::pair<const char*, WrapLimits>> Settings()
{
    // The "screen third" limit is 1280 × 15 / 3 = 6400 twips, and its working area is 1200 × 15 =
    // 18000 twips. The last setting has a limit of 0 and a negative working area.
    const QFont form = Font("DejaVu Sans", 9);
    return {
        {"screen third", Limits(form, form, 1280 * 15 / 3.0, 1200 * 15)},
        {"large shown font", Limits(form, Font("DejaVu Sans", 16), 1280 * 15 / 3.0, 1200 * 15)},
        {"serif that kerns", Limits(Font("Liberation Serif", 11), Font("Liberation Serif", 11), 3000, 20000)},
        {"narrow", Limits(form, form, 700, 1500)},
        {"working area narrower than the limit", Limits(form, Font("DejaVu Sans", 14), 6400, 2500)},
        {"no room at all", Limits(form, form, 0, -100)},
    };
}

} // namespace

// Every case is checked under every setting against the reference wrap, which measures the whole
// rest of the text at each line end.
TEST(MessageWrap, SameLinesAsMeasuringTheWholeRest)
{
    // 120 repeats of "word " make 600 characters, many times the widest limit.
    const QString words = QStringLiteral("word ").repeated(120);
    const QString ideographs = QString::fromUtf8("\u6f22\u5b57\u306f\u6587\u5b57\u3067\u3059").repeated(60);
    struct Case {
        const char* name;
        QString text;
    };
    const Case cases[] = {
        {"empty", QString()},
        {"short", QStringLiteral("Hello there")},
        {"CR LF and LF CR", QStringLiteral("one\r\ntwo\n\rthree\rfour\nfive")},
        {"breaks in a row", QStringLiteral("a\r\n\nb\n\r\r\nc\r\r\rd\n\n\ne\r")},
        {"many short lines", QStringLiteral("line, \r").repeated(80)},
        {"words", words},
        {"words and blank lines", (words + QStringLiteral("\r\n\r\n")).repeated(2)},
        {"a word past the limit", QStringLiteral("x").repeated(90) + QStringLiteral(" y")},
        {"no break point at all", QStringLiteral("x").repeated(500)},
        {"a hyphen between words", QStringLiteral("x").repeated(70) + QStringLiteral("-y z ").repeated(20)},
        {"punctuation at the end", QStringLiteral("short, ") + QStringLiteral("x").repeated(80) + QStringLiteral(";")},
        {"access keys", QStringLiteral("Press |Ok to go on or |Cancel to stop, |Help for more. ").repeated(8)},
        {"kerning pairs", QStringLiteral("AVAWAYAT To Tw Yo We Va LT Pa ").repeated(12)},
        {"ideographs", ideographs},
        {"ideographs with punctuation",
         QString::fromUtf8("\u4eca\u65e5\u306f\u3001\u3044\u3044\u5929\u6c17\u3067\u3059\u306d\u3002").repeated(30)},
        {"ideographs among Latin", QString::fromUtf8("Qt \u6f22\u5b57 and more \u5b57\u5b57\u5b57, ").repeated(25)},
        {"full-width forms", QString::fromUtf8("\uff21\uff22\uff23\uff0c\uff11\uff12\uff13\u3000").repeated(40)},
        {"Arabic", QString::fromUtf8("\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645\u060c ").repeated(30)},
        {"Arabic without blanks", QString::fromUtf8("\u0645\u0631\u062d\u0628\u0627\u0628\u0627\u0644\u0639\u0627\u0644\u0645").repeated(30)},
        {"Hebrew and Latin", QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd world \u05e2\u05d5\u05dc\u05dd (1, 2) ").repeated(25)},
        {"Devanagari", QString::fromUtf8("\u0928\u092e\u0938\u094d\u0924\u0947 \u0915\u094d\u0937\u093f\u0924\u093f\u091c ").repeated(30)},
        {"Thai without blanks", QString::fromUtf8("\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35\u0e04\u0e23\u0e31\u0e1a\u0e42\u0e25\u0e01").repeated(30)},
        {"marks and emoji", QString::fromUtf8("e\u0301a\u0308 \U0001F600\U0001F44D\U0001F3FD \U0001F468\u200D\U0001F469 ").repeated(30)},
        {"marks after line feeds", QString::fromUtf8("abc\n\u0301\n\u0301x ").repeated(40)},
        {"tabs", QStringLiteral("a\tbb\tccc\t\tdone. ").repeated(30)},
        {"soft hyphens and zero-width spaces",
         QString::fromUtf8("hy\u00adphen\u00adated zero\u200bwidth\u200bspace ").repeated(20)},
        {"string terminator", QString::fromUtf8("before\u009cafter ").repeated(30) + QStringLiteral("x").repeated(200)},
        {"control characters", QString::fromUtf8("a\u0001b\u0007c\u001b d\u0085e\u2028f\u2029g ").repeated(30)},
        {"ligatures", QStringLiteral("office affine fjord fluff ").repeated(30)},
    };
    // SCOPED_TRACE names the setting and the case, because one failure message alone would not say
    // which pair failed.
    for (const auto& [setting, limits] : Settings()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(setting) + ", " + c.name);
            const QString want = wrap_reference::Wrap(c.text, limits);
            const QString got = WrapMessage(c.text, limits);
            // Shown() makes the CR and LF line breaks readable in the failure message.
            EXPECT_EQ(got, want) << "got  " << Shown(got) << "\nwant " << Shown(want);
        }
    }
}

// Texts made of pieces of every kind: blanks, breaks and punctuation where they fall, so
// that lines end in every way there is.
TEST(MessageWrap, SameLinesOnMixedTexts)
{
    // The blank is listed twice so it is drawn twice as often as any other piece. The list also
    // holds marks, joiners, soft hyphens, bidi controls and a string terminator, so that lines
    // start and end on every kind of character.
    const QStringList pieces = {
        QStringLiteral("word"), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("."), QStringLiteral(","),
        QStringLiteral(";"), QStringLiteral("-"), QStringLiteral("|"), QStringLiteral("\r"), QStringLiteral("\n"),
        QStringLiteral("\r\n"), QStringLiteral("\n\r"), QStringLiteral("\t"), QStringLiteral("AV"),
        QStringLiteral("To"), QStringLiteral("ffi"), QString::fromUtf8("\u6f22"), QString::fromUtf8("\u5b57"),
        QString::fromUtf8("\u3002"), QString::fromUtf8("\u3001"), QString::fromUtf8("\uff01"),
        QString::fromUtf8("\u0627\u0644"), QString::fromUtf8("\u0639\u0631\u0628"), QString::fromUtf8("\u05e9\u05dc"),
        QString::fromUtf8("\u0915\u094d\u0937"), QString::fromUtf8("\u093f"), QString::fromUtf8("\u0301"),
        QString::fromUtf8("\u0e2a\u0e27\u0e31"), QString::fromUtf8("\U0001F600"), QString::fromUtf8("\u200d"),
        QString::fromUtf8("\u200b"), QString::fromUtf8("\u00ad"), QString::fromUtf8("\u00a0"),
        QString::fromUtf8("\u009c"), QString::fromUtf8("\u202e"), QStringLiteral("WWWW"), QStringLiteral("iiii"),
    };
    const auto settings = Settings();
    std::mt19937 random(20240613); // the same texts every run
    for (int round = 0; round < 400; ++round) {
        QString text;
        // Each text has 0 to 159 pieces, so some texts are empty.
        const int length = static_cast<int>(random() % 160);
        for (int i = 0; i < length; ++i)
            text += pieces[static_cast<qsizetype>(random() % static_cast<unsigned>(pieces.size()))];
        // Each round also draws its setting, so the narrow and empty-area settings are also tried
        // on mixed texts.
        const auto& [setting, limits] = settings[random() % settings.size()];
        SCOPED_TRACE(std::string(setting) + ", text " + Shown(text));
        const QString want = wrap_reference::Wrap(text, limits);
        const QString got = WrapMessage(text, limits);
        EXPECT_EQ(got, want) << "got  " << Shown(got) << "\nwant " << Shown(want);
    }
}

// What a long text comes to: every character kept, lines broken only after the word that
// reached the limit, none of them wider than the working area.
TEST(MessageWrap, LongTextsKeepEveryCharacterAndBreakAtTheLimit)
{
    const QFont form = Font("DejaVu Sans", 9);
    // The limit is 6400 twips; twips() measures a line with the same font and 15 twips per pixel.
    const WrapLimits limits = Limits(form, form, 1280 * 15 / 3.0, 1200 * 15);
    const QFontMetrics metrics(form);
    auto twips = [&](const QString& s) { return metrics.horizontalAdvance(s) * 15.0; };
    // Each text is 100000 characters long.
    const QString words = QStringLiteral("word ").repeated(20000);
    const QString ideographs = QString::fromUtf8("\u6f22\u5b57").repeated(50000);
    for (const QString* text : {&words, &ideographs}) {
        // The wrap marks line ends with a lone CR. These texts have no CR of their own, so
        // splitting on CR gives exactly the wrapped lines.
        const QStringList lines = WrapMessage(*text, limits).split(QLatin1Char('\r'));
        ASSERT_GT(lines.size(), 100);
        // Joining the lines must give back the input, so the wrap only inserts breaks and drops
        // nothing.
        EXPECT_EQ(lines.join(QString()), *text);
        // The last line is skipped, since it may be shorter than the limit.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            // A line is broken only once it has reached the limit.
            ASSERT_GE(twips(lines[i]), limits.limitTwips) << i;
            if (text == &ideographs) // any two of them may part
                ASSERT_LT(twips(lines[i].chopped(2)), limits.limitTwips) << i;
            else
                ASSERT_TRUE(lines[i].endsWith(QLatin1Char(' '))) << i;
        }
    }
}

// Each case gives a text and the number of lines to keep. Text beyond that count is cut off and
// replaced by a single ellipsis.
TEST(MessageWrap, KeepLinesCountsLinesAsALabelShowsThem)
{
    struct Case {
        QString text;
        qsizetype count;
        QString kept;
    };
    // U+2026 is the horizontal ellipsis, one character long.
    const QString dots = QString(QChar(0x2026));
    // CR, LF, CR LF and LF CR each count as one break. A trailing break starts an empty line, so
    // "a\r" with a count of 1 becomes "a" plus the ellipsis. A doubled LF ends the first line and
    // begins an empty one.
    const Case cases[] = {
        {QStringLiteral("abc"), 1, QStringLiteral("abc")},
        {QStringLiteral("a\rb"), 2, QStringLiteral("a\rb")},
        {QStringLiteral("a\rb\rc"), 2, QStringLiteral("a\rb") + dots},
        {QStringLiteral("a\r\nb\n\rc\nd"), 3, QStringLiteral("a\r\nb\n\rc") + dots}, // pairs are one break
        {QStringLiteral("a\r\rb"), 2, QStringLiteral("a\r") + dots},               // an empty line counts
        {QStringLiteral("a\r"), 1, QStringLiteral("a") + dots},
        {QStringLiteral("a\n\nb"), 1, QStringLiteral("a") + dots},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hbctl::KeepLines(c.text, c.count), c.kept) << Shown(c.text) << " " << c.count;
}

// Wrapping may stop once the lines that are shown are complete: they are the same lines.
TEST(MessageWrap, TheLinesShownAreTheLinesOfTheWholeWrap)
{
    const QFont form = Font("DejaVu Sans", 9);
    const WrapLimits limits = Limits(form, form, 1280 * 15 / 3.0, 1200 * 15);
    const QString texts[] = {
        QStringLiteral("word ").repeated(3000),
        QString::fromUtf8("\u6f22\u5b57").repeated(5000),
        QStringLiteral("short line\r\nand a long one ").repeated(400) + QStringLiteral("x").repeated(3000),
    };
    for (const QString& text : texts) {
        const QString whole = WrapMessage(text, limits);
        // Counts from 1 to 40 check that a wrap which stops early gives the same kept lines as the
        // whole wrap, for short and long line sets alike.
        for (qsizetype shown : {1, 2, 7, 40}) {
            SCOPED_TRACE(shown);
            // Both sides go through KeepLines because the partial wrap may leave unwrapped text
            // after the lines that are shown.
            EXPECT_EQ(hbctl::KeepLines(WrapMessage(text, limits, shown), shown), hbctl::KeepLines(whole, shown));
        }
    }
}
