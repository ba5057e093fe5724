// SPDX-License-Identifier: MIT
#include "controls/window/formanimation.h"
#include "controls/window/frmaniform.h"
#include "controls/window/helpanimation.h"
#include "platform/animaterects.h"
#include "platform/error.h"
#include "platform/events.h"
#include "platform/form.h"
#include "platform/numeric.h"
#include "platform/screen.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QTimer>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace hbctl;
using platform::RectPx;

namespace platform {
// gtest calls this to print a RectPx in failure messages as (left, top, right, bottom) rather than
// as raw bytes.
inline void PrintTo(const RectPx& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
} // namespace platform

// Prints a ZoomRect's corners and then its ellipse width and height, so failing zoom comparisons
// show all six fields.
inline void PrintTo(const ZoomRect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "; " << r.ellipseW << " x "
        << r.ellipseH << ")";
}

namespace {

// Records the system animations and keeps the test fast: the observer sees every call.
class Transitions : public ::testing::Test {
protected:
    // One recorded AnimateRects call: where the flight started and where it ended, in pixels.
    struct Call {
        RectPx from, to;
    };
    void SetUp() override
    {
        // The observer captures this, so TearDown must remove it before the fixture is destroyed.
        platform::SetAnimateRectsObserver([this](const RectPx& from, const RectPx& to) { calls.push_back({from, to}); });
    }
    // Tests that follow, such as the timing test, get the real animation again instead of the
    // recorder.
    void TearDown() override { platform::SetAnimateRectsObserver({}); }

    // A loaded, hidden form at (150, 300) px of 200 x 100 px.
    std::unique_ptr<platform::Form> MakeForm()
    {
        // The form is loaded but never shown. The guard test relies on that state.
        auto f = std::make_unique<platform::Form>();
        f->setBorderStyle(platform::Form::BorderStyle::None);
        f->Load();
        f->setGeometry(150, 300, 200, 100);
        return f;
    }

    // Filled by the observer in call order; tests index it to check each flight.
    std::vector<Call> calls;
    FormAnimation effect;
};

} // namespace

// Each of the 4 steps moves a quarter of the way. Right goes 10 + 290/4 = 82.5, kept as 83, and
// bottom goes 10 + 390/4 = 107.5, kept as 108. The last step lands exactly on the target.
TEST(AnimateRectsSteps, MovesInEvenStepsAndEndsOnTheTarget)
{
    const auto steps = platform::AnimateRectsSteps({0, 0, 10, 10}, {100, 200, 300, 400}, 4);
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0], (RectPx{25, 50, 83, 108}));
    EXPECT_EQ(steps[3], (RectPx{100, 200, 300, 400}));
}

// No observer is installed here, so the real flight runs. The 50 ms timer firing before it returns
// shows it processes events while it runs.
TEST(AnimateRects, TakesAboutItsDurationAndServesEventsMeanwhile)
{
    bool served = false;
    QTimer::singleShot(50, [&] { served = true; });
    QElapsedTimer clock;
    clock.start();
    platform::AnimateRects({0, 0, 1, 1}, {100, 100, 300, 200});
    EXPECT_GE(clock.elapsed(), 190);
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_TRUE(served);
}

// Action 0 shows the form. Code 4 is the centre of the screen, and the flight ends on the form's
// window rect.
TEST_F(Transitions, ShowFliesFromTheSpotToTheWindowAndShowsIt)
{
    auto form = MakeForm();
    const RectPx window = platform::WindowRect(form.get());
    effect.ActionDirectionForm(form.get(), 4, 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].from, FormAnimation::DirectionSpot(4));
    EXPECT_EQ(calls[0].to, window);
    EXPECT_TRUE(form->isVisible());
}

// Action 1 is the reverse flight to the bottom-right spot (code 8). Afterwards the form is both
// hidden and unloaded.
TEST_F(Transitions, HideFliesFromTheWindowToTheSpotThenHidesAndUnloads)
{
    auto form = MakeForm();
    form->Show();
    const RectPx window = platform::WindowRect(form.get());
    effect.ActionDirectionForm(form.get(), 8, 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].from, window);
    EXPECT_EQ(calls[0].to, FormAnimation::DirectionSpot(8));
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->IsLoaded());
}

