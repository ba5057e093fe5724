// SPDX-License-Identifier: MIT
#include "window_support.h"

#include "controls/window/frmaniform.h"
#include "controls/window/frmassi.h"
#include "controls/window/helpanimation.h"
#include "platform/commandbutton.h"
#include "platform/events.h"
#include "platform/label.h"
#include "platform/metrics.h"
#include "platform/picturebox.h"
#include "platform/screen.h"
#include "platform/shape.h"
#include "platform/timer.h"
#include "tests/support/testing.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace hbctl;
using platform::RectPx;
using window_test::BubbleFormStub;

namespace platform {
// gtest finds this printer through argument-dependent lookup because it sits in namespace
// platform, so a failed comparison of two RectPx values shows them as (left, top, right, bottom)
// rather than as raw bytes.
inline void PrintTo(const RectPx& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
} // namespace platform

namespace {

// Each test starts from a freshly loaded assistant window, and whatever instance a test leaves
// behind is unloaded and freed afterwards.
class AssistantWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Instance creates the window when there is none, and Load applies the defaults that
        // LoadSetsTheDefaults checks.
        w = frmAssi::Instance();
        w->Load();
    }
    void TearDown() override
    {
        // Existing is used rather than Instance, so a test that already unloaded the window does
        // not create a new one only to tear it down.
        if (frmAssi* f = frmAssi::Existing()) {
            // Some tests set the close-stop flag, so it is cleared first and the unload runs from
            // the default state.
            f->setCloseStop(false);
            f->Unload();
        }
        // Unloaded forms are freed by deferred deletion, so these events are flushed to have the
        // old instance gone before the next test asks for one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A bubble form of 3000 x 1800 twips with a 300-twips pointer, attached to the window.
    std::unique_ptr<BubbleFormStub> Attach(int bw = 3000, int bh = 1800, int th = 300, int os = 0)
    {
        // The stub is loaded and sized in twips, and its pointer height and offset are set before
        // it is handed to the window. Bubble animation is turned off so that placing the bubble
        // does not zoom. The window receives only the raw pointer, so each caller detaches it with
        // setThisBubbleForm(nullptr) before the returned form is destroyed.
        auto form = std::make_unique<BubbleFormStub>();
        form->Load();
        form->Move(0, 0, bw, bh);
        form->bubble->setTriangleHeight(th);
        form->bubble->setOffSet(os);
        w->setThisBubbleForm(form.get());
        w->setBubbleAnimation(false);
        return form;
    }

    // The instance loaded in SetUp; the fixture does not own it.
    frmAssi* w = nullptr;
};

// These are the twips per pixel that the expectations assume: 1440 twips per inch at 96 dots per
// inch gives 15.
const int tppx = 15;
const int tppy = 15;

} // namespace

