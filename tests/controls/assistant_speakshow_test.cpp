// SPDX-License-Identifier: MIT
// What a Speak request shows: the talking animation for the length of the utterance, then
// what the character did before; the words in a bubble as they are said.
#include "assistant_support.h"
#include "window_support.h"

#include "controls/assistant/speakshow.h"
#include "controls/bubble/wordbubble.h"
#include "controls/window/frmassi.h"
#include "platform/picturebox.h"
#include "platform/timer.h"
#include "speech/speaker.h"

#include <QApplication>
#include <QTemporaryDir>

using namespace assistant_test;
using window_test::FrameColour;

namespace {

// Returns the first visible WordBubble among the top-level widgets, or null when none is visible,
// so tests can check both that a bubble is shown and that it is gone.
hbctl::WordBubble* WordBubbleShown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<hbctl::WordBubble*>(w); b && b->isVisible())
            return b;
    return nullptr;
}

// Each test starts with the three-animation file open and the assistant shown at 1500, 1500, and
// counts SpeechEnd in ends.
class SpeakShowTest : public HostFixture {
public:
    void SetUp() override
    {
        HostFixture::SetUp();
        // Frame 1 stands still; Talk repeats frames 2 and 3.
        window_test::WriteResourceFile(dir.filePath("talk.anr"), window_test::Strip(3, 32, 24), 32, 24, {},
                                       {{QStringLiteral("Stand"), QStringLiteral("1;0"), QString()},
                                        {QStringLiteral("Talk"), QStringLiteral("2;40,3;40"), QString()},
                                        {QStringLiteral("Chat"), QStringLiteral("3;40"), QString()}});
        ASSERT_TRUE(a->OpenResource(dir.filePath("talk.anr")));
        ASSERT_TRUE(a->AssistOpen(host.get(), 1500, 1500));
        // ends counts SpeechEnd emissions; a test sets it back to 0 before a Speak when it waits
        // for that one utterance.
        QObject::connect(a, &HelpAssistent::SpeechEnd, [this] { ++ends; });
    }
    void TearDown() override
    {
        // The process's speaker is stopped first so an unfinished utterance emits nothing into the
        // next test; a is null when a test deleted the control.
        if (auto* s = speech::Speaker::Existing())
            s->Stop();
        if (a)
            a->CloseResource();
        HostFixture::TearDown();
    }
    // Each frame has its own colour from FrameColour, so the pixel at 5,5 tells which frame is
    // shown; an image smaller than 6 x 6, with nothing drawn yet, gives 0.
    QRgb Shown() const
    {
        hbctl::frmAssi* w = hbctl::frmAssi::Existing();
        const QImage& img = w->Picture1()->surface().Image();
        return img.width() > 5 && img.height() > 5 ? img.pixel(5, 5) : 0;
    }
    // Waits up to 20 s for the first SpeechEnd after ends was reset.
    bool Ended() { return platform::WaitUntil([&] { return ends > 0; }, 20000); }

    QTemporaryDir dir;
    int ends = 0;
};

} // namespace

TEST_F(SpeakShowTest, TheTalkingAnimationPlaysWhileSpeakingThenTheCharacterGoesBack)
{
    // chat in lower case still finds Chat; an empty or unknown name means no talking animation,
    // yet speech still runs and ends.
    const struct {
        const char* animation;
        bool talks;
        QRgb talkFrame;
    } cases[] = {
        {"Talk", true, FrameColour(2)},
        {"chat", true, FrameColour(3)}, // names as the file's in any case
        {"", false, 0},
        {"NoSuchAnimation", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.animation);
        a->setSpeakAnimation(QString::fromLatin1(c.animation));
        // The character stands on frame 1 first, so the test can check afterwards that it went
        // back there.
        ASSERT_TRUE(a->ShowAnimation(QStringLiteral("Stand")));
        ASSERT_TRUE(platform::WaitUntil([&] { return Shown() == FrameColour(1); }, 3000));
        QSet<QRgb> seen;
        bool speaking = false;
        const auto begin = QObject::connect(a, &HelpAssistent::SpeechBegin, [&] { speaking = true; });
        // Frames are sampled on each animation tick, but only between SpeechBegin and the first
        // SpeechEnd, so only what showed while speaking is collected.
        const auto tick = QObject::connect(hbctl::frmAssi::Existing()->Timer1(), &platform::Timer::Tick, a, [&] {
            if (speaking && ends == 0)
                seen << Shown();
        });
        ends = 0;
        a->Speak(QStringLiteral("Hello there, how are you today?"));
        ASSERT_TRUE(Ended());
        QObject::disconnect(begin);
        QObject::disconnect(tick);
        // For the cases that do not talk, talkFrame is 0, so this also expects that a frame was
        // drawn on each sample.
        EXPECT_EQ(seen.contains(c.talkFrame), c.talks);
        // Back where it was: standing on frame 1, its course in place.
        EXPECT_TRUE(platform::WaitUntil([&] { return Shown() == FrameColour(1); }, 3000));
        // Exactly one course, Stand, is back in place after the talking animation.
        EXPECT_EQ(hbctl::frmAssi::Existing()->Parts().courses.Count(), 1);
    }
}

