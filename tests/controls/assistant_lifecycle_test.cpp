// SPDX-License-Identifier: MIT
// Opening, closing, moving and tearing down the assistant: the events each action raises,
// in order, and what the window, its owner and the shared countdown do meanwhile.
#include "assistant_support.h"

#include "controls/window/formanimation.h"
#include "controls/window/frmassi.h"
#include "controls/common/funktionen.h"
#include "platform/animaterects.h"
#include "platform/commandbutton.h"
#include "platform/geometry.h"
#include "platform/picturebox.h"
#include "platform/screen.h"
#include "platform/timer.h"
#include "tests/support/testing.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <limits>

using namespace VelmoraHintbox;
using assistant_test::CloseSharedWindows;
using assistant_test::EventLog;
using assistant_test::HostBubble;
using hbctl::frmAssi;

namespace {

// Window() returns whatever frmAssi::Existing() gives, which can be null when no assistant window
// is loaded; the order loop checks for that before touching it.
class AssistantLifecycle : public assistant_test::HostFixture {
public:
    frmAssi* Window() const { return frmAssi::Existing(); }
};

// OrderCase's function members take an AssistantOrder*, so the class has to be declared before the
// struct.
class AssistantOrder;

// One row of an event-order table: how to get there, what to do, what the host hears.
struct OrderCase {
    const char* name;
    // before may be empty: the loop skips it, and the action then runs against an assistant that
    // CloseSharedWindows has just closed.
    std::function<void(AssistantOrder*, HelpAssistent*)> before;
    // The action's return value is compared with result; for the close-button rows it reports
    // whether the window unloaded, not the return of an assistant call.
    std::function<bool(AssistantOrder*, HelpAssistent*)> action;
    bool result;
    // These are the exact events, in order, raised by the action alone, because the loop clears
    // the log after before has run.
    QStringList events;
};

class AssistantOrder : public AssistantLifecycle {
public:
    // userBubble points into ownedBubble; the loop resets both after each case so no row sees
    // another row's bubble.
    HostBubble* userBubble = nullptr;
    std::unique_ptr<HostBubble> ownedBubble;
    // ASSERT_TRUE inside a void helper returns only from the helper, so a failed open is reported
    // but the calling case still goes on to its action.
    void Open(HelpAssistent* x) { ASSERT_TRUE(x->AssistOpen(host.get(), 1500, 1500)); }
    // Showing a host bubble through AssistUserMessage also opens the assistant: the close rows
    // that use it expect AssistClose to return true.
    void OpenWithUserBubble(HelpAssistent* x)
    {
        ownedBubble = std::make_unique<HostBubble>();
        userBubble = ownedBubble.get();
        x->AssistUserMessage(host.get(), userBubble);
    }
};

} // namespace