// Codes 0 to 8 run row by row: left, centre, right across the top, then the middle, then the
// bottom. The centre is half the size rounded half-even. Right and bottom are one pixel in from
// the edge, so the 1 x 1 spot stays on screen. Codes outside 0 to 8 fall back to the top-left
// spot.
TEST_F(Transitions, DirectionPointsAreTheNineGridPointsOfTheScreen)
{
    const QRect s = platform::Screen::GeometryPx();
    const int cx = static_cast<int>(platform::RoundHalfEven(s.width() / 2.0));
    const int cy = static_cast<int>(platform::RoundHalfEven(s.height() / 2.0));
    const int r = s.width() - 1;
    const int b = s.height() - 1;
    const QPoint expected[9] = {{0, 0}, {cx, 0}, {r, 0}, {0, cy}, {cx, cy}, {r, cy}, {0, b}, {cx, b}, {r, b}};
    for (int code = 0; code < 9; ++code)
        EXPECT_EQ(FormAnimation::DirectionSpot(code),
                  (RectPx{expected[code].x(), expected[code].y(), expected[code].x() + 1, expected[code].y() + 1}))
            << "code " << code;
    EXPECT_EQ(FormAnimation::DirectionSpot(9), (RectPx{0, 0, 1, 1}));
    EXPECT_EQ(FormAnimation::DirectionSpot(-1), (RectPx{0, 0, 1, 1}));
}

// Four flights in order: object show from the other window, parent hide, mouse hide, and tray
// show.
TEST_F(Transitions, SpotsOfObjectParentMouseAndMissingTray)
{
    auto form = MakeForm();
    platform::Form other;
    other.setGeometry(40, 60, 300, 200);
    const RectPx otherRect = platform::WindowRect(&other);

    effect.ActionObjectForm(form.get(), &other, 0);
    // The form is visible after the object show, so this hide animates. It ends on an empty rect
    // at the other window's top-left corner.
    effect.ActionParentForm(form.get(), &other, 1);
    QCursor::setPos(123, 456);
    const RectPx mouse = FormAnimation::MouseSpot();
    // The parent hide unloaded the form. It is loaded and shown again so the mouse hide is not
    // skipped.
    form->Load();
    form->Show();
    effect.ActionMouseForm(form.get(), 1);
    // Offscreen there is no notification area: the spot collapses to (0, 0, 1, 0).
    form->Load();
    effect.ActionTrayForm(form.get(), 0);

    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].from, otherRect);
    EXPECT_EQ(calls[1].to, (RectPx{otherRect.left, otherRect.top, otherRect.left, otherRect.top}));
    EXPECT_EQ(calls[2].to, mouse);
    EXPECT_EQ(mouse.width(), 1);
    EXPECT_EQ(calls[3].from, (RectPx{0, 0, 1, 0}));
}

// On a form that is loaded but hidden, the object, parent and mouse hides do nothing and leave it
// loaded. The tray and direction hides still fly and unload it. The two expectations are tied
// through c.animates.
TEST_F(Transitions, HidingAHiddenWindowIsSkippedOnlyWhereTheGuardSaysSo)
{
    struct Case {
        const char* name;
        std::function<void(FormAnimation&, platform::Form*, QWidget*)> hide;
        bool animates;
    };
    platform::Form other;
    const std::vector<Case> cases = {
        {"object", [](FormAnimation& e, platform::Form* f, QWidget* o) { e.ActionObjectForm(f, o, 1); }, false},
        {"parent", [](FormAnimation& e, platform::Form* f, QWidget* o) { e.ActionParentForm(f, o, 1); }, false},
        {"mouse", [](FormAnimation& e, platform::Form* f, QWidget*) { e.ActionMouseForm(f, 1); }, false},
        {"tray", [](FormAnimation& e, platform::Form* f, QWidget*) { e.ActionTrayForm(f, 1); }, true},
        {"direction", [](FormAnimation& e, platform::Form* f, QWidget*) { e.ActionDirectionForm(f, 4, 1); }, true},
    };
    for (const Case& c : cases) {
        // The fixture's record is shared across cases, so it is cleared and a fresh form is made
        // each time.
        calls.clear();
        auto form = MakeForm(); // loaded, not visible
        c.hide(effect, form.get(), &other);
        EXPECT_EQ(calls.size(), c.animates ? 1u : 0u) << c.name;
        EXPECT_EQ(form->IsLoaded(), !c.animates) << c.name;
    }
}