TEST_F(SpeakShowTest, AnAnimationStartedWhileSpeakingIsNotUndone)
{
    // The queued connection runs ShowAnimation after SpeechBegin has returned, so Chat starts in
    // the middle of speaking, and frame 3 must still show after the end.
    QObject::connect(a, &HelpAssistent::SpeechBegin, a, [&] { a->ShowAnimation(QStringLiteral("Chat")); },
                     Qt::QueuedConnection);
    a->Speak(QStringLiteral("One more thing to say."));
    ASSERT_TRUE(Ended());
    // This gives any going back to the earlier animation time to happen before the frame is
    // checked.
    platform::ProcessEventsFor(100);
    EXPECT_EQ(Shown(), FrameColour(3));
}

TEST_F(SpeakShowTest, TheWordBubbleGrowsWordByWordAndClosesAfterTheEnd)
{
    const QString text = QStringLiteral("One two three four five.");
    QStringList shown;
    QObject::connect(a, &HelpAssistent::SpeechWord, a, [&] {
        // The bubble fills in after this event, from the same word.
        QTimer::singleShot(0, a, [&] {
            if (hbctl::WordBubble* b = WordBubbleShown())
                shown << b->Text();
        });
    });
    a->Speak(text);
    ASSERT_TRUE(Ended());
    // At least three snapshots, each starting with the one before and no shorter than it, show
    // that the text grows word by word.
    ASSERT_GE(shown.size(), 3);
    for (qsizetype i = 1; i < shown.size(); ++i) {
        EXPECT_TRUE(shown[i].startsWith(shown[i - 1])) << shown.join('|').toStdString();
        EXPECT_GE(shown[i].size(), shown[i - 1].size());
    }
    EXPECT_TRUE(text.startsWith(shown.first()));
    // The first snapshot is shorter than the whole text, so words appear as they are said, not all
    // at once.
    EXPECT_LT(shown.first().size(), text.size());
    // Up a moment after the end, with the whole text, then gone.
    hbctl::WordBubble* bubble = WordBubbleShown();
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->Text(), text);
    // Above the character, its tail tip on the upper part of the body.
    hbctl::frmAssi* w = hbctl::frmAssi::Existing();
    // BodyRectPx is in the window's own coordinates, so it is mapped to global ones to compare it
    // with the bubble's geometry.
    const QRect body(w->mapToGlobal(w->BodyRectPx().topLeft()), w->BodyRectPx().size());
    EXPECT_GE(bubble->geometry().bottom(), body.top());
    EXPECT_LE(bubble->geometry().bottom(), body.center().y());
    EXPECT_TRUE(platform::WaitUntil([] { return WordBubbleShown() == nullptr; }, 10000));
}

TEST_F(SpeakShowTest, NoWordBubbleWhenSwitchedOffOrForAThought)
{
    a->setSpeakBubble(false);
    bool seen = false;
    QObject::connect(a, &HelpAssistent::SpeechWord, a, [&] { seen = seen || WordBubbleShown(); });
    a->Speak(QStringLiteral("Nobody reads this."));
    ASSERT_TRUE(Ended());
    EXPECT_FALSE(seen);
    // A thought shows in its own bubble.
    a->setSpeakBubble(true);
    a->setBubbleSpeak(true);
    a->Think(QStringLiteral("A thought."));
    platform::ProcessEventsFor(300);
    EXPECT_EQ(WordBubbleShown(), nullptr);
}

// The first AnimationBegin after Speak is the talking animation; the control is deleted inside
// that signal and a is nulled so TearDown skips it.
TEST_F(SpeakShowTest, TheHostMayDeleteTheControlWhenTheTalkingAnimationBegins)
{
    int begins = 0;
    QObject::connect(a, &HelpAssistent::AnimationBegin, host.get(), [&] {
        if (++begins == 1) {
            delete a;
            a = nullptr;
        }
    });
    QPointer<HelpAssistent> watched(a);
    a->Speak(QStringLiteral("Goodbye."));
    // The QPointer turns null once the control is deleted; afterwards no word bubble may remain.
    EXPECT_TRUE(platform::WaitUntil([&] { return watched.isNull(); }, 20000));
    platform::ProcessEventsFor(200);
    EXPECT_EQ(WordBubbleShown(), nullptr);
}

TEST_F(SpeakShowTest, TheHostMayDeleteTheControlWhileTheWordsShow)
{
    QPointer<HelpAssistent> watched(a);
    QObject::connect(a, &HelpAssistent::SpeechWord, host.get(), [&] {
        // The delete waits until a bubble is visible, and the a check keeps it to a single delete.
        if (a && WordBubbleShown()) {
            delete a;
            a = nullptr;
        }
    });
    a->Speak(QStringLiteral("Words and more words to say here."));
    EXPECT_TRUE(platform::WaitUntil([&] { return watched.isNull(); }, 20000));
    platform::ProcessEventsFor(200);
    EXPECT_EQ(WordBubbleShown(), nullptr);
}