// Unload clears the loaded state and Existing at once, but the object itself is freed only when
// deferred deletes run.
TEST_F(AssistantWindow, OneInstanceThatGoesAwayAfterUnloading)
{
    EXPECT_EQ(frmAssi::Instance(), w);
    EXPECT_TRUE(frmAssi::IsInstanceLoaded());
    // The QPointer turns null when the object is destroyed, which shows whether the deferred
    // deletion has happened.
    QPointer<frmAssi> old(w);
    w->Unload();
    EXPECT_FALSE(frmAssi::IsInstanceLoaded());
    EXPECT_EQ(frmAssi::Existing(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
}

TEST_F(AssistantWindow, LoadSetsTheDefaults)
{
    EXPECT_EQ(w->Titel(), QStringLiteral("DiveVud"));
    EXPECT_EQ(w->TitelLabel()->Caption(), QStringLiteral("DiveVud"));
    EXPECT_EQ(w->AnimatorLast(), 0);
    EXPECT_EQ(w->AnimatorWidth(), 0);
    EXPECT_TRUE(w->AnimatorBitmap().IsEmpty());
    EXPECT_TRUE(w->BubbleAnimation());
    EXPECT_EQ(w->BubbleAniSteps(), 10);
    EXPECT_EQ(w->BubbleAniRadiusX(), 150);
    EXPECT_EQ(w->BubbleAniLineColor(), 0u);
    EXPECT_FALSE(w->CloseStop());
    EXPECT_FALSE(w->Modal());
    EXPECT_TRUE(w->FirstShow());
    EXPECT_FALSE(w->Busy());
    EXPECT_EQ(w->Timer1()->Interval(), 0);
    // -1000 twips is -66.67 pixels, which rounds to -67, and -67 × 15 gives -1005, so positions
    // are kept on the pixel grid.
    EXPECT_EQ(w->Dummy()->Left(), -1005); // -1000 twips in whole pixels
    EXPECT_EQ(w->Picture1()->objectName(), QStringLiteral("Picture1"));
}

TEST_F(AssistantWindow, OuterSizeFollowsTheFrameAndCaptionMetrics)
{
    using platform::Metrics::CaptionHeight;
    using platform::Metrics::DialogFrameX;
    using platform::Metrics::DialogFrameY;
    // With a zero-sized animator the outer size is the frame alone: two borders across, and two
    // borders plus the caption down, taken from Metrics in pixels and converted to twips.
    EXPECT_EQ(w->Width(), 2 * DialogFrameX * tppx);
    EXPECT_EQ(w->Height(), (2 * DialogFrameY + CaptionHeight) * tppy);

    // The animator size becomes the picture box size in twips, and the window grows by exactly
    // that amount.
    w->setAnimatorWidth(1920);
    w->setAnimatorHeight(1440);
    EXPECT_EQ(w->Width(), 1920 + 2 * DialogFrameX * tppx);
    EXPECT_EQ(w->Height(), 1440 + (2 * DialogFrameY + CaptionHeight) * tppy);
    EXPECT_EQ(w->Picture1()->Width(), 1920);
    EXPECT_EQ(w->Picture1()->Height(), 1440);
    EXPECT_EQ(w->Picture1()->Left(), 0);
    // The picture box starts directly under the title band.
    EXPECT_EQ(w->Picture1()->Top(), w->TitelShape()->Height());

    // Title band and close button.
    const int band = w->TitelShape()->Height();
    // The tolerance of one pixel allows for rounding when the band is made about 100 twips taller
    // than the label.
    EXPECT_NEAR(band, w->TitelLabel()->Height() + 100, tppy);
    // 50 twips is 3.33 pixels, which becomes 3 whole pixels, or 45 twips.
    EXPECT_EQ(w->TitelLabel()->Left(), 45); // 50 twips, whole pixels
    EXPECT_NEAR(w->CMDClose()->Height(), band - 100, tppy);
    EXPECT_EQ(w->CMDClose()->Width(), w->CMDClose()->Height());
    // The close button is square, about 100 twips shorter than the band, and about 120 twips in
    // from the right edge, each within one pixel.
    EXPECT_NEAR(w->CMDClose()->Left(), w->Width() - w->CMDClose()->Width() - 120, tppx);

    // A longer title in a bigger font keeps the outer size and grows the band.
    QFont big = w->TitelFont();
    big.setPointSize(big.pointSize() * 2);
    w->setTitelFont(big);
    w->setTitel(QStringLiteral("A much longer title"));
    EXPECT_GT(w->TitelShape()->Height(), band);
    // The band grows with the font, but the outer height is still the animator height plus the
    // frame.
    EXPECT_EQ(w->Height(), 1440 + (2 * DialogFrameY + CaptionHeight) * tppy);
    EXPECT_EQ(w->TitelLabel()->Caption(), QStringLiteral("A much longer title"));
}

// The test asserts only that no outer size goes negative and that the picture box width stays 0,
// so negative animator sizes end at zero.
TEST_F(AssistantWindow, NegativeFrameSizesLeaveAWindowOfItsFrameAlone)
{
    w->setAnimatorWidth(-3000);
    w->setAnimatorHeight(-3000);
    EXPECT_GE(w->Width(), 0);
    EXPECT_GE(w->Height(), 0);
    EXPECT_EQ(w->Picture1()->Width(), 0);
}

TEST_F(AssistantWindow, CloseGlyphIsABlackCrossTwoPixelsWide)
{
    // Each line of the expected text is one row of the 8 × 8 glyph, with '#' where the pixel is
    // the given black.
    EXPECT_EQ(testing_support::Ascii(frmAssi::CloseGlyph(), qRgb(0, 0, 0)),
              QStringLiteral("##....##\n"
                             "###..###\n"
                             ".######.\n"
                             "..####..\n"
                             "..####..\n"
                             ".######.\n"
                             "###..###\n"
                             "##....##\n"));
}

TEST_F(AssistantWindow, ModalDisablesTheCloseButton)
{
    w->setModal(true);
    EXPECT_FALSE(w->CMDClose()->isEnabled());
    w->setModal(false);
    EXPECT_TRUE(w->CMDClose()->isEnabled());
}

// Close-stop is on during this test. The two connections record the order in which the Unloaded
// signals fire when the close button is clicked.
TEST_F(AssistantWindow, CloseButtonUnloadsTheBubbleThenTheWindow)
{
    auto bubble = Attach();
    w->setCloseStop(true);
    w->Show();
    QStringList order;
    QObject::connect(bubble.get(), &platform::Form::Unloaded, [&] { order << "bubble"; });
    QObject::connect(w, &platform::Form::Unloaded, [&] { order << "window"; });
    QTest::mouseClick(w->CMDClose(), Qt::LeftButton);
    EXPECT_EQ(order, (QStringList{"bubble", "window"}));
    EXPECT_FALSE(frmAssi::IsInstanceLoaded());
}

TEST_F(AssistantWindow, ActivationAfterShowOnlyClearsFirstShow)
{
    auto bubble = Attach();
    bubble->Show();
    w->setModal(true);
    // sendEvent delivers the event synchronously, so the window's handler has already run when the
    // call returns and the event can live on the stack.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(w, &activate);
    EXPECT_FALSE(w->FirstShow());
    EXPECT_TRUE(bubble->isVisible());
    QCoreApplication::sendEvent(w, &activate); // a later activation hides a modal bubble
    EXPECT_FALSE(bubble->isVisible());
}

// --- bubble placement ------------------------------------------------------------------

TEST(BubbleRect, FourPlacementsWithAndWithoutOffSet)
{
    // Window at (3000, 3000), 2010 x 2295; bubble 3000 x 1800 with a 300 pointer.
    struct Case {
        int P, offset;
        RectPx expected;
    };
    // For P 0 without offset, in twips: right = 3000 + 400 = 3400, bottom = 3400, left = 3400 -
    // 3000 = 400 and top = 3400 - 1800 = 1600. Dividing by 15 and truncating gives 26, 106, 226
    // and 226. P 1 and 3 start at 3000 + 2010 - 400 = 4610 (pixel 307), and P 2 and 3 at 3000 +
    // 2295 - 400 = 4895 (pixel 326). An offset of 300 moves P 0 and 2 right to 700 (46) and P 1
    // left to 4310 (287).
    const Case cases[] = {
        {0, 0, {26, 106, 226, 226}},   {1, 0, {307, 106, 507, 226}},  {2, 0, {26, 326, 226, 446}},
        {3, 0, {307, 326, 507, 446}},  {0, 300, {46, 106, 246, 226}}, {1, 300, {287, 106, 487, 226}},
        {2, 300, {46, 326, 246, 446}}, {3, 300, {307, 326, 507, 446}}, // below right: no offset
    };
    for (const Case& c : cases)
        EXPECT_EQ(frmAssi::BubbleRectFor(c.P, 3000, 3000, 2010, 2295, 3000, 1800, 300, c.offset, 15, 15), c.expected)
            << "P " << c.P << " offset " << c.offset;
    // With no offset every placement overlaps the window's corner by 400 twips.
    const RectPx aboveLeft = frmAssi::BubbleRectFor(0, 3000, 3000, 2010, 2295, 3000, 1800, 300, 0, 1, 1);
    EXPECT_EQ(aboveLeft.right, 3000 + 400);
    EXPECT_EQ(aboveLeft.bottom, 3000 + 400);
    const RectPx belowRight = frmAssi::BubbleRectFor(3, 3000, 3000, 2010, 2295, 3000, 1800, 300, 0, 1, 1);
    EXPECT_EQ(belowRight.left, 3000 + 2010 - 400);
    EXPECT_EQ(belowRight.top, 3000 + 2295 - 400);
}

TEST(BubbleRect, DivisionTruncatesTowardsZeroForNegativePositions)
{
    const RectPx r = frmAssi::BubbleRectFor(0, 0, 0, 2010, 2295, 3000, 1800, 300, 0, 15, 15);
    // C++ integer division truncates towards zero: -2600 / 15 = -173.33 gives -173, where flooring
    // would give -174.
    EXPECT_EQ(r.left, (400 - 3000) / 15); // -173, not -174
    EXPECT_EQ(r.left, -173);
}

// Each case leaves only 2500 twips between the window and the blocked screen edge, which is too
// little for the 3000 × 1800 bubble on that side.
TEST_F(AssistantWindow, PlacementChoosesTheCornerWhereTheBubbleFits)
{
    w->setAnimatorWidth(1920);
    w->setAnimatorHeight(1920);
    const int sw = platform::Screen::Width();
    const int sh = platform::Screen::Height();
    struct Case {
        const char* name;
        int left, top;
        // The placement index used by BubbleRect is 3 - style, so style 0 (below right) is
        // rectangle P 3 and style 3 (above left) is P 0.
        int style; // pointer towards the assistant
    };
    const Case cases[] = {
        {"room everywhere: below right", 1500, 1500, 0},
        {"no room below: above right", 1500, sh - 2500, 2},
        {"no room right: below left", sw - 2500, 1500, 1},
        {"bottom-right corner: above left", sw - 2500, sh - 2500, 3},
    };
    for (const Case& c : cases) {
        auto bubble = Attach();
        w->Move(c.left, c.top);
        // MovingForm places the bubble again for the window's current position.
        w->MovingForm();
        EXPECT_EQ(bubble->bubble->Style(), c.style) << c.name;
        EXPECT_TRUE(bubble->bubble->AutoSize()) << c.name;
        // The stub's counters show exactly one rounding and one resize per placement.
        EXPECT_EQ(bubble->rounded, 1) << c.name;
        EXPECT_EQ(bubble->resized, 1) << c.name;
        EXPECT_FALSE(bubble->isVisible()) << c.name; // the caller shows it
        const RectPx r = w->BubbleRect(3 - c.style);
        // BubbleRect works in pixels and form positions are in twips, hence the multiplication by
        // tppx.
        EXPECT_EQ(bubble->Left(), r.left * tppx) << c.name;
        EXPECT_EQ(bubble->Top(), r.top * tppy) << c.name;
        // The form is detached before the unique_ptr frees it at the end of the iteration.
        w->setThisBubbleForm(nullptr);
    }
}

TEST_F(AssistantWindow, CheckLeftAndCheckTopMoveTheAssistantInsteadOfTheBubble)
{
    w->setAnimatorWidth(1920);
    w->setAnimatorHeight(1920);
    const int sw = platform::Screen::Width();
    {
        // Too wide for the right side, sticks out on the left: the assistant moves right.
        auto bubble = Attach(sw - 1000, 1800);
        w->Move(1000, 1500);
        const int left = w->Left();
        // Rectangle P 2 is the below-left placement that will be chosen; its negative left, in
        // pixels, is how far the bubble would stick out past the screen.
        const RectPx r = w->BubbleRect(2);
        ASSERT_LT(r.left, 0);
        w->MovingForm();
        EXPECT_EQ(bubble->bubble->Style(), 1);
        EXPECT_EQ(bubble->Left(), 0);
        // MovingForm shifts the window right by that overhang in twips, which lands the bubble at
        // x = 0.
        EXPECT_EQ(w->Left(), left - r.left * tppx);
        w->setThisBubbleForm(nullptr);
    }
    {
        // Too tall for below, sticks out above: CheckTop moves the assistant down.
        const int sh = platform::Screen::Height();
        auto bubble = Attach(3000, sh - 1500);
        w->Move(1500, 3000);
        const int top = w->Top();
        w->MovingForm();
        EXPECT_EQ(bubble->bubble->Style(), 2);
        const int bubbleTop = bubble->Top();
        // Unlike the left overhang above, MovingForm leaves this bubble sticking out at the top,
        // and only the explicit CheckTop call moves the window down by that amount.
        ASSERT_LT(bubbleTop, 0);
        w->CheckTop();
        EXPECT_EQ(bubble->Top(), 0);
        EXPECT_EQ(w->Top(), top - bubbleTop);
    }
}

TEST_F(AssistantWindow, ZoomOnlyWhenBubbleAnimationIsOn)
{
    // A zero pause lets the zoom run through its steps without waiting; the usual 15 ms is
    // restored at the end.
    HelpAnimation::setStepPauseMs(0);
    auto bubble = Attach();
    w->setBubbleAniSteps(3);
    w->setBubbleAniRadiusX(60);
    w->MovingForm();
    // AnimateSteps still holds its default, which shows that no zoom was set up while animation
    // was off.
    EXPECT_EQ(w->HelpAnimation1()->AnimateSteps(), 10); // untouched: no zoom
    w->setBubbleAnimation(true);
    w->MovingForm();
    EXPECT_EQ(w->HelpAnimation1()->AnimateSteps(), 3);
    EXPECT_EQ(w->HelpAnimation1()->RoundRadiusX(), 60);
    HelpAnimation::setStepPauseMs(15);
}

TEST_F(AssistantWindow, RestoreShowsTheBubbleAgainAndIsNotReentered)
{
    auto bubble = Attach();
    w->RestoreBubble();
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_FALSE(w->Busy());

    // A hide request while the bubble is being placed is ignored, and a nested restore
    // does nothing.
    int nested = 0;
    bubble->Hide();
    // A zero-delay timer fires only when the event loop runs, so these calls land while the outer
    // RestoreBubble is still letting events through.
    QTimer::singleShot(0, [&] {
        ++nested;
        w->HideBubble();
        w->RestoreBubble();
    });
    w->RestoreBubble();
    // A count of 1 shows that the handler ran inside the outer call, before it returned.
    EXPECT_EQ(nested, 1);
    EXPECT_TRUE(bubble->isVisible());
    // One resize comes from each top-level restore, giving two, and the nested restore adds none.
    EXPECT_EQ(bubble->resized, 2);

    w->setThisBubbleForm(nullptr);
    // With no bubble attached, both calls must return without any effect.
    w->RestoreBubble(); // nothing attached: nothing happens
    w->HideBubble();
}

TEST_F(AssistantWindow, RightButtonHidesTheBubbleWithoutDragging)
{
    auto bubble = Attach();
    bubble->Show();
    w->Move(1500, 1500);
    w->Show();
    const int left = w->Left();
    QTest::mousePress(w->Picture1(), Qt::RightButton);
    QTest::mouseRelease(w->Picture1(), Qt::RightButton);
    QCoreApplication::processEvents(); // the window acts after the handlers of the press
    EXPECT_FALSE(bubble->isVisible()); // not modal: stays hidden
    // An unchanged Left shows that the right button did not start a drag.
    EXPECT_EQ(w->Left(), left);
    QTest::mouseDClick(w->Picture1(), Qt::LeftButton);
    EXPECT_TRUE(bubble->isVisible()); // a double-click brings it back
}

TEST_F(AssistantWindow, AZoomNeverDrawsOnTheZoomWindowThatTheEventLoopIsAboutToFree)
{
    // The end of a drag restores a modal bubble twice: from the release, handled one level
    // deeper inside the drag's wait, and after the drag. The first zoom's window then waits
    // for its deletion in the event loop while the second zoom lets events run.
    HelpAnimation::setStepPauseMs(0);
    auto bubble = Attach();
    w->setBubbleAnimation(true);
    w->setBubbleAniSteps(3);
    w->setModal(true);
    w->setAnimatorWidth(1920);
    w->setAnimatorHeight(1920);
    w->Move(1500, 1500);
    w->Show();
    QList<QPointer<frmAniForm>> drawnOn;
    // The observer records the zoom window that exists at step 1, giving one entry for each zoom
    // that draws.
    HelpAnimation::setStepObserver([&](int step) {
        if (step == 1)
            drawnOn << frmAniForm::Existing();
    });
    // Deeper runs the first restore inside sendEvent, one call level below the second restore in
    // the timer handler.
    struct Deeper : QObject {
        std::function<void()> run;
        bool event(QEvent* e) override
        {
            if (e->type() != QEvent::User)
                return QObject::event(e);
            run();
            return true;
        }
    } release;
    release.run = [&] { w->RestoreBubble(); };
    bool done = false;
    // The timer fires inside WaitUntil's event processing, so both restores run while the test is
    // waiting.
    QTimer::singleShot(0, w, [&] {
        QEvent e(QEvent::User);
        QCoreApplication::sendEvent(&release, &e);
        w->RestoreBubble();
        done = true;
    });
    platform::WaitUntil([&] { return done; }, 5000);
    HelpAnimation::setStepObserver({});
    HelpAnimation::setStepPauseMs(15);
    ASSERT_TRUE(done);
    ASSERT_EQ(drawnOn.size(), 2);
    EXPECT_NE(drawnOn[0].data(), drawnOn[1].data()) << "the second zoom was handed the first one's window";
    EXPECT_TRUE(bubble->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // After the deferred deletes are flushed, both QPointers must be null, which means both zoom
    // windows were freed.
    EXPECT_TRUE(drawnOn[0].isNull() && drawnOn[1].isNull()) << "a zoom window stayed";
}

TEST_F(AssistantWindow, LeftButtonDragsTheWindowAndAModalBubbleFollows)
{
    auto bubble = Attach();
    w->setModal(true);
    w->setAnimatorWidth(1920);
    w->setAnimatorHeight(1920);
    w->Move(1500, 1500);
    w->Show();
    bubble->Show();
    const QPoint start = w->pos();
    QWidget* pic = w->Picture1();
    // The pointer moves on the screen; the picture box moves along under it.
    const QPoint press = pic->mapToGlobal(QPoint(10, 10));
    // The targets are computed in global coordinates and mapped back when each timer fires,
    // because by then the picture box has moved with the window.
    QTimer::singleShot(30, [&] { QTest::mouseMove(pic, pic->mapFromGlobal(press + QPoint(20, 20))); });
    QTimer::singleShot(60, [&] { QTest::mouseMove(pic, pic->mapFromGlobal(press + QPoint(40, 30))); });
    bool released = false;
    QTimer::singleShot(90, [&] {
        QTest::mouseRelease(pic, Qt::LeftButton, {}, pic->mapFromGlobal(press + QPoint(40, 30)));
        released = true;
    });
    // The press is the last call made; the timers above supply the moves and the release while the
    // drag runs.
    QTest::mousePress(pic, Qt::LeftButton, {}, QPoint(10, 10));
    // The drag starts after the handlers of the press and ends at the release.
    platform::WaitUntil([&] { return released; }, 3000);
    QCoreApplication::processEvents();
    // The window moves by the final pointer offset of (40, 30) pixels.
    EXPECT_EQ(w->pos(), start + QPoint(40, 30));
    EXPECT_TRUE(bubble->isVisible()); // modal: back at the new place
    // The bubble is placed at the rectangle for its current style, using the same 3 - style index
    // as in the placement test.
    EXPECT_EQ(bubble->Left(), w->BubbleRect(3 - bubble->bubble->Style()).left * tppx);
}
