// SPDX-License-Identifier: MIT
// Captions in scripts that are joined, reordered or carry combining marks come out as the
// same glyph run a QLabel draws in the same font; Latin captions keep their placement one
// character at a time.
#include "controls/bubble/captionfont.h"
#include "controls/bubble/helpbutton.h"
#include "controls/bubble/helpbutton_p.h"
#include "controls/bubble/helplabel.h"
#include "controls/bubble/helplabel_p.h"

#include "platform/colour.h"
#include "platform/label.h"
#include "platform/screen.h"
#include "platform/textrun.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr quint32 kBack = 0x00C0FFFF; // the controls' pale yellow, 0x00BBGGRR

// The part of `img` inside `area` whose pixels are not `back` (null when there are none).
QImage Ink(const QImage& img, QRgb back, QRect area = {})
{
    if (area.isNull())
        area = img.rect();
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != (back & 0xFFFFFF))
                box |= QRect(x, y, 1, 1);
    return box.isNull() ? QImage() : img.copy(box).convertToFormat(QImage::Format_RGB32);
}

// Empty when the two images are equal, else what differs.
std::string Differences(const QImage& got, const QImage& want)
{
    if (got.size() != want.size())
        return "ink of " + std::to_string(got.width()) + "x" + std::to_string(got.height()) + " pixels, expected " +
               std::to_string(want.width()) + "x" + std::to_string(want.height());
    int off = 0;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            off += got.pixel(x, y) != want.pixel(x, y);
    return off ? std::to_string(off) + " pixels differ" : std::string();
}

struct Script {
    const char* name;
    const char* text; // UTF-8
    QFontDatabase::WritingSystem system;
};

class TextShaping : public ::testing::TestWithParam<Script> {
protected:
    void SetUp() override
    {
        platform::Screen::OverrideLogicalDpi(96);
        window = std::make_unique<QWidget>();
        window->resize(400, 200);
        window->show();
        font = QFont(QStringLiteral("DejaVu Sans"));
        font.setPointSize(9);
    }
    void TearDown() override
    {
        window.reset();
        platform::Screen::OverrideLogicalDpi(0);
    }

    // The text as a QLabel in the controls' caption font draws it, on the controls' colour.
    QImage Reference(const QString& text) const
    {
        QLabel label;
        label.setFont(hbctl::CaptionFont(font));
        QPalette palette = label.palette();
        palette.setColor(QPalette::Window, platform::ToQColor(kBack));
        palette.setColor(QPalette::WindowText, Qt::black);
        label.setPalette(palette);
        label.setAutoFillBackground(true);
        label.setText(text);
        // As in a host whose language is written this way; the run starts at a whole pixel
        // as the caption box does.
        label.setLayoutDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        label.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignTop);
        label.setContentsMargins(4, 4, 4, 4); // room for ink left of the first glyph's origin
        label.resize(label.sizeHint() + QSize(20, 10));
        return Ink(label.grab().toImage().convertToFormat(QImage::Format_RGB32), platform::ToQColor(kBack).rgb());
    }

    QFont font;
    std::unique_ptr<QWidget> window;
};

} // namespace

TEST_P(TextShaping, CaptionsDrawTheGlyphRunOfALabel)
{
    const QString text = QString::fromUtf8(GetParam().text);
    if (QFontDatabase::families(GetParam().system).isEmpty())
        GTEST_SKIP() << "no font for " << GetParam().name << " (fonts-dejavu-core, fonts-lohit-deva)";
    ASSERT_FALSE(platform::DrawsPerCharacter(text));
    const QImage want = Reference(text);
    ASSERT_FALSE(want.isNull());

    // A button in one colour throughout, so that only the caption differs from its face.
    auto* button = new HelpButton(window.get());
    button->setGeometry(10, 10, 250, 22);
    button->setFont(font);
    button->setFontColor(0);
    for (auto set : {&HelpButton::setBackColor, &HelpButton::setButtonColor, &HelpButton::setBorderColor,
                     &HelpButton::setHightLightColor1, &HelpButton::setHightLightColor2})
        (button->*set)(kBack);
    button->setAligment(VelmoraHintbox::alToLeft);
    button->setCaption(text);
    button->setAutoRefresh(true);
    button->show();
    button->Refresh();
    const QImage& face = hbctl::DataOf(button)->surface.Image();
    // Right of the ball, which keeps its own colours.
    const int boxLeft = hbctl::DataOf(button)->Label1->x();
    const QImage buttonInk = Ink(face, platform::ToQColor(kBack).rgb(), QRect(boxLeft - 2, 0, face.width() - boxLeft - 8, face.height()));
    EXPECT_EQ(Differences(buttonInk, want), "") << "button";

    // The link label's caption box starts right of its icon's opaque corner.
    auto* label = new HelpLabel(window.get());
    label->setGeometry(10, 60, 300, 40);
    label->setFont(font);
    label->setBackColor(kBack);
    label->setCaption(QString());
    label->show();
    label->Refresh(true, true);
    hbctl::PrivateType<HelpLabel>* ld = hbctl::DataOf(label);
    const QRect caption(ld->Label1->x() - 2, 0, ld->surface.WidthPx() - ld->Label1->x() + 2, ld->surface.HeightPx());
    ASSERT_TRUE(Ink(ld->surface.Image(), platform::ToQColor(kBack).rgb(), caption).isNull()) << "the icon reaches the caption";
    label->setCaption(text);
    label->Refresh(true, true);
    EXPECT_EQ(Differences(Ink(ld->surface.Image(), platform::ToQColor(kBack).rgb(), caption), want), "") << "label";
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, TextShaping,
    ::testing::Values(Script{"Arabic", "\u0645\u0631\u062d\u0628\u0627 \u0628\u0643\u0645", QFontDatabase::Arabic},
                      Script{"Hebrew", "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd", QFontDatabase::Hebrew},
                      Script{"combining accents", "Cafe\u0301 Noe\u0308l", QFontDatabase::Latin},
                      Script{"Devanagari", "\u0928\u092e\u0938\u094d\u0924\u0947", QFontDatabase::Devanagari}),
    [](const ::testing::TestParamInfo<Script>& row) {
        std::string n = row.param.name;
        for (char& c : n)
            if (c == ' ')
                c = '_';
        return n;
    });

TEST(TextRun, OnlyTextThatNeedsNoShapingIsDrawnPerCharacter)
{
    const struct {
        const char* text;
        bool perCharacter;
    } cases[] = {
        {"Cancel", true},
        {"E&xit, 100 % (ok)!", true},
        {"\u00c5ngstr\u00f6m \u00e9t\u00e9", true},                  // precomposed letters
        {"\u041f\u0440\u0438\u0432\u0435\u0442 \u03b1\u03b2\u03b3", true}, // Cyrillic, Greek
        {"e\u0301", false},                                             // a combining mark
        {"\u0645\u0631\u062d\u0628\u0627", false},                       // Arabic joins
        {"OK \u05e9\u05dc\u05d5\u05dd", false},                          // a right-to-left run
        {"a\u200db", false},                                            // a joiner
        {"\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35", false},                 // Thai
        {"smile \U0001F600", false},                                    // a surrogate pair
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::DrawsPerCharacter(QString::fromUtf8(c.text)), c.perCharacter) << c.text;
}
