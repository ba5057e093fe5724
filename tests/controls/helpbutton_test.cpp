// SPDX-License-Identifier: MIT
#include "controls/bubble/captionfont.h"
#include "controls/bubble/helpbutton.h"
#include "controls/bubble/helpbutton_p.h"
#include "controls/bubble/resources.h"

#include "platform/label.h"
#include "platform/propertybag.h"
#include "platform/screen.h"
#include "platform/shape.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>

using platform::Rgb;
using platform::Screen;

namespace {

// The template as the library's resources must hold it: frames 0, 1 and 2.
const char* const kFrames[3][22] = {
    {".......MMMMMMMMMMM.......", ".....MMPPPPPPPPPPPPM.....", "....MPPYYYYYYYYYYYYPM....",
     "...MPYYYYYYYYYYYYYYYPM...", "..MPYYYGGGGGGGGGGGGYMPM..", ".MPYYYGGGGGGGGGGGGGGGMP..",
     ".MPYYGGoooooGGGGGGGGGGPM.", "MPYYGGoooooooGGGGGGGGGMP.", "MPYYGoooooooooGGGGGGGGMP.",
     "MPYYGooooooooooGGGGGGGMP.", "MPYYGooooooooooGGGGGGGMP.", "MPYYGooooooooooGGGGGGGMP.",
     "MPYYGooooooooooGGGGGGGMP.", "MPYYGGooooooooGGGGGGGGMP.", "MPYYGGGooooooGGGGGGGGGMP.",
     ".MPYGGGGooooGGGGGGGGGMPM.", ".MPYYGGGGGGGGGGGGGGGMMP..", "..MPMGGGGGGGGGGGGGGMMPM..",
     "...MPMMGGGGGGGGGGGMMPM...", "....MPPMMMMMMMMMMMPPM....", "......MPPPPPPPPPPPM......",
     "........................."},
    {".......MMMMMMMMMMM.......", ".....MMPPPPPPPPPPPPM.....", "....MPPMYYYYYYYYYYMPM....",
     "...MPMYYYYYYYYYYYYYYPM...", "..MPMYYGGGGGGGGGGGGYYPY..", ".MPMYYGGGGGGGGGGGGGGGYMY.",
     ".MPYYGGGGGGGGGGGGGGGGGMY.", "MPMYYGGGGooooGGGGGGGGGGMY", "MPMYYGGGoooooooGGGGGGGGMY",
     "MPMYYGGoooooooooGGGGGGGMY", "MPMYYGooooooooooGGGGGGGMY", "MPMYYGooooooooooGGGGGGGMY",
     "MPMYYGooooooooooGGGGGGGMY", "MPMYYGooooooooooGGGGGGGMY", "MPMYYGGoooooooooGGGGGGGMY",
     ".MPYYGGooooooooGGGGGGGMYY", ".MPMYGGGooooooGGGGGGGGMYY", "..MPYGGGGGGGGGGGGGGGGMYYY",
     "...MMGGGGGGGGGGGGGGGMYYY.", "....YMMGGGGGGGGGGGMMYYY..", ".....YYMMMMMMMMMMMYYYY...",
     "......YYYYYYYYYYYYYY....."},
    {".........................", ".......MMMMMMMMMMM.......", ".....MMGGGGGGGGGGGMM.....",
     "....MGGGGGGGGGGGGGGGM....", "...MGGGGGGGGGGGGGGGGGM...", "..MGGGGGGGGGGGGGGGGGGGM..",
     "..MGGGGoooooGGGGGGGGGGM..", ".MGGGGoooooooGGGGGGGGGGM.", ".MGGGoooooooooGGGGGGGGGM.",
     ".MGGGooooooooooGGGGGGGGM.", ".MGGGooooooooooGGGGGGGGM.", ".MGGGooooooooooGGGGGGGGM.",
     ".MGGGooooooooooGGGGGGGGM.", ".MGGGGooooooooGGGGGGGGGM.", ".MGGGGGooooooGGGGGGGGGGM.",
     "..MGGGGGooooGGGGGGGGGGM..", "..MGGGGGGGGGGGGGGGGGGGM..", "...MGGGGGGGGGGGGGGGGGM...",
     "....MGGGGGGGGGGGGGGGM....", ".....MMGGGGGGGGGGGMM.....", ".......MMMMMMMMMMM.......",
     "........................."},
};

// Maps each template letter to the key colour expected in the skin resource. Any other letter,
// including the ball cell 'o', gives 0 and is not used for comparison.
QRgb Key(char c)
{
    switch (c) {
    case '.': return qRgb(255, 0, 0);
    case 'G': return qRgb(0, 255, 0);
    case 'M': return qRgb(255, 0, 255);
    case 'Y': return qRgb(255, 255, 0);
    case 'P': return qRgb(128, 0, 128);
    default: return 0;
    }
}

// Compares only the RGB part, so a ball pixel with some alpha that matches a key colour is still
// caught.
bool IsKey(QRgb c)
{
    for (char k : {'.', 'G', 'M', 'Y', 'P'})
        if ((c & 0xFFFFFF) == (Key(k) & 0xFFFFFF))
            return true;
    return false;
}

// The disabled frame 3 is frame 2 with nine cells turned from 'o' to 'G'. For example, row 6,
// column 7 is 'o' in frame 2 but 'G' here.
char Frame3(int row, int col)
{
    static const int button[][2] = {{6, 7}, {6, 11}, {7, 6}, {7, 12}, {8, 5}, {8, 13}, {11, 5}, {12, 5}, {13, 6}};
    for (const auto& p : button)
        if (p[0] == row && p[1] == col)
            return 'G';
    return kFrames[2][row][col];
}

// The button starts at 130 x 30 inside a shown window. DataOf exposes its private state, so tests
// can set hover and pressed directly and read the surface and skin.
class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Screen::OverrideLogicalDpi(96);
        window = std::make_unique<QWidget>();
        window->resize(300, 100);
        button = new HelpButton(window.get());
        button->setGeometry(10, 10, 130, 30);
        window->show();
        d = hbctl::DataOf(button);
    }
    void TearDown() override
    {
        window.reset();
        Screen::OverrideLogicalDpi(0);
    }

    // The left cap as painted, compared with a frame of the skin.
    bool ShowsFrame(int frame) const
    {
        const QImage& skin = d->skin.Image();
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 17; ++x)
                if (d->surface.Image().pixel(x, y) != skin.pixel(25 * frame + x, y))
                    return false;
        return true;
    }

    void Move(QPoint p)
    {
        // Sends the move straight to the button with its global position, with no button held, as
        // a plain hover.
        QMouseEvent e(QEvent::MouseMove, p, button->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(button, &e);
    }

    std::unique_ptr<QWidget> window;
    HelpButton* button = nullptr;
    hbctl::PrivateType<HelpButton>* d = nullptr;
};

} // namespace