// Each row starts from closed shared windows and a close sleep of 0, runs its setup, and then
// checks both the action's result and the exact event list.
TEST_F(AssistantOrder, EventOrdersOfOpeningClosingAndMoving)
{
    const std::vector<OrderCase> cases = {
        {"open a closed assistant", nullptr,
         [](auto* t, auto* x) { return x->AssistOpen(t->host.get(), 1500, 1500); }, true, {"AssistIsVisible"}},
        {"open an open assistant", [](auto* t, auto* x) { t->Open(x); },
         [](auto* t, auto* x) { return x->AssistOpen(t->host.get(), 0, 0); }, false, {}},
        {"close without a bubble", [](auto* t, auto* x) { t->Open(x); },
         [](auto*, auto* x) { return x->AssistClose(); }, true, {"AssistIsHide"}},
        {"close with a close sleep",
         [](auto* t, auto* x) {
             // The sleep is set before opening. With any close sleep, AssistBeforeHide comes
             // before AssistIsHide; with 0, as in the row above, only AssistIsHide is raised.
             x->setAssistCloseSleep(0.2);
             t->Open(x);
         },
         [](auto*, auto* x) { return x->AssistClose(); }, true, {"AssistBeforeHide", "AssistIsHide"}},
        {"close with a host bubble", [](auto* t, auto* x) { t->OpenWithUserBubble(x); },
         [](auto*, auto* x) { return x->AssistClose(); }, true, {"AssistIsHide", "BubbleIsHide(frmHint)"}},
        {"the close button with a host bubble", [](auto* t, auto* x) { t->OpenWithUserBubble(x); },
         [](auto*, auto*) {
             // Emitting Click directly closes synchronously, so the window's unload can be checked
             // at once.
             emit frmAssi::Existing()->CMDClose()->Click();
             return !frmAssi::IsInstanceLoaded();
         },
         true, {"AssistIsHide", "BubbleIsHide(frmHint)"}},
        // A screen reader's press closes as the mouse does, the guard included.
        {"the close button clicked with a host bubble", [](auto* t, auto* x) { t->OpenWithUserBubble(x); },
         [](auto*, auto*) {
             // A real mouse click on the close button must give the same two events as the emitted
             // Click.
             QTest::mouseClick(frmAssi::Existing()->CMDClose(), Qt::LeftButton);
             return !frmAssi::IsInstanceLoaded();
         },
         true, {"AssistIsHide", "BubbleIsHide(frmHint)"}},
        {"the close button pressed by a tool with a host bubble", [](auto* t, auto* x) { t->OpenWithUserBubble(x); },
         [](auto*, auto*) {
             // The accessibility press action is the third path to the same close. It is polled
             // for up to 5000 ms below instead of being checked at once.
             QAccessible::queryAccessibleInterface(frmAssi::Existing()->CMDClose())
                 ->actionInterface()
                 ->doAction(QAccessibleActionInterface::pressAction());
             return platform::WaitUntil([] { return !frmAssi::IsInstanceLoaded(); }, 5000);
         },
         true, {"AssistIsHide", "BubbleIsHide(frmHint)"}},
        {"close a closed assistant", nullptr, [](auto*, auto* x) { return x->AssistClose(); }, false, {}},
        {"close while a modal bubble is up",
         [](auto* t, auto* x) {
             t->Open(x);
             // While the window is modal, AssistClose refuses: it returns false and raises
             // nothing. The loop clears the flag afterwards so cleanup can close.
             frmAssi::Existing()->setModal(true);
         },
         [](auto*, auto* x) { return x->AssistClose(); }, false, {}},
        {"move", [](auto* t, auto* x) { t->Open(x); },
         [](auto*, auto* x) {
             // AssistMove takes its coordinates by reference because it may write corrected values
             // back; see the edge test further down.
             int px = 3000, py = 2000;
             return x->AssistMove(px, py);
         },
         true, {"AssistBeforeMove", "AssistIsMove"}},
        {"move to where it is", [](auto* t, auto* x) { t->Open(x); },
         [](auto*, auto* x) {
             // 1500, 1500 is where Open placed the window, so the move changes nothing and reports
             // false with no events.
             int px = 1500, py = 1500;
             return x->AssistMove(px, py);
         },
         false, {}},
        {"move a closed assistant", nullptr,
         [](auto*, auto* x) {
             int px = 100, py = 100;
             return x->AssistMove(px, py);
         },
         false, {}},
        {"move while modal",
         [](auto* t, auto* x) {
             t->Open(x);
             // Modal blocks moving just as it blocks closing.
             frmAssi::Existing()->setModal(true);
         },
         [](auto*, auto* x) {
             int px = 4000, py = 100;
             return x->AssistMove(px, py);
         },
         false, {}},
        {"player signals of one tick",
         [](auto* t, auto* x) { t->Open(x); },
         [](auto*, auto*) {
             // The tag holds BEGINSOUND, STOPSOUND, ANIMATIONEND and STOPSOUND after "x". One tick
             // strips every mark, leaving "x", and raises AnimationEnd, SoundStop and SoundBegin
             // once each. That is in this order rather than the tag's order, and the doubled
             // STOPSOUND gives a single SoundStop.
             platform::Timer* timer = frmAssi::Existing()->Timer1();
             timer->setTag(QStringLiteral("x$$BEGINSOUND$$STOPSOUND$$ANIMATIONEND$$STOPSOUND"));
             emit timer->Tick();
             return timer->Tag() == QStringLiteral("x");
         },
         true, {"AnimationEnd", "SoundStop", "SoundBegin"}},
        {"player marks are case-sensitive",
         [](auto* t, auto* x) { t->Open(x); },
         [](auto*, auto*) {
             platform::Timer* timer = frmAssi::Existing()->Timer1();
             // The lowercase mark is not recognised, so one tick leaves the tag untouched and
             // raises nothing.
             timer->setTag(QStringLiteral("$$animationend"));
             emit timer->Tick();
             return timer->Tag() == QStringLiteral("$$animationend");
         },
         true, {}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has to start with no assistant or bubble window left from the one before.
        CloseSharedWindows();
        // This resets the sleep so that the 0.2 s row's setting does not slow or change the events
        // of later rows.
        a->setAssistCloseSleep(0);
        if (c.before)
            c.before(this, a);
        log.events.clear();
        EXPECT_EQ(c.action(this, a), c.result);
        EXPECT_EQ(log.events, c.events);
        // Modal rows leave the flag set. Clearing it lets the AssistClose below actually close the
        // window.
        if (frmAssi* w = Window())
            w->setModal(false);
        // The result is ignored: many rows have already closed the assistant, and closing a closed
        // one just returns false.
        a->AssistClose();
        ownedBubble.reset();
        userBubble = nullptr;
    }
}

// AssistIsVisible fires while the window is still hidden and before its place and title are
// applied. The handler sees the default title and a Left other than 4500, and calling
// ShowAnimation from inside the handler does not stop the open.
TEST_F(AssistantLifecycle, AssistIsVisibleComesBeforeThePlaceAndTitleAndMayStartAnAnimation)
{
    a->setAssistTitle(QStringLiteral("Pal"));
    QString titleSeen;
    int leftSeen = -1;
    bool visibleSeen = true;
    QObject::connect(a, &HelpAssistent::AssistIsVisible, [&] {
        frmAssi* w = frmAssi::Existing();
        titleSeen = w->Titel();
        leftSeen = w->Left();
        visibleSeen = w->isVisible();
        // The name "none" matches no animation file; the test only needs the open to finish
        // normally.
        a->ShowAnimation(QStringLiteral("none")); // no file: harmless
    });
    ASSERT_TRUE(a->AssistOpen(host.get(), 4500, 3000));
    EXPECT_EQ(titleSeen, QStringLiteral("DiveVud"));
    EXPECT_NE(leftSeen, 4500);
    EXPECT_FALSE(visibleSeen);
    frmAssi* w = Window();
    EXPECT_EQ(w->Titel(), QStringLiteral("Pal"));
    EXPECT_EQ(w->Left(), 4500);
    EXPECT_TRUE(w->isVisible());
    // After opening, the window has CloseStop set, is not modal, and belongs to the host form.
    EXPECT_TRUE(w->CloseStop());
    EXPECT_FALSE(w->Modal());
    EXPECT_EQ(platform::OwnerOf(w), host.get());
    // Closed, the window has its former owner back.
    QPointer<frmAssi> old(w);
    ASSERT_TRUE(a->AssistClose());
    ASSERT_TRUE(old);
    EXPECT_EQ(platform::OwnerOf(old), nullptr);
}

TEST_F(AssistantLifecycle, TheCloseSleepKeepsTheHostResponsiveAndAssistDestroyEndsIt)
{
    // A 1.5 s sleep makes AssistClose block about that long: at least 1400 ms, with up to 3000 ms
    // allowed for a slow machine.
    a->setAssistCloseSleep(1.5);
    ASSERT_TRUE(a->AssistOpen(host.get(), 0, 0));
    int ticks = 0;
    QTimer host_timer;
    QObject::connect(&host_timer, &QTimer::timeout, [&] { ++ticks; });
    // If the host's event loop kept turning during the sleep, the 50 ms timer fires about 30 times
    // in 1.5 s. Fifteen ticks is half of that, as a margin.
    host_timer.start(50);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(a->AssistClose());
    const qint64 slept = clock.elapsed();
    EXPECT_GE(slept, 1400);
    EXPECT_LT(slept, 3000);
    EXPECT_GE(ticks, 15); // the host's timer kept running
    EXPECT_EQ(log.events, (QStringList{"AssistIsVisible", "AssistBeforeHide", "AssistIsHide"}));

    // A second control's AssistDestroy ends the sleep at once: the countdown is shared.
    HelpAssistent other(host.get());
    // The assistant is reopened, and the 5 s sleep is set after opening; the sleep only matters at
    // close time.
    ASSERT_TRUE(a->AssistOpen(host.get(), 0, 0));
    a->setAssistCloseSleep(5);
    // 100 ms after AssistBeforeHide, the second control's AssistDestroy runs inside the sleep. The
    // close returning in under 1500 ms, instead of about 5 s, shows that both controls share one
    // countdown.
    QObject::connect(a, &HelpAssistent::AssistBeforeHide, [&] { QTimer::singleShot(100, [&] { other.AssistDestroy(); }); });
    clock.restart();
    ASSERT_TRUE(a->AssistClose());
    EXPECT_LT(clock.elapsed(), 1500);
    EXPECT_FALSE(a->AssistVisible());
}

TEST_F(AssistantLifecycle, TransitionsByTheOpenAndCloseSettings)
{
    std::vector<std::pair<platform::RectPx, platform::RectPx>> flights;
    // The observer records every rectangle flight; the lambda writes into the local vector by
    // reference.
    platform::SetAnimateRectsObserver([&](const platform::RectPx& f, const platform::RectPx& t) { flights.push_back({f, t}); });
    // The first open and close should each give one flight: from the top-left direction spot, and
    // into the host form.
    a->setAssistOpenAnimation(anDirection);
    a->setAssistOpenDirection(diTopLeft);
    a->setAssistCloseAnimation(anForm);
    a->setAssistCloseObject(host.get());
    ASSERT_TRUE(a->AssistOpen(host.get(), 3000, 3000));
    ASSERT_TRUE(a->AssistClose());
    // An object transition without its object is left out; the window still opens.
    a->setAssistOpenAnimation(anObject);
    a->setAssistCloseAnimation(static_cast<Animations>(9));
    ASSERT_TRUE(a->AssistOpen(host.get(), 3000, 3000));
    EXPECT_TRUE(Window()->isVisible());
    ASSERT_TRUE(a->AssistClose());
    // The observer is removed before the asserts. An early ASSERT return would otherwise leave it
    // writing into a dead local vector.
    platform::SetAnimateRectsObserver({});
    // Two flights in total prove that the second open and close played none.
    ASSERT_EQ(flights.size(), 2u);
    EXPECT_EQ(flights[0].first, hbctl::FormAnimation::DirectionSpot(diTopLeft));
    EXPECT_EQ(flights[1].second, hbctl::FormAnimation::ParentSpot(host.get()));
}

TEST_F(AssistantLifecycle, MoveOnlyDesktopCorrectsAtEveryEdge)
{
    ASSERT_TRUE(a->AssistOpen(host.get(), 1500, 1500));
    frmAssi* w = Window();
    const platform::RectPx r = platform::WindowRect(w);
    const int sw = platform::Screen::Width();
    const int sh = platform::Screen::Height();
    // Screen sizes are in twips and the window rectangle is in pixels, so the width is scaled by
    // 15, the twips per pixel these numbers assume. maxX is the last Left that keeps the right
    // edge on screen.
    const int maxX = sw - r.width() * 15;
    const int maxY = sh - r.height() * 15;
    struct Edge {
        const char* name;
        int x, y, wantX, wantY;
    };
    const Edge edges[] = {
        {"left", -50, 1500, 0, 1500},
        {"top", 1500, -700, 1500, 0},
        {"right", sw + 900, 1500, maxX, 1500},
        {"bottom", 1500, sh, 1500, maxY},
        {"bottom right", sw * 2, sh * 2, maxX, maxY},
        {"top left", -50, -50, 0, 0},
        {"a pixel too far right", maxX + 15, 0, maxX, 0},
    };
    for (const Edge& e : edges) {
        SCOPED_TRACE(e.name);
        int x = e.x, y = e.y;
        // With MoveOnlyDesktop on, the corrected position is written back into x and y and is also
        // applied to the window.
        ASSERT_TRUE(a->AssistMove(x, y));
        EXPECT_EQ(x, e.wantX);
        EXPECT_EQ(y, e.wantY);
        EXPECT_EQ(w->Left(), e.wantX);
        EXPECT_EQ(w->Top(), e.wantY);
        const platform::RectPx now = platform::WindowRect(w);
        EXPECT_GE(now.left, 0);
        // The pixel rectangle must stay within the screen, whose size in pixels is the twip size
        // divided by 15.
        EXPECT_LE(now.right, sw / 15);
        EXPECT_LE(now.bottom, sh / 15);
        // The same request again is already satisfied.
        int x2 = e.x, y2 = e.y;
        log.events.clear();
        // The same out-of-range request corrects to where the window already is, so it returns
        // false and raises no events.
        EXPECT_FALSE(a->AssistMove(x2, y2));
        EXPECT_TRUE(log.events.isEmpty());
    }
    // Without the correction the window goes where it is sent.
    a->setMoveOnlyDesktop(false);
    int x = -600, y = sh - 300;
    ASSERT_TRUE(a->AssistMove(x, y));
    EXPECT_EQ(x, -600);
    EXPECT_EQ(w->Left(), -600);
    EXPECT_EQ(w->Top(), sh - 300);
}

TEST_F(AssistantLifecycle, MovesToTheEndsOfThe32BitRangeAreReportedWithoutOverflow)
{
    ASSERT_TRUE(a->AssistOpen(host.get(), 1500, 1500));
    frmAssi* w = Window();
    const platform::RectPx r = platform::WindowRect(w);
    const float width = a->AssistWidth();
    const float height = a->AssistHeight();
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    // In pixels the far ends lie beyond the range in twips (kMin / 15 rounds to a pixel
    // below it): a position read back stops at the range's end.
    const int lastPixelUp = (kMax / 15) * 15;
    const struct {
        const char* name;
        bool onlyDesktop;
        // wantX and wantY are what AssistLeft and AssistTop read back; the cases compare them as
        // floats, the type those getters return.
        int x, y, wantX, wantY;
    } cases[] = {
        {"lowest, free", false, kMin, kMin, kMin, kMin},
        {"highest, free", false, kMax, kMax, lastPixelUp, lastPixelUp},
        {"lowest and highest, free", false, kMin, kMax, kMin, lastPixelUp},
        {"lowest, kept on the desktop", true, kMin, kMin, 0, 0},
        {"highest, kept on the desktop", true, kMax, kMax, platform::Screen::Width() - r.width() * 15,
         platform::Screen::Height() - r.height() * 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        a->setMoveOnlyDesktop(c.onlyDesktop);
        int x = c.x, y = c.y;
        ASSERT_TRUE(a->AssistMove(x, y));
        EXPECT_EQ(a->AssistLeft(), static_cast<float>(c.wantX));
        EXPECT_EQ(a->AssistTop(), static_cast<float>(c.wantY));
        // Extreme positions must not change the reported size.
        EXPECT_EQ(a->AssistWidth(), width);
        EXPECT_EQ(a->AssistHeight(), height);
        // The window comes back from there.
        int bx = 1500, by = 1500;
        // Moving back to 1500, 1500 checks that the window recovers, and gives the next case a
        // known starting point.
        ASSERT_TRUE(a->AssistMove(bx, by));
        EXPECT_EQ(a->AssistLeft(), 1500.0f);
    }
}

TEST_F(AssistantLifecycle, MovingPlaysTheCaptionFlightAndHidesANonModalBubble)
{
    // With MoveAnimation on, a move plays one flight from the old window rectangle to the new one.
    a->setMoveAnimation(true);
    HostBubble bubble;
    a->AssistUserMessage(host.get(), &bubble);
    ASSERT_TRUE(bubble.isVisible());
    std::vector<std::pair<platform::RectPx, platform::RectPx>> flights;
    platform::SetAnimateRectsObserver([&](const platform::RectPx& f, const platform::RectPx& t) { flights.push_back({f, t}); });
    const platform::RectPx before = platform::WindowRect(Window());
    int x = 3000, y = 3000;
    ASSERT_TRUE(a->AssistMove(x, y));
    platform::SetAnimateRectsObserver({});
    ASSERT_EQ(flights.size(), 1u);
    EXPECT_EQ(flights[0].first, before);
    EXPECT_EQ(flights[0].second, platform::WindowRect(Window()));
    // The non-modal bubble is hidden by the move but stays loaded.
    EXPECT_FALSE(bubble.isVisible());
    EXPECT_TRUE(bubble.IsLoaded());
}

TEST_F(AssistantLifecycle, MouseEventsOnTheCharacterUnlessModal)
{
    ASSERT_TRUE(a->AssistOpen(host.get(), 1500, 1500));
    platform::PictureBox* p = Window()->Picture1();
    log.events.clear();
    // The event text carries button and shift (2,1); the x and y arguments do not appear in it.
    emit p->MouseDown(2, 1, 30, 45);
    emit p->MouseUp(2, 1, 30, 45);
    emit p->DblClick();
    EXPECT_EQ(log.events, (QStringList{"AssistMouseDown(2,1)", "AssistMouseUp(2,1)", "AssistDblClick"}));
    // Once the window is modal, the character's mouse events reach the host no more.
    Window()->setModal(true);
    log.events.clear();
    emit p->MouseDown(1, 0, 0, 0);
    emit p->DblClick();
    EXPECT_TRUE(log.events.isEmpty());
}

TEST_F(AssistantLifecycle, AClickOnTheCharacterIsReportedDownAtThePressAndUpAtTheRelease)
{
    // The left button also drags the window, which waits for the release.
    const struct {
        const char* name;
        Qt::MouseButton button;
        QStringList events;
    } cases[] = {
        {"left", Qt::LeftButton, {"AssistMouseDown(1,0)", "release", "AssistMouseUp(1,0)"}},
        {"right", Qt::RightButton, {"AssistMouseDown(2,0)", "release", "AssistMouseUp(2,0)"}},
    };
    ASSERT_TRUE(a->AssistOpen(host.get(), 1500, 1500));
    // The animator is sized to 32 pixels, in twips, so that Picture1 has an area to press on.
    Window()->setAnimatorWidth(32 * platform::Screen::TwipsPerPixelX()); // a character to click on
    Window()->setAnimatorHeight(32 * platform::Screen::TwipsPerPixelY());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWindow* window = Window()->windowHandle();
        ASSERT_TRUE(window);
        // QTest events on a QWindow take window coordinates, so the point 5, 5 inside the picture
        // is mapped to the window.
        const QPoint at = Window()->Picture1()->mapTo(Window(), QPoint(5, 5));
        log.events.clear();
        bool released = false;
        // The release is scheduled before the press because a left press starts a drag that waits
        // for the release. "release" is logged before it is sent, so the expected order shows that
        // MouseDown came at the press and MouseUp only after the release.
        QTimer::singleShot(50, host.get(), [&] {
            log.events << QStringLiteral("release");
            QTest::mouseRelease(window, c.button, {}, at);
            released = true;
        });
        QTest::mousePress(window, c.button, {}, at);
        // This waits up to 3000 ms for the release and for all three log entries.
        platform::WaitUntil([&] { return released && log.events.size() >= 3; }, 3000);
        EXPECT_EQ(log.events, c.events);
    }
}

TEST_F(AssistantLifecycle, AReleaseThatComesAfterTheDragReportedItIsNotReportedAgain)
{
    // A window manager's move may end before the program has read the release, which
    // then still arrives: the press has had its release already.
    ASSERT_TRUE(a->AssistOpen(host.get(), 1500, 1500));
    Window()->setAnimatorWidth(32 * platform::Screen::TwipsPerPixelX());
    Window()->setAnimatorHeight(32 * platform::Screen::TwipsPerPixelY());
    QWindow* window = Window()->windowHandle();
    ASSERT_TRUE(window);
    QWidget* pic = Window()->Picture1();
    const QPoint at = pic->mapTo(Window(), QPoint(5, 5));
    // This release is sent straight to the picture after the drag has already reported its
    // MouseUp; it must be swallowed.
    auto lateRelease = [&] {
        // The event has button Left and no buttons still held, as a real release would.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(pic->mapToGlobal(QPoint(5, 5))),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pic, &release);
    };
    // A second click checks that swallowing the late release does not also swallow the next
    // press's events.
    for (int click = 0; click < 2; ++click) {
        SCOPED_TRACE(click == 0 ? "first click" : "the next click is reported in full");
        log.events.clear();
        bool released = false;
        QTimer::singleShot(50, host.get(), [&] {
            QTest::mouseRelease(window, Qt::LeftButton, {}, at);
            released = true;
        });
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        platform::WaitUntil([&] { return released && log.events.size() >= 2; }, 3000);
        lateRelease();
        // This delivers anything the late release queued, before the log is compared.
        QCoreApplication::processEvents();
        EXPECT_EQ(log.events, (QStringList{"AssistMouseDown(1,0)", "AssistMouseUp(1,0)"}));
    }
}

TEST_F(AssistantLifecycle, ActivatingTheHostFormHidesTheBubbleWhichStaysLoaded)
{
    HostBubble bubble;
    a->AssistUserMessage(host.get(), &bubble);
    ASSERT_TRUE(bubble.isVisible());
    // Activating the host form hides the bubble without unloading it.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(host.get(), &activate);
    EXPECT_FALSE(bubble.isVisible());
    EXPECT_TRUE(bubble.IsLoaded());
    // A double-click on the assistant brings it back.
    emit Window()->Picture1()->DblClick();
    EXPECT_TRUE(bubble.isVisible());
}

TEST_F(AssistantLifecycle, AssistDestroyLeavesAnOpenWindowToItsOwner)
{
    ASSERT_TRUE(a->AssistOpen(host.get(), 1500, 1500));
    QPointer<frmAssi> w = Window();
    log.events.clear();
    // AssistDestroy leaves the open window loaded and raises nothing. AssistOpen then fails
    // because the window is still loaded.
    a->AssistDestroy();
    EXPECT_TRUE(w && w->IsLoaded());
    EXPECT_TRUE(log.events.isEmpty());
    EXPECT_FALSE(a->AssistOpen(host.get(), 0, 0)); // still loaded
    // It goes with its owner.
    host.reset();
    EXPECT_TRUE(!w || !w->IsLoaded());
}

TEST_F(AssistantLifecycle, CentreWindowsWorksOpenOrNot)
{
    platform::Form f;
    // The form is 3000 by 1500 twips, so centring puts Left at half the screen width minus 1500,
    // and Top at half the height minus 750.
    f.Move(100, 100, 3000, 1500);
    // This works on any form even though the assistant is not open.
    a->CentreWindows(&f);
    EXPECT_EQ(f.Left(), platform::Screen::Width() / 2 - 1500);
    EXPECT_EQ(f.Top(), platform::Screen::Height() / 2 - 750);
}

TEST_F(AssistantLifecycle, PopupMenuOverTheAssistantOnlyWhenOpen)
{
    QMenu menu;
    QAction* first = menu.addAction(QStringLiteral("First"));
    QAction* second = menu.addAction(QStringLiteral("Second"));
    int shown = 0;
    QPoint where;
    QObject::connect(&menu, &QMenu::aboutToShow, [&] {
        ++shown;
        // The zero-delay timer runs inside the menu's own loop, records where it opened, and
        // closes it so that AssistPopupMenu returns.
        QTimer::singleShot(0, [&] {
            where = menu.pos();
            menu.close();
        });
    });
    // With the assistant closed, the menu is not shown at all.
    a->AssistPopupMenu(&menu);
    EXPECT_EQ(shown, 0);

    ASSERT_TRUE(a->AssistOpen(host.get(), 1500, 1500));
    // 300 and 600 twips become 20 and 40 pixels from the Client widget's origin. The QObject*
    // given as the last argument becomes the menu's default action.
    a->AssistPopupMenu(&menu, QVariant(), 300, 600, QVariant::fromValue<QObject*>(second));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(menu.defaultAction(), second);
    const QWidget* client = Window()->findChild<QWidget*>(QStringLiteral("Client"));
    const QPoint origin = client->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(where, origin + QPoint(20, 40));
    Q_UNUSED(first);
}

TEST_F(AssistantLifecycle, PopupMenuFlagsPlaceTheMenuBesideX)
{
    QMenu menu;
    menu.addAction(QStringLiteral("An entry wide enough to tell the placements apart"));
    QPoint where;
    QObject::connect(&menu, &QMenu::aboutToShow, [&] {
        QTimer::singleShot(0, [&] {
            where = menu.pos();
            menu.close();
        });
    });
    ASSERT_TRUE(a->AssistOpen(host.get(), 1500, 1500));
    const QWidget* client = Window()->findChild<QWidget*>(QStringLiteral("Client"));
    // Each expected shift is taken from this width: half of it when centred, all of it when
    // right-aligned.
    const int width = menu.sizeHint().width();
    // x in the middle of the screen, so that no placement is pushed back onto it.
    const int xTw = platform::Screen::Width() / 2 - Window()->Left();
    const QPoint at = client->mapToGlobal(QPoint(0, 0)) + QPoint(platform::Screen::ToPixelsX(xTw), 40);
    const struct {
        int flags;
        int shift;
    } cases[] = {
        {0, 0},              // left edge at x
        {4, width / 2},      // centred on x
        {8, width},          // right edge at x
        {4 | 8, width},      // right alignment wins
        {2 | 32, 0},         // flags of other meanings leave it left-aligned
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        where = QPoint();
        a->AssistPopupMenu(&menu, c.flags, xTw, 600);
        EXPECT_EQ(where, at - QPoint(c.shift, 0));
    }
}
