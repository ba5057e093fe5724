// SPDX-License-Identifier: MIT
// The assistant window on a real X server with a real window manager (openbox) and a real
// system tray (trayer): the tray transition, dragging with the window manager's move, and
// screen shots of a character playing a course from a resource file with its bubble at
// each corner. The program starts the X server, the window manager and the tray itself.
#include "window_support.h"

#include "controls/bubble/frmbubble.h"
#include "controls/bubble/helpbubble.h"
#include "controls/bubble/helpbutton.h"
#include "controls/window/animationloader.h"
#include "controls/playback/bitmapsdefs.h"
#include "controls/window/formanimation.h"
#include "controls/window/frmassi.h"
#include "controls/window/frmstorage.h"
#include "controls/window/helpanimation.h"
#include "platform/animaterects.h"
#include "platform/commandbutton.h"
#include "platform/events.h"
#include "platform/label.h"
#include "platform/picturebox.h"
#include "platform/screen.h"
#include "platform/shape.h"
#include "platform/systemtray.h"
#include "platform/timer.h"
#include "storage/storage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>

#include <gtest/gtest.h>

#include "tests/support/desktop.h"

#include <csignal>

extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

using namespace hbctl;

namespace {

// What the desktop needs; a machine without them skips these tests with this list.
const QStringList kPrograms = {"Xvfb", "openbox", "trayer", "xdotool"};
QString g_missing;
QString g_shots;

// Runs xdotool with the given commands and waits for it, serving events meanwhile.
void Xdotool(const QStringList& args)
{
    QProcess p;
    p.start("xdotool", args);
    platform::WaitUntil([&] { return p.state() == QProcess::NotRunning; }, 10000);
    p.waitForFinished(1000);
}

void Settle(int ms = 300) { platform::ProcessEventsFor(ms); }

QImage Screen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

void Shot(const QString& name)
{
    if (!g_shots.isEmpty())
        Screen().save(QDir(g_shots).filePath(name + ".png"));
}

class Desktop_ : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!g_missing.isEmpty())
            GTEST_SKIP() << "needs " << g_missing.toStdString() << " (Debian packages xvfb, openbox, trayer, xdotool)";
    }
    void TearDown() override
    {
        if (frmAssi* w = frmAssi::Existing()) {
            w->setCloseStop(false);
            w->Unload();
        }
        BitmapsDefs::Instance().Clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

TEST_F(Desktop_, TheTrayTransitionFliesToTheRealNotificationArea)
{
    // trayer takes its selection when it is ready; a loaded machine may need a while.
    platform::WaitUntil([] { return platform::SystemTrayRect().has_value(); }, 30000);
    const std::optional<platform::RectPx> tray = platform::SystemTrayRect();
    ASSERT_TRUE(tray.has_value());
    // trayer sits at the bottom right, 120 x 28.
    EXPECT_EQ(tray->width(), 120);
    EXPECT_EQ(tray->height(), 28);
    EXPECT_EQ(tray->right, 1280);
    EXPECT_EQ(tray->bottom, 1024);
    const platform::RectPx spot = FormAnimation::TraySpot();
    EXPECT_EQ(spot, (platform::RectPx{1220, tray->top, 1221, 1024}));

    std::vector<std::pair<platform::RectPx, platform::RectPx>> flights;
    platform::SetAnimateRectsObserver([&](const platform::RectPx& f, const platform::RectPx& t) { flights.push_back({f, t}); });
    frmAssi* w = frmAssi::Instance();
    w->Load();
    w->setAnimatorWidth(1920);
    w->setAnimatorHeight(1920);
    w->Move(6000, 4500);
    w->FormAnimation1()->ActionTrayForm(w, 0);
    Settle();
    EXPECT_TRUE(w->isVisible());
    w->FormAnimation1()->ActionTrayForm(w, 1);
    platform::SetAnimateRectsObserver({});
    EXPECT_FALSE(frmAssi::IsInstanceLoaded());
    ASSERT_EQ(flights.size(), 2u);
    EXPECT_EQ(flights[0].first, spot);
    EXPECT_EQ(flights[1].second, spot);
}

TEST_F(Desktop_, DraggingMovesTheWindowThroughTheWindowManager)
{
    frmAssi* w = frmAssi::Instance();
    w->Load();
    w->setAnimatorWidth(1920);
    w->setAnimatorHeight(1920);
    w->Move(3000, 3000);
    w->Show();
    Settle(500);
    // Where the toolkit thinks the window is must be where it is.
    QProcess where;
    where.start("xdotool", {"getwindowgeometry", QString::number(w->winId())});
    where.waitForFinished(5000);
    const QByteArray seen = where.readAllStandardOutput();
    EXPECT_TRUE(seen.contains(QByteArray("Position: 200,200"))) << seen.toStdString() << " toolkit " << w->pos().x() << "," << w->pos().y();
    const QPoint before = w->pos();
    const QPoint grip = w->Picture1()->mapToGlobal(QPoint(40, 40));
    // The press lands on the character; the window manager takes over the move.
    QProcess drag;
    drag.start("xdotool", {"mousemove", QString::number(grip.x()), QString::number(grip.y()), "sleep", "0.2",
                           "mousedown", "1", "sleep", "0.4", "mousemove", QString::number(grip.x() + 60),
                           QString::number(grip.y() + 40), "sleep", "0.2", "mousemove", QString::number(grip.x() + 150),
                           QString::number(grip.y() + 100), "sleep", "0.3", "mouseup", "1"});
    platform::WaitUntil([&] { return drag.state() == QProcess::NotRunning; }, 10000);
    Settle(500);
    EXPECT_EQ(w->pos() - before, QPoint(150, 100));
    EXPECT_TRUE(w->isVisible());

    // A right-button press starts no move.
    const QPoint now = w->pos();
    const QPoint grip2 = w->Picture1()->mapToGlobal(QPoint(40, 40));
    Xdotool({"mousemove", QString::number(grip2.x()), QString::number(grip2.y()), "mousedown", "3", "mousemove",
             QString::number(grip2.x() + 80), QString::number(grip2.y() + 80), "mouseup", "3"});
    Settle(300);
    EXPECT_EQ(w->pos(), now);
}

TEST_F(Desktop_, DraggingWithAModalBubbleUpBringsTheBubbleBackWithItsZoom)
{
    // Each drag hides the bubble and ends with it restored, zoom and all, at the new place:
    // quick clicks, short drags and a long one after another. The sanitized build checks
    // that nothing freed is touched meanwhile.
    frmAssi* w = frmAssi::Instance();
    w->Load();
    w->setAnimatorWidth(1920);
    w->setAnimatorHeight(1920);
    w->Move(3000, 3000);
    window_test::BubbleFormStub bubble;
    bubble.Load();
    bubble.Move(0, 0, 3000, 1800);
    bubble.bubble->setTriangleHeight(300);
    w->setThisBubbleForm(&bubble);
    w->setBubbleAnimation(true);
    w->setBubbleAniSteps(4);
    w->setModal(true);
    HelpAnimation::setStepPauseMs(5);
    w->Show();
    w->RestoreBubble();
    Settle(500);
    ASSERT_TRUE(bubble.isVisible());
    const QPoint before = w->pos();
    for (int round = 0; round < 3; ++round) {
        const QPoint grip = w->Picture1()->mapToGlobal(QPoint(40, 40));
        const QString x = QString::number(grip.x());
        const QString y = QString::number(grip.y());
        Xdotool({"mousemove", x, y, "click", "1", "sleep", "0.2", "click", "1", "sleep", "0.2", "mousedown", "1",
                 "sleep", "0.1", "mousemove", QString::number(grip.x() + 5), QString::number(grip.y() + 5), "mouseup", "1",
                 "sleep", "0.2", "mousedown", "1", "sleep", "0.3", "mousemove", QString::number(grip.x() + 40),
                 QString::number(grip.y() + 20), "sleep", "0.2", "mousemove", QString::number(grip.x() + 60),
                 QString::number(grip.y() + 30), "sleep", "0.2", "mouseup", "1"});
        Settle(600);
        ASSERT_TRUE(frmAssi::IsInstanceLoaded());
        EXPECT_TRUE(bubble.isVisible()) << "round " << round;
    }
    EXPECT_NE(w->pos(), before);
    w->setModal(false);
    w->setThisBubbleForm(nullptr);
    bubble.Unload();
    HelpAnimation::setStepPauseMs(15);
}

TEST_F(Desktop_, ACharacterPlaysFromAResourceFileWithItsBubbleAtEachCorner)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("demo.anr");
    window_test::WriteResourceFile(path, window_test::CharacterStrip(6, 96, 96), 96, 96,
                                   {{"Hello", window_test::SquareWave(4410, 6000)}},
                                   {{"Talk", "1;150,2,3,4,5,6", "120"}, {"Wave", "1,*Hello,2,3,4;0", "100"}});
    frmStorage::Instance()->Storage1().Open(path);

    frmAssi* w = frmAssi::Instance();
    w->Load();
    w->setTitel("Velmora");
    w->Move(6000, 5000);
    ASSERT_TRUE(LoadAnimation("Talk"));
    w->Show();

    // Frame by frame: record what each tick paints.
    QList<QRgb> painted;
    QObject::connect(w->Timer1(), &platform::Timer::Tick, w, [&] {
        painted << w->Picture1()->surface().Image().pixel(35, 44); // below the left eye's middle
    });
    platform::WaitUntil([&] { return painted.size() >= 8; }, 5000);
    EXPECT_GE(painted.size(), 8);
    EXPECT_NE(painted[0], painted[3]); // frame 4 blinks: the eyes are shut
    Shot("assistant_playing");

    // Title band and close button as drawn on the screen, where the window was put (the
    // toolkit's idea of the position may lag behind the window manager's for a moment).
    Settle(200);
    const QImage screen = Screen();
    const QPoint origin(400, 333); // 6000 x 5000 twips
    const QPoint client = origin + QPoint(3, 3);
    const QPoint band = client + QPoint(w->TitelShape()->width() / 2, 2);
    EXPECT_EQ(QColor(screen.pixel(band)), platform::ToQColor(platform::syscolour::ActiveCaption));
    const QPoint close = client + w->CMDClose()->pos();
    int black = 0;
    for (int y = 0; y < w->CMDClose()->height(); ++y)
        for (int x = 0; x < w->CMDClose()->width(); ++x)
            black += (screen.pixel(close + QPoint(x, y)) & 0xFFFFFF) == 0;
    EXPECT_GE(black, 36); // the cross's 40 pixels, give or take the button's edge

    // The built-in bubble at each corner: move the assistant where only that corner fits.
    frmBubble* bubble = frmBubble::Instance();
    bubble->MsgText()->setCaption("Hello! I am your assistant.\rPress Ok to go on.");
    bubble->Button(0)->setCaption("Ok");
    bubble->Button(1)->setVisible(false);
    bubble->Button(2)->setVisible(false);
    w->setThisBubbleForm(bubble);
    HelpAnimation::setStepPauseMs(5);
    const int sw = platform::Screen::Width();
    const int sh = platform::Screen::Height();
    struct Corner {
        const char* name;
        int left, top, style;
    };
    const Corner corners[] = {{"below_right", 1500, 1500, 0},
                              {"below_left", sw - 3500, 1500, 1},
                              {"above_right", 1500, sh - 4000, 2},
                              {"above_left", sw - 3500, sh - 4000, 3}};
    for (const Corner& c : corners) {
        bubble->Hide();
        w->Move(c.left, c.top);
        Settle(200);
        // The zoom over the bubble's place: look at it half way.
        HelpAnimation::setStepObserver([&](int step) {
            if (step == 3)
                Shot(QStringLiteral("zoom_") + c.name);
        });
        w->setBubbleAniLineColor(0x0000FF);
        w->MovingForm();
        HelpAnimation::setStepObserver({});
        w->CheckTop();
        bubble->Show();
        Settle(400);
        EXPECT_EQ(bubble->Bubble()->Style(), c.style) << c.name;
        Shot(QStringLiteral("bubble_") + c.name);
    }
    bubble->Unload();
    frmStorage::Existing()->Unload();
}

