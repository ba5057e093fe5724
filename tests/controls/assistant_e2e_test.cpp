// SPDX-License-Identifier: MIT
// The assistant control on a real X server with a real window manager (openbox), driven as
// a host program drives it: a resource file built here, the assistant opened and animated,
// a three-button message answered by a real mouse click, a host's own bubble, and the mouth
// while it speaks. Screen shots go to HB_SCREENSHOTS (default: the build's screenshots folder).
#include "assistant_support.h"
#include "window_support.h"

#include "controls/bubble/frmbubble.h"
#include "controls/bubble/helpbutton.h"
#include "controls/bubble/helplabel.h"
#include "controls/window/animationloader.h"
#include "controls/playback/bitmapsdefs.h"
#include "controls/window/frmassi.h"
#include "platform/events.h"
#include "platform/label.h"
#include "platform/picturebox.h"
#include "platform/screen.h"
#include "speech/visemes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include "tests/support/desktop.h"

// Turns off leak detection for this program under AddressSanitizer.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

using namespace VelmoraHintbox;
using assistant_test::When;
using hbctl::frmAssi;
using hbctl::frmBubble;

namespace {

// Programs that main looks for on the PATH before starting the virtual desktop.
const QStringList kPrograms = {"Xvfb", "openbox", "xdotool"};
// Comma-joined names of the programs not found, or "a free X display"; when not empty every case
// skips and main reports the program as skipped.
QString g_missing;
// Folder for screen shots; Shot does nothing when it is empty.
QString g_shots;

void Settle(int ms = 300) { platform::ProcessEventsFor(ms); }

void Shot(const QString& name)
{
    // Window id 0 grabs the whole screen, so the shot shows the assistant, the bubble and the host
    // together.
    if (!g_shots.isEmpty())
        QGuiApplication::primaryScreen()->grabWindow(0).toImage().save(QDir(g_shots).filePath(name + ".png"));
}

// A host's bubble form as a host program designs one: a text, a link and a button.
class TipBubble : public assistant_test::HostBubble {
public:
    TipBubble() : HostBubble(QStringLiteral("frmTip"))
    {
        // Position and size are in the platform's logical units, not pixels.
        Move(0, 0, 4200, 2100);
        text = new platform::Label(bubble);
        text->setBackStyle(platform::Label::BackStyle::Transparent);
        // Each \r starts a new line in the label's caption.
        text->setCaption(QStringLiteral("Did you know?\rA double-click on me\rbrings a hidden bubble back."));
        text->setAutoSize(true);
        link = new HelpLabel(bubble);
        link->setCaption(QStringLiteral("More tips"));
        close = new HelpButton(bubble);
        close->setCaption(QStringLiteral("|Close"));
        // The host's own button unloads the bubble; the test waits for IsLoaded to turn false.
        QObject::connect(close, &HelpButton::Click, this, [this] { Unload(); });
        // Layout waits for ShowRoundedForm because the visible area and radius it reads are known
        // only once the rounded form is shown.
        QObject::connect(bubble, &HelpBubble::ShowRoundedForm, this, [this] { Layout(); });
    }
    void Layout()
    {
        // Content starts inside the rounded corner: with LeftVisible 100 and Radius 150 the text
        // starts at x 250.
        const int x = bubble->LeftVisible() + bubble->Radius();
        const int y = bubble->TopVisible() + bubble->Radius();
        text->Move(x, y);
        // The link goes 120 units below the text and the button 2200 units to its right, 90 units
        // below the text.
        platform::MoveTo(link, x, y + text->Height() + 120, 1500, 300);
        platform::MoveTo(close, x + 2200, y + text->Height() + 90, 1200, 330);
    }
    platform::Label* text;
    HelpLabel* link;
    HelpButton* close;
};

class AssistantDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        // When a program or a display was not available, every case is skipped with the Debian
        // packages that provide them.
        if (!g_missing.isEmpty())
            GTEST_SKIP() << "needs " << g_missing.toStdString() << " (Debian packages xvfb, openbox, xdotool)";
        host = std::make_unique<platform::Form>();
        host->setObjectName(QStringLiteral("HostForm"));
        host->setWindowTitle(QStringLiteral("Host program"));
        host->Move(900, 900, 7000, 5000);
        host->Show();
        // The control is a child of the host form, so host.reset() in TearDown destroys it.
        a = new HelpAssistent(host.get());
        log.Attach(a);
        file = dir.filePath(QStringLiteral("e2e.anr"));
        // A resource file with a four-frame 96 by 96 strip, no sounds and one "Idle" animation
        // over those frames.
        window_test::WriteResourceFile(file, window_test::CharacterStrip(4, 96, 96), 96, 96, {},
                                       {{QStringLiteral("Idle"), QStringLiteral("1;250,2;250,3;150,4;250"), QString()}});
        Settle();
    }
    void TearDown() override
    {
        // The control is null when SetUp skipped, and then there is nothing to undo.
        if (!a)
            return;
        // Sound stops and the assistant is destroyed before the shared windows close and the
        // bitmap cache is cleared, so the next case loads its own frames; the host goes last.
        a->StopSound();
        a->AssistDestroy();
        assistant_test::CloseSharedWindows();
        hbctl::BitmapsDefs::Instance().Clear();
        host.reset();
        Settle(100);
    }

    QTemporaryDir dir;
    QString file;
    std::unique_ptr<platform::Form> host;
    HelpAssistent* a = nullptr;
    assistant_test::EventLog log;
};

} // namespace