// Action codes other than 0 and 1 neither animate nor show the form. A plain QObject or a null
// window as the object is refused with platform::Error.
TEST_F(Transitions, OtherActionCodesDoNothingAndObjectsMustBeWindows)
{
    auto form = MakeForm();
    effect.ActionDirectionForm(form.get(), 4, 2);
    effect.ActionMouseForm(form.get(), -1);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(form->isVisible());

    QObject notAWindow;
    EXPECT_THROW(effect.ActionObjectForm(form.get(), &notAWindow, 0), platform::Error);
    EXPECT_THROW(effect.ActionParentForm(form.get(), nullptr, 0), platform::Error);
}

TEST_F(Transitions, ModalShowReturnsWhenTheWindowIsHidden)
{
    auto form = MakeForm();
    // The flight itself serves events for about 200 ms: hide only once it is shown.
    QTimer hider;
    QObject::connect(&hider, &QTimer::timeout, [&] {
        if (form->isVisible())
            form->Hide();
    });
    hider.start(20);
    // The third argument makes the show block until the form is hidden. The timer's Hide leaves
    // the form loaded, unlike action 1.
    effect.ActionMouseForm(form.get(), 0, true);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->IsLoaded());
}

// --- the zoom --------------------------------------------------------------------------

TEST(ZoomRects, OneFiveAndTenSteps)
{
    // A 3000 x 1500 twips area at 15 twips per pixel: 200 x 100 pixels.
    const auto one = ZoomRects(3000, 1500, 1, 15, 15, 150, 150);
    // 3000 x 1500 twips at 15 per pixel is 200 x 100 px. One step gives a single rect from the
    // middle (100, 50) to (300, 150). The radius of 150 twips gives an ellipse of 10 x 10 px.
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], (ZoomRect{100, 50, 300, 150, 10, 10})); // top-left at the middle

    // Five steps give three rects. The left edge moves 40 px, a fifth of 200, and the top 20 px, a
    // fifth of 100, per rect.
    const auto five = ZoomRects(3000, 1500, 5, 15, 15, 150, 150);
    ASSERT_EQ(five.size(), 3u);
    EXPECT_EQ(five[0], (ZoomRect{100, 50, 180, 90, 10, 10}));
    EXPECT_EQ(five[1], (ZoomRect{60, 30, 220, 110, 10, 10}));
    EXPECT_EQ(five[2], (ZoomRect{20, 10, 220, 110, 10, 10})); // a tenth of the width
    EXPECT_EQ(five[2].left, 200 / 10);

    // Ten steps give six rects, each 20 px further left and 10 px higher, until the sixth reaches
    // (0, 0). A radius of 300 twips gives an ellipse 20 px wide.
    const auto ten = ZoomRects(3000, 1500, 10, 15, 15, 300, 150);
    ASSERT_EQ(ten.size(), 6u);
    for (size_t k = 0; k < ten.size(); ++k) {
        EXPECT_EQ(ten[k].left, 100 - 20 * static_cast<int>(k)) << k;
        EXPECT_EQ(ten[k].top, 50 - 10 * static_cast<int>(k)) << k;
    }
    EXPECT_EQ(ten.back(), (ZoomRect{0, 0, 200, 100, 20, 10})); // the last covers the area
    EXPECT_EQ(ten[0].right - ten[0].left, 40);                  // two steps wide from the middle
}

TEST(ZoomRects, AnEmptyAreaEnds)
{
    // An empty area still yields six rects for ten steps. Zero steps yields none at all.
    EXPECT_EQ(ZoomRects(0, 0, 10, 15, 15, 150, 150).size(), 6u);
    EXPECT_TRUE(ZoomRects(3000, 1500, 0, 15, 15, 150, 150).empty());
}