TEST(ButtonTemplate, FollowsThePixelTable)
{
    // Resource 100 is the skin: four frames of 25 x 22 pixels, then one extra column at x = 100.
    const QImage img = hbctl::LoadResBitmap(100).Image();
    ASSERT_EQ(img.size(), QSize(101, 22));
    double ballLight[4] = {};
    for (int f = 0; f < 4; ++f) {
        int ball = 0, white = 0;
        for (int y = 0; y < 22; ++y) {
            for (int x = 0; x < 25; ++x) {
                // Frame 3 is not in kFrames and is built from frame 2 by Frame3.
                const char want = f == 3 ? Frame3(y, x) : kFrames[f][y][x];
                const QRgb got = img.pixel(25 * f + x, y);
                // Cells other than 'o' must match their key colour exactly. Ball cells must match
                // none of the keys, so key replacement never recolours the ball.
                if (want != 'o') {
                    EXPECT_EQ(got & 0xFFFFFF, Key(want) & 0xFFFFFF) << "frame " << f << " row " << y << " col " << x;
                    continue;
                }
                EXPECT_FALSE(IsKey(got)) << "frame " << f << " row " << y << " col " << x;
                const QColor c(got);
                ++ball;
                white += c == Qt::white;
                ballLight[f] += c.lightnessF();
                // Pixels lighter than 0.85 form the glint and skip the colour checks. Frame 3 must
                // be grey (red and blue within 12), and the other frames must be blue.
                if (c.lightnessF() > 0.85) {
                    // the glint
                } else if (f == 3) {
                    EXPECT_LE(std::abs(c.red() - c.blue()), 12) << "grey ball";
                } else {
                    EXPECT_GT(c.blue(), c.red() + 40) << "blue ball";
                }
            }
        }
        EXPECT_GE(white, 1) << "glint in frame " << f;
        // Average lightness of the ball per frame, compared below between frame 1 and frame 0.
        ballLight[f] /= ball;
    }
    EXPECT_GT(ballLight[1], ballLight[0] + 0.05); // the pressed ball is lighter
    // The last column is the '.' key colour on every row.
    for (int y = 0; y < 22; ++y)
        EXPECT_EQ(img.pixel(100, y) & 0xFFFFFF, Key('.') & 0xFFFFFF);
}

