// SPDX-License-Identifier: MIT
// The log console: its text rules through the recording console, and the real window
// (offscreen) with its look, its keys and its waits.
#include "recordingconsole.h"

#include "resmith/form1.h"

#include "platform/error.h"
#include "platform/screen.h"

#include "tests/support/testing.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using resmith::Form1;
using resmith_testing::RecordingConsole;

namespace {

const QString kBanner = QStringLiteral("Velmora Animation Resource Maker\r\nVersion 1.6.54\r\n")
                        + QString::fromLatin1(resmith::BannerNotice) + QStringLiteral("\r\n");

TEST(Console, LinesJoinWithCrLf)
{
    RecordingConsole c;
    // Passing true starts a new line with a CRLF before the text. Passing false appends to the
    // current line, so " more" joins "first" on the same line.
    c.LogText("first", true); // on an empty box: an empty line comes first
    c.LogText(" more", false);
    // An empty text with the new-line flag still adds a CRLF, so the log ends with a line break
    // after "first more".
    c.LogText("", true);
    EXPECT_EQ(c.Text(), "\r\nfirst more\r\n");
}

TEST(Console, BannerOnceThenOneEmptyLine)
{
    RecordingConsole c;
    c.LogText("before", true);
    // The first ShowLog replaces the box contents with the banner, so "before" is lost. The second
    // ShowLog writes no second banner and records no second "show" event.
    c.ShowLog();
    c.LogText("after", true);
    c.ShowLog();
    // The banner's own trailing CRLF plus the leading CRLF of "after" leave exactly one empty line
    // between them.
    EXPECT_EQ(c.Text(), kBanner + "\r\nafter");
    EXPECT_TRUE(c.BannerShown());
    EXPECT_EQ(c.events, QStringList{"show"});
}

TEST(Console, ShowWindowWritesNoBanner)
{
    RecordingConsole c;
    c.LogText("kept", true);
    // ShowWindow only shows the window, so the log keeps its leading CRLF and BannerShown stays
    // false.
    c.ShowWindow();
    EXPECT_EQ(c.Text(), "\r\nkept");
    EXPECT_FALSE(c.BannerShown());
}

// What is echoed goes out in whole lines, so that a diagnostic written to standard error
// between two of them always stands on a line of its own.
TEST(Console, EchoSendsWholeLinesOnly)
{
    RecordingConsole c;
    c.setUnattended(true);
    QStringList sent;
    // The callback records each chunk as it is handed out, so the list shows exactly where the
    // console splits its output.
    c.setEcho([&](const QString& text) { sent << text; });
    c.LogText("OpenFile a.anr  OK", true);
    c.LogText("File old.anr overwrite (y/n)? ", true);
    // The first "\n" is the empty line before the first text. The question has no line break after
    // it yet, so it is held back.
    EXPECT_EQ(sent, (QStringList{"\n", "OpenFile a.anr  OK\n"})) << "the question waits for its answer";
    // The answer, appended with false, completes the held line. That line goes out only once the
    // next line starts.
    c.LogText("N", false);
    // An embedded CRLF splits into two echoed chunks, each ending in a bare "\n".
    c.LogText("two\r\nlines", true);
    c.ShowLog(); // the banner empties the box; what was echoed stays
    // The fourth argument asks for a key wait. The prompt is the last, unterminated line, so only
    // FinishEcho sends it.
    c.LogText("Press any key.", true, 0, true);
    c.FinishEcho();
    EXPECT_EQ(sent, (QStringList{"\n", "OpenFile a.anr  OK\n", "File old.anr overwrite (y/n)? N\n", "two\n", "lines\n",
                                 "Velmora Animation Resource Maker\n", "Version 1.6.54\n",
                                 QString::fromLatin1(resmith::BannerNotice) + "\n", "\n", "Press any key.\n"}));
    for (const QString& line : sent)
        EXPECT_TRUE(line.endsWith('\n')) << line.toStdString();

    // For a build the prompts are left out: nobody will press a key.
    RecordingConsole build;
    build.setUnattended(true);
    // setEchoKeyWaits(false) removes only the key-wait prompts from the echo. Text() at the end
    // still holds both of them.
    build.setEchoKeyWaits(false);
    QString echoed;
    build.setEcho([&](const QString& text) { echoed += text; });
    build.LogText("Pause. Press any key.", true, 0, true);
    build.LogText("Make directory INFO  OK", true);
    build.LogText("Press any key.", true, 0, true);
    build.FinishEcho();
    // What remains is the empty first line and the one line that was not a key wait.
    EXPECT_EQ(echoed, "\nMake directory INFO  OK\n");
    EXPECT_EQ(build.Text(), "\r\nPause. Press any key.\r\nMake directory INFO  OK\r\nPress any key.") << "the log keeps them";
}

TEST(Console, SleepSecondsIsA16BitProduct)
{
    RecordingConsole c;
    // 32 seconds gives 32000 ms, which is within the signed 16-bit limit of 32767. Zero and -3
    // (giving -3000) record no sleep event at all.
    c.SleepSeconds(32);
    c.SleepSeconds(0);
    c.SleepSeconds(-3);
    EXPECT_EQ(c.events, QStringList{"sleep 32000"});
    // 33 gives 33000 and -33 gives -33000, both outside -32768..32767. 40000 seconds overflows as
    // well.
    for (const int seconds : {33, -33, 40000}) {
        try {
            c.SleepSeconds(seconds);
            ADD_FAILURE() << seconds << " did not overflow";
        } catch (const platform::Error& e) {
            EXPECT_EQ(e.number(), 6);
            EXPECT_EQ(e.text(), "Overflow");
        }
    }
    // LogText writes its text, then overflows before any wait.
    c.actions = {"k"};
    // The third argument is the pause in seconds. The text is logged before the pause overflows,
    // so the queued "k" action is never consumed and no key wait remains pending.
    EXPECT_THROW(c.LogText("line", true, 33, true), platform::Error);
    EXPECT_EQ(c.Text(), "\r\nline");
    EXPECT_EQ(c.actions, QStringList{"k"});
    EXPECT_FALSE(c.KeyWait());
}

TEST(Console, KeysAndClicks)
{
    RecordingConsole c;
    // Both OnKeyDown (a key code) and OnKeyPress (a character) store the key upper-cased, for
    // example "n" becomes "N". Escape leaves the last key empty.
    c.OnKeyDown('Y');
    EXPECT_EQ(c.LastKey(), "Y");
    c.OnKeyPress("n");
    EXPECT_EQ(c.LastKey(), "N");
    c.OnKeyDown(Qt::Key_Escape);
    EXPECT_EQ(c.LastKey(), "");
    // The scripted actions feed the wait in order. "x" does not end it, and "y" ends it, returned
    // upper-cased.
    c.actions = {"x", "y"};
    EXPECT_EQ(c.WaitForAnswer(), "Y");
    c.actions = {"close"};
    // Clearing first removes the "Y" left by the previous wait, so the empty result here can only
    // come from the close.
    c.ClearLastKey();
    EXPECT_EQ(c.WaitForAnswer(), "");
    EXPECT_TRUE(c.Closed());
    // Once closed, nothing waits any more.
    c.LogText("late", true, 0, true);
    EXPECT_EQ(c.WaitForAnswer(), "");
}

// The real window, offscreen. Waits are exercised with keys sent from a timer.
class Window : public ::testing::Test {
protected:
    // Pinning the logical DPI at 96 lets the frame size and the 9.75-point font below be compared
    // to fixed numbers. TearDown sets 0 after every test.
    void SetUp() override { platform::Screen::OverrideLogicalDpi(96); }
    void TearDown() override { platform::Screen::OverrideLogicalDpi(0); }
};

TEST_F(Window, StaysHiddenUntilShowLogAndLooksAsALogConsole)
{
    Form1 form;
    EXPECT_TRUE(form.Unattended()); // offscreen: nobody to answer
    EXPECT_FALSE(form.isVisible());
    form.LogText("hidden", true);
    EXPECT_FALSE(form.isVisible());
    // The hidden box already receives text, with "\n" where the log has CRLF. The leading "\n" is
    // the empty first line.
    EXPECT_EQ(form.Text1()->toPlainText(), "\nhidden");

    form.ShowLog();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), "Velmora Animation Resource Maker");
    EXPECT_FALSE(form.windowIcon().isNull());
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowCloseButtonHint);
    // At 96 DPI the outer frame measures 566 by 453 pixels.
    EXPECT_EQ(form.frameGeometry().size(), QSize(566, 453));
    EXPECT_EQ(form.minimumSize(), form.maximumSize()); // fixed border
    const QRect screen = platform::Screen::GeometryPx();
    // A tolerance of one pixel allows for rounding when the frame and the screen differ in odd and
    // even sizes.
    EXPECT_NEAR(form.frameGeometry().center().x(), screen.center().x(), 1);
    EXPECT_NEAR(form.frameGeometry().center().y(), screen.center().y(), 1);

    QPlainTextEdit* box = form.Text1();
    EXPECT_EQ(box->objectName(), "Text1");
    EXPECT_EQ(box->geometry(), form.rect()); // the whole inner area (no frame offscreen)
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_EQ(box->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(box->palette().color(QPalette::Base), QColor(0, 0, 128));
    EXPECT_EQ(box->palette().color(QPalette::Text), QColor(255, 255, 255));
    EXPECT_EQ(box->font().family(), "MS Sans Serif");
    EXPECT_DOUBLE_EQ(box->font().pointSizeF(), 9.75);

    // The banner replaced the hidden line; the box mirrors the log.
    form.LogText("line", true);
    EXPECT_EQ(form.Text(), kBanner + "\r\nline");
    EXPECT_EQ(box->toPlainText(), QString(form.Text()).replace("\r\n", "\n"));
    // characterCount includes the document's final paragraph separator, hence the -1. The cursor
    // sits after the newest text.
    EXPECT_EQ(box->textCursor().position(), box->document()->characterCount() - 1);

    // Pixels: white text on dark blue.
    const QImage shot = box->grab().toImage();
    // The point (200, 300) lies below the few written lines, so it shows only the background.
    EXPECT_EQ(shot.pixelColor(200, 300), QColor(0, 0, 128));
    bool white = false;
    // Any pixel with lightness above 200 in the top-left 200 by 60 area counts as text. This
    // avoids depending on exact glyph pixels.
    for (int y = 0; y < 60 && !white; ++y)
        for (int x = 0; x < 200 && !white; ++x)
            white = shot.pixelColor(x, y).lightness() > 200;
    EXPECT_TRUE(white);
}