TEST(HelpAnimation, StepsOutsideOneToHundredBecomeTen)
{
    HelpAnimation h;
    QSignalSpy changed(&h, &HelpAnimation::PropertyChanged);
    // 0, 101, -5 and 70000 all read back as 10. The signal fires on every set, six times in all,
    // even when the value stays 10, and its first argument is the property name.
    for (const auto& [set, read] : std::vector<std::pair<int, int>>{{0, 10}, {101, 10}, {1, 1}, {100, 100}, {-5, 10}, {70000, 10}}) {
        h.setAnimateSteps(set);
        EXPECT_EQ(h.AnimateSteps(), read) << set;
    }
    EXPECT_EQ(changed.count(), 6);
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("AnimateSteps"));
}

TEST(HelpAnimation, PersistsItsFourSettingsWithDefaultsLeftOut)
{
    HelpAnimation h;
    platform::PropertyBag empty;
    h.WriteProperties(empty);
    // With every setting at its default, nothing is written to the bag.
    EXPECT_EQ(empty.Count(), 0);

    h.setAnimateSteps(4);
    h.setRoundRadiusY(300);
    h.setLineColor(0x0000FFu);
    platform::PropertyBag bag;
    h.WriteProperties(bag);
    // Only the three changed settings are written, in this order. RoundRadiusX keeps its default
    // of 150 and is not written.
    EXPECT_EQ(bag.Keys(), (QStringList{"AnimateSteps", "RoundRadiusY", "LineColor"}));

    // Saved values are taken as they are, even where the setter would refuse them.
    bag.WriteProperty("AnimateSteps", 500, 10);
    HelpAnimation back;
    back.ReadProperties(bag);
    EXPECT_EQ(back.AnimateSteps(), 500);
    EXPECT_EQ(back.RoundRadiusX(), 150);
    EXPECT_EQ(back.RoundRadiusY(), 300);
    EXPECT_EQ(back.LineColor(), 0x0000FFu);
}

// Both areas must finish within 2 s and leave the zoom window unloaded. Once deferred deletes are
// processed, no instance remains.
TEST(HelpAnimation, AnimateUnloadsTheZoomWindowEvenForAnEmptyArea)
{
    HelpAnimation h;
    h.setAnimateSteps(2);
    for (const QRect& area : {QRect(100, 80, 120, 60), QRect(10, 10, 0, 0)}) {
        platform::Form target;
        target.setBorderStyle(platform::Form::BorderStyle::None);
        target.setGeometry(area);
        QElapsedTimer clock;
        clock.start();
        h.Animate(&target);
        EXPECT_LT(clock.elapsed(), 2000);
        ASSERT_TRUE(!frmAniForm::Existing() || !frmAniForm::Existing()->IsLoaded());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(frmAniForm::Existing(), nullptr);
    }
}

TEST(HelpAnimation, AnimateDrawsTheOutlineOverTheSnapshot)
{
    // Draw on the zoom window directly as Animate does, then read the pixels.
    frmAniForm* z = frmAniForm::Instance();
    z->setGeometry(0, 0, 40, 20);
    platform::Surface& s = z->surface();
    s.ResizePx(40, 20);
    QImage snapshot(40, 20, QImage::Format_RGB32);
    snapshot.fill(qRgb(200, 200, 200));
    s.setPicture(snapshot);
    s.setForeColor(0x0000FFu);
    // 600 x 300 twips is 40 x 20 px, so the single rect starts at the middle, (20, 10), with no
    // rounding.
    const auto rects = ZoomRects(600, 300, 1, 15, 15, 0, 0);
    s.Cls();
    s.RoundRectPx(rects[0].left, rects[0].top, rects[0].right, rects[0].bottom, 0, 0);
    // The fore colour 0x0000FF is 0x00BBGGRR, so it reads back from the QImage as 0xFF0000. Grey
    // 200 reads as 0xC8C8C8.
    EXPECT_EQ(s.Image().pixel(20, 10) & 0xFFFFFF, 0xFF0000u);  // the outline's corner, red
    EXPECT_EQ(s.Image().pixel(5, 5) & 0xFFFFFF, 0xC8C8C8u);    // the snapshot around it
    s.Cls();
    EXPECT_EQ(s.Image().pixel(20, 10) & 0xFFFFFF, 0xC8C8C8u);  // clearing brings it back
    z->Unload();
}