TEST_F(ButtonTest, FourStateFrames)
{
    // The repaint forces the height to the 22-pixel skin, even though setGeometry asked for 30.
    EXPECT_EQ(button->height(), 22); // forced by the repaint
    EXPECT_TRUE(ShowsFrame(2));
    // Refresh(true) shows frame 0, and hover with pressed gives frame 1. Frame 2 is the look at
    // rest.
    button->Refresh(true);
    EXPECT_TRUE(ShowsFrame(0));
    d->hover = d->pressed = true;
    button->Refresh();
    EXPECT_TRUE(ShowsFrame(1));
    d->hover = d->pressed = false;
    button->setAutoRefresh(true);
    // With AutoRefresh on, disabling repaints at once with frame 3 and also disables the widget.
    button->setEnable(false);
    EXPECT_TRUE(ShowsFrame(3));
    EXPECT_FALSE(button->isEnabled());
    // The body column and the right cap come from the same frame.
    const QImage& skin = d->skin.Image();
    // Body column 60 copies skin column 16 of frame 3 (75 + 16). The last button column, 129,
    // copies the frame's last column, 24.
    EXPECT_EQ(d->surface.Image().pixel(60, 3), skin.pixel(75 + 16, 3));
    EXPECT_EQ(d->surface.Image().pixel(129, 10), skin.pixel(75 + 24, 10));
}

TEST_F(ButtonTest, SkinColoursAndAutoRefresh)
{
    button->setButtonColor(Rgb(10, 20, 200));
    // Without AutoRefresh, the colour setter does not repaint, so the old pixel stays.
    EXPECT_NE(d->surface.Image().pixel(100, 3), platform::ToPixel(Rgb(10, 20, 200))); // not yet
    button->setAutoRefresh(true);
    button->setButtonColor(Rgb(10, 20, 200));
    EXPECT_EQ(d->surface.Image().pixel(100, 3), platform::ToPixel(Rgb(10, 20, 200)));
    // Green is a key replaced after the back colour's key: a green back colour becomes the
    // button colour.
    button->setBackColor(Rgb(0, 255, 0));
    EXPECT_EQ(d->surface.Image().pixel(0, 0), platform::ToPixel(Rgb(10, 20, 200)));
}