TEST_F(Window, AScreenReaderReadsTheLogThroughItsTextInterface)
{
    Form1 form;
    form.ShowLog();
    form.LogText("first line", true);
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(form.Text1());
    // Without an interface the later calls would dereference null, so the test stops here.
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->role(), QAccessible::EditableText);
    EXPECT_EQ(box->text(QAccessible::Name), "Log");
    EXPECT_TRUE(box->state().readOnly);
    EXPECT_TRUE(box->state().multiLine);
    QAccessibleTextInterface* text = box->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()), form.Text1()->toPlainText());

    // A line written later can be read as well.
    form.LogText("second line", true);
    // The same interface, queried once, also sees a line added later.
    EXPECT_TRUE(text->text(0, text->characterCount()).endsWith("first line\nsecond line"));
}

TEST_F(Window, ResizingPlacesTheBoxAgain)
{
    Form1 form;
    // Lifting the fixed size limits lets resize take effect. The box must then follow the new
    // inner area.
    form.setMinimumSize(0, 0);
    form.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    form.show();
    form.resize(400, 300);
    EXPECT_EQ(form.Text1()->geometry(), QRect(0, 0, 400, 300));
}

TEST_F(Window, UnattendedWaitsEndAtOnceAndEchoTheLog)
{
    Form1 form;
    QString echoed;
    form.setEcho([&](const QString& t) { echoed += t; });
    form.ShowLog();
    form.LogText("Press any key.", true, 0, true);
    form.ClearLastKey();
    // An unattended wait returns at once with "N" rather than blocking.
    EXPECT_EQ(form.WaitForAnswer(), "N");
    form.FinishEcho();
    // The echo equals the whole log with LF line ends, plus the final "\n" sent by FinishEcho.
    EXPECT_EQ(echoed, QString(form.Text()).replace("\r\n", "\n") + "\n");
}