TEST_F(Desktop_, SproutPlaysFromTheDemosResourceFile)
{
    // The demo's file, built by the resource maker from the demo character.
    const QString path = QStringLiteral(HB_DEMO_RESOURCE);
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
    QTemporaryDir dir;
    const QString copy = dir.filePath("demo.anr"); // opened exclusively: use our own copy
    ASSERT_TRUE(QFile::copy(path, copy));
    frmStorage::Instance()->Storage1().Open(copy);
    frmAssi* w = frmAssi::Instance();
    w->Load();
    w->Move(7500, 6000);
    w->Show();
    for (const char* name : {"Run", "Peng", "Hokus", "Ending"}) {
        ASSERT_TRUE(LoadAnimation(name)) << name;
        QList<QImage> frames;
        QMetaObject::Connection c = QObject::connect(w->Timer1(), &platform::Timer::Tick, w, [&] {
            frames << w->Picture1()->surface().Image();
        });
        platform::WaitUntil([&] { return frames.size() >= 6 || !w->Timer1()->Enabled(); }, 4000);
        QObject::disconnect(c);
        EXPECT_GE(frames.size(), 2) << name;
        bool changed = false;
        for (const QImage& f : frames)
            changed = changed || f != frames.first();
        EXPECT_TRUE(changed) << name << ": the character should move";
        Shot(QStringLiteral("sprout_") + QString::fromLatin1(name));
    }
    frmStorage::Existing()->Unload();
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    for (const QString& p : kPrograms)
        if (QStandardPaths::findExecutable(p).isEmpty())
            g_missing += (g_missing.isEmpty() ? "" : ", ") + p;
    std::unique_ptr<testing_support::VirtualDesktop> desktop;
    if (g_missing.isEmpty()) {
        desktop = std::make_unique<testing_support::VirtualDesktop>();
        if (desktop->Start(71)) {
            qputenv("DISPLAY", desktop->Display().toLocal8Bit());
            // A notification area for the tray transition to find.
            desktop->Launch("trayer", {"--edge", "bottom", "--align", "right", "--widthtype", "pixel", "--width", "120",
                                       "--heighttype", "pixel", "--height", "28", "--expand", "false", "--transparent", "false",
                                       "--tint", "0x808080", "--SetDockType", "true"});
        } else {
            g_missing = QStringLiteral("a free X display");
        }
    }
    if (g_missing.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        std::fprintf(stderr, "window_e2e: skipping, missing %s\n", qPrintable(g_missing));
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("SDL_AUDIODRIVER", "dummy");
    g_shots = qEnvironmentVariable("HB_SCREENSHOT_DIR", QStringLiteral(HB_SCREENSHOT_DEFAULT));
    QDir().mkpath(g_shots);
    int rc = 0;
    {
        QApplication app(argc, argv);
        rc = RUN_ALL_TESTS();
    }
    // Nothing could run: CTest reports the program as skipped, not passed.
    return rc == 0 && !g_missing.isEmpty() ? testing_support::kSkipped : rc;
}