TEST_F(ButtonTest, CaptionWithUnderlinedAccessKey)
{
    button->setAutoRefresh(true);
    button->setFontColor(Rgb(0, 0, 0));
    // The bar marks the next letter as the access key and is kept in Caption as given.
    button->setCaption(QStringLiteral("E|xit"));
    EXPECT_EQ(button->Caption(), QStringLiteral("E|xit"));
    QSignalSpy changed(button, &HelpButton::PropertyChanged);
    // A caption with two bars is refused: the old caption stays and no PropertyChanged is emitted.
    button->setCaption(QStringLiteral("a|b|c"));
    EXPECT_EQ(button->Caption(), QStringLiteral("E|xit"));
    EXPECT_EQ(changed.count(), 0);

    // Find the underline: a dark row below the letters that spans the x and not the E.
    const QImage& img = d->surface.Image();
    const QFontMetrics fm(hbctl::CaptionFont(d->Label1->font()));
    const int left = d->Label1->x();
    // The x spans from the advance of "E" to the advance of "Ex", measured with the caption font
    // the control draws with.
    const int xFrom = left + fm.horizontalAdvance(QStringLiteral("E"));
    const int xTo = left + fm.horizontalAdvance(QStringLiteral("Ex"));
    auto dark = [&](int x, int y) { return QColor(img.pixel(x, y)).lightness() < 100; };
    int underlineRow = -1;
    // Searches from the baseline down for the first row where dark pixels cover at least three
    // quarters of the x's width.
    for (int y = d->Label1->y() + fm.ascent(); y < 22 && underlineRow < 0; ++y) {
        int covered = 0;
        for (int x = xFrom; x < xTo; ++x)
            covered += dark(x, y);
        if (covered >= (xTo - xFrom) * 3 / 4)
            underlineRow = y;
    }
    ASSERT_GE(underlineRow, 0) << "no underline under the x";
    // Stops one pixel short of the x, so a shared edge pixel does not count as the E being
    // underlined.
    for (int x = left; x < xFrom - 1; ++x)
        EXPECT_FALSE(dark(x, underlineRow)) << "the E is underlined at " << x;
    // The access key is stored upper case.
    EXPECT_EQ(d->accessKey, QChar('X'));

    // The access key flashes and clicks once.
    QSignalSpy clicks(button, &HelpButton::Click);
    // A shortcut event with the button's own shortcut id counts as pressing the access key.
    QShortcutEvent shortcut(QKeySequence(Qt::ALT | Qt::Key_X), d->accessKeyShortcut);
    QCoreApplication::sendEvent(button, &shortcut);
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(ButtonTest, EnterClicksBeforeKeyDown)
{
    std::vector<QString> order;
    QObject::connect(button, &HelpButton::Click, [&] {
        order.push_back(QStringLiteral("Click"));
        // Click is emitted only after the flash, so the frame at rest is already painted back when
        // the handler runs.
        EXPECT_TRUE(ShowsFrame(2)) << "the flash is over";
    });
    QObject::connect(button, &HelpButton::KeyDown, [&](int code, int) { order.push_back(QStringLiteral("KeyDown %1").arg(code)); });
    QObject::connect(button, &HelpButton::KeyPress, [&](int code) { order.push_back(QStringLiteral("KeyPress %1").arg(code)); });
    QObject::connect(button, &HelpButton::KeyUp, [&](int code, int) { order.push_back(QStringLiteral("KeyUp %1").arg(code)); });
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(button, Qt::Key_Return);
    // The Return key holds the pressed look for at least about 90 ms before clicking.
    EXPECT_GE(clock.elapsed(), 90); // the pressed look stays for the flash
    // Enter emits Click before KeyDown, then KeyPress and KeyUp follow, all with code 13.
    EXPECT_EQ(order, (std::vector<QString>{"Click", "KeyDown 13", "KeyPress 13", "KeyUp 13"}));
}

TEST_F(ButtonTest, MouseOverAndOut)
{
    QSignalSpy out(button, &HelpButton::MouseOut);
    QSignalSpy moves(button, &HelpButton::MouseMove);
    // The first move over the button sets hover and paints frame 0. Every move emits MouseMove.
    Move(QPoint(20, 10));
    EXPECT_TRUE(d->hover);
    EXPECT_TRUE(ShowsFrame(0));
    Move(QPoint(25, 10));
    EXPECT_EQ(moves.count(), 2);
    // x = 200 lies past the 130-pixel width. The button treats this move as leaving: it clears
    // hover, repaints frame 2, emits MouseOut once and releases the mouse grab.
    Move(QPoint(200, 10)); // outside
    EXPECT_FALSE(d->hover);
    EXPECT_TRUE(ShowsFrame(2));
    EXPECT_EQ(out.count(), 1);
    EXPECT_NE(QWidget::mouseGrabber(), button);
    QEvent leave(QEvent::Leave);
    // After the move has already reported leaving, a Leave event from the window system must not
    // emit MouseOut a second time.
    QCoreApplication::sendEvent(button, &leave); // the window system's leave adds nothing
    EXPECT_EQ(out.count(), 1);
}

TEST_F(ButtonTest, MouseClickFlashesAndClicks)
{
    QSignalSpy clicks(button, &HelpButton::Click);
    QSignalSpy ups(button, &HelpButton::MouseUp);
    // After a full click, MouseUp and Click are each emitted once, and pressed is cleared again.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    EXPECT_EQ(ups.count(), 1);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_FALSE(d->pressed);
}

TEST_F(ButtonTest, FocusRectangleFollowsTheCaption)
{
    button->setFocusColor(Rgb(200, 0, 0));
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(button, &in);
    EXPECT_TRUE(d->Shape1->isVisibleTo(button));
    EXPECT_EQ(d->Shape1->BorderColor(), Rgb(200, 0, 0));
    EXPECT_EQ(d->Shape1->geometry().top(), d->Label1->geometry().top());
    // The focus box is the label width plus 85 twips, about 5.7 pixels, within one pixel.
    EXPECT_NEAR(d->Shape1->width(), d->Label1->width() + 85 / 15.0, 1);
    QFocusEvent outEvent(QEvent::FocusOut);
    QCoreApplication::sendEvent(button, &outEvent);
    EXPECT_FALSE(d->Shape1->isVisibleTo(button));
}

TEST_F(ButtonTest, PersistenceRoundTrip)
{
    HelpButton fresh;
    platform::PropertyBag defaults;
    fresh.WriteProperties(defaults);
    // The font is an object and always written; the focus colour starts as window text.
    EXPECT_EQ(defaults.Keys(), (QStringList{"Font", "FocusColor"}));

    button->setBackColor(Rgb(1, 1, 1));
    button->setButtonColor(Rgb(2, 2, 2));
    button->setBorderColor(Rgb(3, 3, 3));
    button->setHightLightColor1(Rgb(4, 4, 4));
    button->setHightLightColor2(Rgb(5, 5, 5));
    button->setCaption(QStringLiteral("O|K"));
    // The spelling of Aligment and HightLightColor is the property name itself and is used as it
    // stands.
    button->setAligment(VelmoraHintbox::alToRight);
    button->setMousePointer(2);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(11);
    font.setBold(true);
    button->setFont(font);
    button->setFontColor(Rgb(6, 6, 6));
    button->setFontGrayColor(Rgb(7, 7, 7));
    button->setEnable(false);
    button->setAutoRefresh(true);
    button->setFocusColor(Rgb(8, 8, 8));
    platform::PropertyBag bag;
    button->WriteProperties(bag);
    // All fourteen properties differ from their defaults, so all fourteen are written, in this
    // order.
    EXPECT_EQ(bag.Keys(), (QStringList{"BackColor", "ButtonColor", "BorderColor", "HightLightColor1", "HightLightColor2",
                                       "Caption", "Aligment", "MousePointer", "Font", "FontColor", "FontGrayColor",
                                       "Enable", "AutoRefresh", "FocusColor"}));
    platform::PropertyBag reloaded;
    ASSERT_TRUE(reloaded.FromJson(bag.ToJson()));
    HelpButton b;
    b.ReadProperties(reloaded);
    // Font is left out of this loop and checked by family and weight instead, as it is an object.
    for (const char* name : {"BackColor", "ButtonColor", "BorderColor", "HightLightColor1", "HightLightColor2",
                             "Caption", "Aligment", "MousePointer", "FontColor", "FontGrayColor", "Enable",
                             "AutoRefresh", "FocusColor"})
        EXPECT_EQ(b.property(name), button->property(name)) << name;
    EXPECT_EQ(b.Font().family(), font.family());
    EXPECT_TRUE(b.Font().bold());
    EXPECT_FALSE(b.isEnabled());
}