TEST_F(AssistantDesktop, ThreeButtonMessageAnsweredByARealClick)
{
    ASSERT_TRUE(a->OpenResource(file));
    // The animation list starts with an empty entry before "Idle".
    EXPECT_EQ(a->AnimationList().toStringList(), (QStringList{QString(), "Idle"}));
    ASSERT_TRUE(a->AssistOpen(host.get(), 3000, 3000));
    ASSERT_TRUE(a->ShowAnimation(QStringLiteral("Idle")));
    Settle(600);

    // Three buttons with the second as default, so a wrong click would not give the expected
    // answer by accident.
    a->setBubbleButtons(meTree);
    a->setBubbleBtn1Caption(QStringLiteral("|Ok"));
    a->setBubbleBtn2Caption(QStringLiteral("|No"));
    a->setBubbleBtn3Caption(QStringLiteral("|Cancel"));
    a->setBubbleIcon(msInformations);
    a->setBubbleDefaultButton(meTwo);

    // The action below fills these by reference while AssistMessage blocks, so they must outlive
    // the call.
    QPoint target;
    QProcess click;
    bool clicked = false;
    When([this] { return assistant_test::MessageUp(host.get()); },
         [&] {
             Settle(800); // the zoom and the bubble are on the screen
             Shot(QStringLiteral("assistant_message"));
             // Button indexes start at 0: Button(1) is the second button, whose answer is 2.
             HelpButton* second = frmBubble::Existing()->Button(1);
             target = second->mapToGlobal(second->rect().center());
             // xdotool moves the real pointer, waits for the move with --sync, pauses 0.2 seconds
             // and clicks the left button, so the click passes through the X server and the window
             // manager.
             click.start("xdotool", {"mousemove", "--sync", QString::number(target.x()), QString::number(target.y()),
                                     "sleep", "0.2", "click", "1"});
             clicked = true;
         },
         host.get());
    const short answer =
        a->AssistMessage(host.get(), QStringLiteral("Three buttons, an icon and a text long enough to be wrapped "
                                                    "over more than one line of the bubble, beside the animated "
                                                    "assistant. Which one will it be?"),
                         true);
    // Waits for xdotool to end so the QProcess is not destroyed while it still runs.
    click.waitForFinished(5000);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(answer, 2);
    EXPECT_TRUE(a->AssistVisible()); // durable
    EXPECT_FALSE(a->AssistModal());
    EXPECT_TRUE(host->isEnabled());
    // The built-in bubble reports its hiding with an empty name, unlike a host bubble, which gives
    // its own.
    EXPECT_TRUE(log.events.contains(QStringLiteral("BubbleIsHide()")));
}

TEST_F(AssistantDesktop, AHostBubbleBesideTheAssistant)
{
    ASSERT_TRUE(a->OpenResource(file));
    ASSERT_TRUE(a->AssistOpen(host.get(), 12000, 9000));
    ASSERT_TRUE(a->ShowAnimation(QStringLiteral("Idle")));
    TipBubble tip;
    // The host's bubble is shown beside the assistant, which was already open.
    a->AssistUserMessage(host.get(), &tip);
    Settle(900);
    EXPECT_TRUE(tip.isVisible());
    Shot(QStringLiteral("assistant_host_bubble"));
    // The host's own button ends it; the assistant stays (it was open before).
    const QPoint at = tip.close->mapToGlobal(tip.close->rect().center());
    QProcess click;
    click.start("xdotool", {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "sleep", "0.2", "click", "1"});
    // Serves events until the bubble is unloaded, for at most 5 seconds.
    platform::WaitUntil([&] { return !tip.IsLoaded(); }, 5000);
    click.waitForFinished(3000);
    EXPECT_FALSE(tip.IsLoaded());
    EXPECT_TRUE(a->AssistVisible());
    EXPECT_EQ(log.events.last(), QStringLiteral("BubbleIsHide(frmTip)"));
}

