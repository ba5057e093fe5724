// SPDX-License-Identifier: MIT
#include "controls/common/funktionen.h"
#include "platform/events.h"
#include "platform/form.h"
#include "platform/screen.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

using namespace hbctl;

// WaitSeconds(2.5) starts a countdown, and each later call with 0 continues it, returning false
// until the time is over.
TEST(WaitSeconds, ReportsAboutOncePerSecondUntilTheTimeIsOver)
{
    QElapsedTimer clock;
    clock.start();
    bool done = WaitSeconds(2.5);
    QList<qint64> falseAt;
    while (!done) {
        // The i-th false must come at least (i + 1) seconds after the start, for example at 1000
        // ms and 2000 ms for a 2.5 s wait.
        falseAt << clock.elapsed();
        done = WaitSeconds(0);
    }
    // Only what a loaded machine cannot change: the countdown never wakes early, so it
    // reports at most once per whole second before the time is over.
    EXPECT_GE(clock.elapsed(), 2500);
    ASSERT_LE(falseAt.size(), 2);
    for (qsizetype i = 0; i < falseAt.size(); ++i)
        EXPECT_GE(falseAt[i], 1000 * (i + 1));
}

TEST(WaitSeconds, NegativeLengthRunsOutAtOnceAndEndsAWaitInProgress)
{
    EXPECT_TRUE(WaitSeconds(-1));
    EXPECT_TRUE(WaitSeconds(0)); // stays run out

    // A handler that runs during the wait ends it.
    QElapsedTimer clock;
    clock.start();
    // This handler runs inside the 30 s wait and calls WaitSeconds(-1), which ends the countdown
    // already in progress.
    QTimer::singleShot(100, [] { WaitSeconds(-1); });
    bool done = WaitSeconds(30);
    while (!done)
        done = WaitSeconds(0);
    EXPECT_LT(clock.elapsed(), 30000); // ended by the handler, not by the time
}

TEST(IsFormLoaded, AsksWithoutLoading)
{
    platform::Form f;
    // The query must not load the form, which the next line checks.
    EXPECT_FALSE(IsFormLoaded(&f));
    EXPECT_FALSE(f.IsLoaded());
    f.Load();
    EXPECT_TRUE(IsFormLoaded(&f));
    f.Unload();
    EXPECT_FALSE(IsFormLoaded(&f));
    EXPECT_FALSE(IsFormLoaded(nullptr));
}

TEST(CentreForm, CentresByTheOuterSize)
{
    platform::Form f;
    f.setBorderStyle(platform::Form::BorderStyle::None);
    f.Move(0, 0, 3000, 1500);
    CentreForm(&f);
    const int tx = platform::Screen::TwipsPerPixelX();
    const int ty = platform::Screen::TwipsPerPixelY();
    // The borderless 3000 × 1500 form should sit half its size off the screen's centre, within one
    // pixel.
    EXPECT_NEAR(f.Left(), platform::Screen::Width() / 2 - 1500, tx);
    EXPECT_NEAR(f.Top(), platform::Screen::Height() / 2 - 750, ty);
}

namespace {
// Registered as a URL handler, this slot receives the URLs that QDesktopServices would otherwise
// open on the desktop.
class LinkCatcher : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl& url) { urls.append(url); }

public:
    QList<QUrl> urls;
};
} // namespace

TEST(OpenLink, HandsTheTrimmedLinkToTheDesktop)
{
    LinkCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");
    // The spaces around the link are trimmed, and the rest, including $(id), must reach the
    // handler unchanged.
    EXPECT_TRUE(OpenLink(nullptr, QStringLiteral("  https://www.example.com/help?a=1&b=$(id)  ")));
    EXPECT_TRUE(OpenLink(nullptr, QStringLiteral("mailto:help@example.org"), QStringLiteral("Open")));
    // The handlers are removed before the ASSERT, so an early return cannot leave the destroyed
    // catcher still registered.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_EQ(catcher.urls[0].toString(), QStringLiteral("https://www.example.com/help?a=1&b=$(id)"));
    EXPECT_EQ(catcher.urls[1].scheme(), QStringLiteral("mailto"));
}

TEST(SecondaryButtonUp, TrueWhenNoButtonIsHeld)
{
    // This runs with no mouse button held, so the answer must be true.
    EXPECT_TRUE(SecondaryButtonUp());
}

#include "funktionen_test.moc"