TEST_F(Window, AttendedKeyClickAndCloseEndAWait)
{
    Form1 form;
    // Attended waits block in the event loop. Each key or click is therefore sent from a
    // single-shot timer that fires during the wait.
    form.setUnattended(false);
    form.ShowLog();
    form.Text1()->setFocus();

    QTimer::singleShot(20, [&] { QTest::keyClick(form.Text1(), Qt::Key_A); });
    form.LogText("Press any key.", true, 0, true);
    EXPECT_EQ(form.LastKey(), "A");
    EXPECT_FALSE(form.KeyWait());

    // A left click on the viewport also ends a key wait.
    QTimer::singleShot(20, [&] { QTest::mouseClick(form.Text1()->viewport(), Qt::LeftButton); });
    form.LogText("Press any key.", true, 0, true);

    form.ClearLastKey();
    QTimer::singleShot(20, [&] {
        QTest::keyClick(form.Text1(), Qt::Key_X);
        QTest::keyClick(form.Text1(), Qt::Key_Space);
        QTest::keyClick(form.Text1(), Qt::Key_Y);
    });
    // "X" and Space do not end the answer wait. "Y" does.
    EXPECT_EQ(form.WaitForAnswer(), "Y");

    form.ClearLastKey();
    // Closing during a wait returns an empty answer, hides the form and leaves no last key.
    QTimer::singleShot(20, [&] { form.close(); });
    EXPECT_EQ(form.WaitForAnswer(), "");
    EXPECT_TRUE(form.Closed());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.LastKey(), "");
    form.ShowLog(); // never comes back once closed
    EXPECT_FALSE(form.isVisible());
}

TEST_F(Window, AKeyDuringTheTimedPauseDoesNotEndALaterWait)
{
    Form1 form;
    form.setUnattended(false);
    form.ShowLog();
    // The key is queued while the pause blocks, then handled before the wait starts.
    QTimer::singleShot(0, [&] { QCoreApplication::postEvent(form.Text1(), new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b")); });
    form.LogText("Pause for 1 seconds.", true, 1);
    // "C" arrives after 300 ms. An elapsed time of at least 250 ms shows the wait did not end on
    // the earlier "B".
    QTimer::singleShot(300, [&] { QTest::keyClick(form.Text1(), Qt::Key_C); });
    QElapsedTimer clock;
    clock.start();
    form.LogText("Press any key.", true, 0, true);
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_EQ(form.LastKey(), "C");
}

} // namespace