TEST_F(AssistantDesktop, WhileSpeakingTheMouthOpensAndCloses)
{
    ASSERT_TRUE(a->OpenResource(file));
    ASSERT_TRUE(a->AssistOpen(host.get(), 3000, 3000));
    // A talking animation with mouth shapes: closed ones a thin line, open ones a block.
    window_test::MemorySource talk;
    talk.Text("INFO\\Width", "96");
    talk.Text("INFO\\Height", "96");
    talk.Picture("BITMAPS\\Strip", window_test::CharacterStrip(4, 96, 96));
    talk.Animation(QStringLiteral("Talk"), QStringLiteral("1;0"));
    // Only this exact colour is counted on screen, so it must not occur in the strip's frames.
    const QRgb lips = qRgb(120, 20, 40);
    const QSet<QString> closedShapes = {QStringLiteral("Rest"), QStringLiteral("MBP")};
    for (const QString& shape : speech::VisemeNames()) {
        QImage img(28, 16, QImage::Format_RGB32);
        img.fill(qRgb(255, 0, 255));
        // Closed shapes fill rows 7 to 9 (3 rows of 24 columns, 72 pixels); open ones fill rows 1
        // to 14 (336 pixels), which the thresholds in the timer below tell apart.
        for (int y = closedShapes.contains(shape) ? 7 : 1; y < (closedShapes.contains(shape) ? 10 : 15); ++y)
            for (int x = 2; x < 26; ++x)
                img.setPixel(x, y, lips);
        talk.Picture("SPEECH\\MOUTH\\" + shape, img);
    }
    // The mouth's top-left corner within the picture, mapped to screen coordinates below.
    talk.Text("SPEECH\\MOUTH\\Position", "34,60");
    ASSERT_TRUE(hbctl::LoadAnimation(QStringLiteral("Talk"), talk));
    Settle(400);

    // Watch the screen where the mouth is while the assistant speaks.
    platform::PictureBox* picture = frmAssi::Existing()->Picture1();
    const QPoint at = picture->mapToGlobal(QPoint(34, 60));
    bool speaking = false, sawOpen = false, sawClosed = false;
    // Screen samples count only between SpeechBegin and SpeechEnd.
    QObject::connect(a, &HelpAssistent::SpeechBegin, [&] { speaking = true; });
    QObject::connect(a, &HelpAssistent::SpeechEnd, [&] { speaking = false; });
    QTimer look;
    // Every 15 ms the 28 by 16 area under the mouth is grabbed from the screen.
    look.setInterval(15);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!speaking)
            return;
        const QImage mouth = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 28, 16).toImage();
        int coloured = 0;
        for (int y = 0; y < mouth.height(); ++y)
            for (int x = 0; x < mouth.width(); ++x)
                coloured += mouth.pixel(x, y) == lips;
        // More than 200 lips pixels means an open mouth (336 drawn); 41 to 99 a closed one (72
        // drawn); one shot is taken of each.
        if (coloured > 200 && !sawOpen) {
            sawOpen = true;
            Shot(QStringLiteral("speech_mouth_open"));
        } else if (coloured > 40 && coloured < 100 && !sawClosed) {
            sawClosed = true;
            Shot(QStringLiteral("speech_mouth_closed"));
        }
    });
    look.start();
    a->Speak(QStringLiteral("Hello, my name is Bob, and I open my mouth wide when I talk."));
    ASSERT_TRUE(platform::WaitUntil([&] { return speaking; }, 5000));
    // Speech may take up to 30 seconds to end.
    ASSERT_TRUE(platform::WaitUntil([&] { return !speaking; }, 30000));
    look.stop();
    EXPECT_TRUE(sawOpen);
    EXPECT_TRUE(sawClosed);
    // After speaking the frame's own face is back: no lips colour left.
    Settle(100);
    const QImage after = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 28, 16).toImage();
    int left = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            left += after.pixel(x, y) == lips;
    // Any lips pixel left means a mouth picture stayed over the frame after speaking.
    EXPECT_EQ(left, 0);
}

int main(int argc, char** argv)
{
    // Builds the list of programs not found on the PATH.
    for (const QString& p : kPrograms)
        if (QStandardPaths::findExecutable(p).isEmpty())
            g_missing += (g_missing.isEmpty() ? "" : ", ") + p;
    std::unique_ptr<testing_support::VirtualDesktop> desktop;
    if (g_missing.isEmpty()) {
        desktop = std::make_unique<testing_support::VirtualDesktop>();
        // When the desktop cannot start, DISPLAY is left alone and every case skips.
        if (desktop->Start(141))
            qputenv("DISPLAY", desktop->Display().toLocal8Bit());
        else
            g_missing = QStringLiteral("a free X display");
    }
    // Without a desktop the offscreen platform still lets QApplication start, so the skipped cases
    // can report.
    qputenv("QT_QPA_PLATFORM", g_missing.isEmpty() ? "xcb" : "offscreen");
    // SDL plays to its dummy driver, so no sound device is needed.
    qputenv("SDL_AUDIODRIVER", "dummy");
    g_shots = qEnvironmentVariable("HB_SCREENSHOTS", QStringLiteral(HB_SCREENSHOT_DEFAULT));
    QDir().mkpath(g_shots);
    int result = 0;
    {
        // The application is scoped so it is destroyed before desktop.reset() stops the X server
        // it is connected to.
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    desktop.reset();
    // Nothing could run: CTest reports the program as skipped, not passed.
    return result == 0 && !g_missing.isEmpty() ? testing_support::kSkipped : result;
}
