// SPDX-License-Identifier: MIT
// The character without widgets: a small character file written in the test, opened by
// the core against a recording stage, under a plain QCoreApplication.
#include "controls/character/character.h"
#include "platform/events.h"
#include "speech/engine.h"
#include "tests/tools/resourcefile.h"

#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace hbctl;
using tools_testing::ResourceSpec;

namespace {

// Every frame is kSide x kSide pixels, which matches the "8" given for INFO Width and Height in
// Spec().
constexpr int kSide = 8;

// Frames on a white ground (see-through) with a body square of the frame's own colour.
QImage BodyStrip(int frames)
{
    // Frames sit side by side, with frame i covering x from i * 8 to i * 8 + 7. Its body is the 4
    // x 4 square at (2, 2) in colour (40 * i, 100, 200), so the third frame (i = 2) has a red of
    // 80.
    QImage strip(frames * kSide, kSide, QImage::Format_RGB32);
    strip.fill(Qt::white);
    QPainter p(&strip);
    for (int i = 0; i < frames; ++i)
        p.fillRect(i * kSide + 2, 2, 4, 4, QColor(40 * i, 100, 200));
    return strip;
}

ResourceSpec Spec()
{
    ResourceSpec spec;
    // All four animations share the one strip. The file has a MoveRight walk and a GestureLeft but
    // no GestureUp, and the walking test relies on both facts.
    spec.texts = {{"INFO\\Width", "8"},
                  {"INFO\\Height", "8"},
                  {"ANIMATIONS\\Wave\\Bitmap", "Strip"},
                  {"ANIMATIONS\\Wave\\Course", "1;10,2;10,3;0"},
                  {"ANIMATIONS\\Loop\\Bitmap", "Strip"},
                  {"ANIMATIONS\\Loop\\Course", "1;10,2;10"},
                  {"ANIMATIONS\\MoveRight\\Bitmap", "Strip"},
                  {"ANIMATIONS\\MoveRight\\Course", "2;10,3;10"},
                  {"ANIMATIONS\\GestureLeft\\Bitmap", "Strip"},
                  {"ANIMATIONS\\GestureLeft\\Course", "3;10,1;0"}};
    // Three frames, one for each distinct frame number that the courses name.
    spec.pictures = {{"BITMAPS\\Strip", BodyStrip(3)}};
    return spec;
}

// Records every call the Character makes on its stage, so a test can inspect the frames, keys,
// moves and bubbles afterwards.
class RecordingStage : public CharacterStage {
public:
    void ShowFrame(const QImage& frame, quint64 key) override
    {
        frames.push_back(frame);
        keys.push_back(key);
    }
    // A test reads resets before and after an action to learn whether the character told the stage
    // to drop its pictures.
    void FramesReset() override { ++resets; }
    QPoint Position() const override { return at; }
    // moves counts each step; the walking test expects more than one, so the walk arrives in steps
    // and not in a single jump.
    void MoveTo(const QPoint& topLeft) override
    {
        at = topLeft;
        ++moves;
    }
    bool Shown() const override { return shown; }
    void ShowBubble(Bubble kind, const QString& text, const QStringList& buttons, const QString&) override
    {
        bubbles.push_back({kind, text, buttons});
        bubbleUp = true;
    }
    void SetSpokenLength(int count) override { spoken = count; }
    void CloseBubble() override { bubbleUp = false; }

    struct BubbleShown {
        Bubble kind;
        QString text;
        QStringList buttons;
    };
    std::vector<QImage> frames;
    std::vector<quint64> keys;
    std::vector<BubbleShown> bubbles;
    int resets = 0;
    int moves = 0;
    // -1 means SetSpokenLength was never called.
    int spoken = -1;
    bool bubbleUp = false;
    bool shown = true;
    // The character starts at (100, 100); the walking test's target and gesture points are worked
    // out from here.
    QPoint at{100, 100};
};

// One RequestCompleted signal: the request number, its status and its reason.
struct Report {
    int number;
    int status;
    QString reason;
};

class CharacterCore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("small.anr"));
        tools_testing::WriteResource(path, Spec());
        // The Character is held by a QPointer. If a test deletes it, TearDown's data() is null and
        // deleting null does nothing.
        character = new Character(stage);
        // Reports are appended in the order completions arrive, which is the order the ordering
        // test compares.
        QObject::connect(character, &Character::RequestCompleted, [this](int n, int s, const QString& r) {
            reports.push_back({n, s, r});
        });
    }
    void TearDown() override { delete character.data(); }
    bool WaitFor(const std::function<bool()>& done) { return platform::WaitUntil(done, 20000); }
    bool Completed(int number) const
    {
        // True once any report carries that request number.
        return std::any_of(reports.begin(), reports.end(), [number](const Report& r) { return r.number == number; });
    }
    Report ReportOf(int number) const
    {
        for (const Report& r : reports)
            if (r.number == number)
                return r;
        // Not found: number 0, status -1 and an empty reason, which no status check in these tests
        // expects.
        return {0, -1, {}};
    }

    QTemporaryDir dir;
    QString path;
    RecordingStage stage;
    QPointer<Character> character;
    std::vector<Report> reports;
};

TEST_F(CharacterCore, RefusesFilesThatShowNoCharacter)
{
    struct Case {
        const char* what;
        std::function<void(ResourceSpec&)> change;
        // write = false leaves the file unwritten, for the "no file at all" case.
        bool write = true;
    };
    const std::vector<Case> cases = {
        {"no file at all", [](ResourceSpec&) {}, false},
        {"no frame width", [](ResourceSpec& s) { s.texts.remove("INFO\\Width"); }},
        {"a frame side beyond any screen", [](ResourceSpec& s) { s.texts["INFO\\Height"] = "99999"; }},
        {"a frame size that is no number", [](ResourceSpec& s) { s.texts["INFO\\Width"] = "wide"; }},
        {"no animations",
         [](ResourceSpec& s) {
             // keys() returns a list taken before the loop, so removing entries inside the loop
             // does not disturb the iteration.
             for (const QString& key : s.texts.keys())
                 if (key.startsWith("ANIMATIONS"))
                     s.texts.remove(key);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResourceSpec spec = Spec();
        c.change(spec);
        // Each case writes its own file, named after its description, so cases never share a file.
        const QString file = dir.filePath(QString::fromUtf8(c.what) + ".anr");
        if (c.write)
            tools_testing::WriteResource(file, spec);
        // The same character is reused for every case, so each refusal must leave no open file, a
        // non-empty Problem and no animation names.
        EXPECT_FALSE(character->Open(file));
        EXPECT_FALSE(character->IsOpen());
        EXPECT_FALSE(character->Problem().isEmpty());
        EXPECT_TRUE(character->AnimationNames().isEmpty());
    }
}

TEST_F(CharacterCore, OpensReadOnlyAndStandsOnTheFirstFrame)
{
    ASSERT_TRUE(character->Open(path)) << character->Problem().toStdString();
    // In the order of the file (its directory), not of the script that wrote it.
    EXPECT_EQ(character->AnimationNames(), QStringList({"Loop", "Wave", "MoveRight", "GestureLeft"}));
    EXPECT_EQ(character->FrameSize(), QSize(kSide, kSide));
    // The lookup ignores case and returns the file's own spelling, while a prefix such as "Wav"
    // matches nothing.
    EXPECT_EQ(character->AnimationNamed("wAVE"), "Wave");
    EXPECT_TRUE(character->AnimationNamed("Wav").isEmpty());
    // Opening alone already puts a frame on the stage, without starting an animation.
    ASSERT_FALSE(stage.frames.empty());
    EXPECT_FALSE(character->Animating());
    // A second reader of the same file, in the same process, is not locked out.
    RecordingStage other;
    // A second Character with its own stage opens the file while the first still holds it open.
    Character second(other);
    EXPECT_TRUE(second.Open(path)) << second.Problem().toStdString();
}

TEST_F(CharacterCore, FramesAreCutOutAndEachFrameKeepsItsKey)
{
    ASSERT_TRUE(character->Open(path));
    const int wave = character->Play("Wave");
    ASSERT_TRUE(WaitFor([&] { return Completed(wave); }));
    EXPECT_EQ(ReportOf(wave).status, VelmoraHintbox::rsDone);
    // Frames 1, 2, 3 of the course, each with a key of its own.
    std::vector<quint64> distinct;
    // A frame shown twice repeats its key, so keys are collected in first-seen order and then
    // counted as distinct.
    for (quint64 k : stage.keys)
        if (std::find(distinct.begin(), distinct.end(), k) == distinct.end())
            distinct.push_back(k);
    EXPECT_GE(distinct.size(), 3u);
    const QImage& last = stage.frames.back();
    ASSERT_EQ(last.size(), QSize(kSide, kSide));
    EXPECT_EQ(last.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(qAlpha(last.pixel(0, 0)), 0);        // the white ground is see-through
    EXPECT_EQ(qAlpha(last.pixel(4, 4)), 255);      // the body is not
    // The course ends on frame 3, which is strip index 2, so its red is 40 * 2 = 80.
    EXPECT_EQ(QColor(last.pixel(4, 4)).red(), 80); // frame 3's body

    // The whole frame, ground and all, when the character does not float.
    character->setCutOut(false);
    // The check reads the stage right after the setter, with no wait, so turning cut-out off shows
    // the current frame again at once, opaque at its corner.
    EXPECT_EQ(qAlpha(stage.frames.back().pixel(0, 0)), 255);
}

TEST_F(CharacterCore, AnAnimationPlayedAgainShowsItsFramesAgainAndAnotherStripNever)
{
    // A second strip with frames of other colours at the same places.
    ResourceSpec spec = Spec();
    QImage other = BodyStrip(3);
    // Inverting gives the same layout with different colours, so a key that were reused across
    // strips would show the wrong picture.
    other.invertPixels();
    spec.pictures["BITMAPS\\Other"] = other;
    spec.texts["ANIMATIONS\\OtherWave\\Bitmap"] = "Other";
    spec.texts["ANIMATIONS\\OtherWave\\Course"] = "1;10,2;10,3;0";
    const QString file = dir.filePath(QStringLiteral("two strips.anr"));
    tools_testing::WriteResource(file, spec);
    ASSERT_TRUE(character->Open(file));
    // Clearing the stage first means each returned pair holds only that run's keys and frames.
    const auto play = [&](const char* name) {
        stage.keys.clear();
        stage.frames.clear();
        const int n = character->Play(QString::fromLatin1(name));
        EXPECT_TRUE(WaitFor([&] { return Completed(n); }));
        return std::pair(stage.keys, stage.frames);
    };
    const auto [waveKeys, waveFrames] = play("Wave");
    ASSERT_FALSE(waveKeys.empty());
    // The reset count is taken after the first Wave. It must not change across OtherWave and the
    // second Wave, and it must rise once cut-out is turned off.
    const int resets = stage.resets;
    const auto [otherKeys, otherFrames] = play("OtherWave");
    const auto [againKeys, againFrames] = play("Wave");
    // No frame of the other strip under a key of the first: a stage keeping pictures by key
    // would show the wrong one.
    for (quint64 k : otherKeys)
        EXPECT_EQ(std::count(waveKeys.begin(), waveKeys.end(), k), 0) << k;
    EXPECT_NE(otherFrames.back().pixel(4, 4), waveFrames.back().pixel(4, 4));
    // Played again: the keys and pictures of the first time, nothing made afresh.
    EXPECT_EQ(againKeys, waveKeys);
    ASSERT_EQ(againFrames.size(), waveFrames.size());
    for (size_t i = 0; i < againFrames.size(); ++i)
        EXPECT_EQ(againFrames[i].cacheKey(), waveFrames[i].cacheKey()) << i;
    EXPECT_EQ(stage.resets, resets);
    // A look that changes every frame starts the stage's pictures afresh.
    character->setCutOut(false);
    EXPECT_GT(stage.resets, resets);
}

TEST_F(CharacterCore, RequestsRunInOrderWithTheirStatuses)
{
    ASSERT_TRUE(character->Open(path));
    std::vector<int> started;
    QObject::connect(character, &Character::RequestStarted, [&](int n) { started.push_back(n); });
    // Requests queue in call order. Loop completes after one pass, and the unknown name fails
    // without halting the queue.
    const int loop = character->Play("Loop");     // one pass of a repeating animation
    const int unknown = character->Play("Dance"); // no such animation
    const int wait = character->Wait(5);
    const int think = character->Think("Hmm");
    const int dropped = character->Wait(100000);
    const int last = character->Wait(0);
    // Stop succeeds on a queued request that has not started and fails for a number never given
    // out.
    EXPECT_TRUE(character->Stop(dropped));
    EXPECT_FALSE(character->Stop(9999));
    ASSERT_TRUE(WaitFor([&] { return Completed(last); }));

    std::vector<int> order;
    for (const Report& r : reports)
        order.push_back(r.number);
    // The dropped wait completes first because stopping cancels it at once, while the others run
    // in queue order.
    EXPECT_EQ(order, (std::vector<int>{dropped, loop, unknown, wait, think, last}));
    // A request cancelled before it starts never emits RequestStarted.
    EXPECT_EQ(started, (std::vector<int>{loop, unknown, wait, think, last}));
    EXPECT_EQ(ReportOf(loop).status, VelmoraHintbox::rsDone);
    EXPECT_EQ(ReportOf(unknown).status, VelmoraHintbox::rsFailed);
    EXPECT_EQ(ReportOf(unknown).reason, "the character has no animation \"Dance\"");
    EXPECT_EQ(ReportOf(dropped).status, VelmoraHintbox::rsCancelled);
    EXPECT_EQ(ReportOf(think).status, VelmoraHintbox::rsDone);
    // Only Think brings up a bubble; Play and Wait show none.
    ASSERT_EQ(stage.bubbles.size(), 1u);
    EXPECT_EQ(stage.bubbles[0].kind, CharacterStage::Bubble::Think);
    EXPECT_EQ(stage.bubbles[0].text, "Hmm");
}

TEST_F(CharacterCore, RequestsWithoutAFileFail)
{
    // Without an open file both requests fail. Waiting for the later one is enough, because
    // completions arrive in queue order.
    const int play = character->Play("Wave");
    const int move = character->MoveTo(QPoint(0, 0));
    ASSERT_TRUE(WaitFor([&] { return Completed(move); }));
    EXPECT_EQ(ReportOf(play).status, VelmoraHintbox::rsFailed);
    EXPECT_EQ(ReportOf(move).reason, "no character file is open");
}

TEST_F(CharacterCore, MessagesAreAnsweredOrClosed)
{
    ASSERT_TRUE(character->Open(path));
    std::vector<std::pair<int, int>> answers;
    QObject::connect(character, &Character::MessageAnswered, [&](int n, int b) {
        answers.emplace_back(n, b);
        EXPECT_FALSE(Completed(n)); // the answer comes before the completion
    });
    const int ask = character->Message("Go on?", {"Yes", "No"}, "question");
    // A message given no buttons gets a single "OK" button, as checked below.
    const int plain = character->Message("Note", {}, QString());
    ASSERT_TRUE(WaitFor([&] { return stage.bubbleUp; }));
    ASSERT_EQ(stage.bubbles.back().buttons, QStringList({"Yes", "No"}));
    EXPECT_FALSE(Completed(ask)); // a message waits for its answer
    // The number passed to Answer is what MessageAnswered reports, and only then does the asking
    // message complete as done.
    character->Answer(2);
    // The second message's bubble appears only after the first message is answered.
    ASSERT_TRUE(WaitFor([&] { return stage.bubbles.size() == 2; }));
    EXPECT_EQ(stage.bubbles.back().buttons, QStringList({"OK"}));
    // Closing the bubble without an answer cancels the plain message instead of completing it.
    character->BubbleClosed();
    ASSERT_TRUE(WaitFor([&] { return Completed(plain); }));
    EXPECT_EQ(answers, (std::vector<std::pair<int, int>>{{ask, 2}}));
    EXPECT_EQ(ReportOf(ask).status, VelmoraHintbox::rsDone);
    EXPECT_EQ(ReportOf(plain).status, VelmoraHintbox::rsCancelled);

    // Stopping a message takes its bubble down.
    const int stopped = character->Message("Wait", {}, QString());
    ASSERT_TRUE(WaitFor([&] { return stage.bubbles.size() == 3; }));
    // StopAll works at once: the bubble is down and the message is cancelled before the checks
    // run, with no waiting.
    character->StopAll();
    EXPECT_FALSE(stage.bubbleUp);
    EXPECT_EQ(ReportOf(stopped).status, VelmoraHintbox::rsCancelled);
}

TEST_F(CharacterCore, WalksWithTheWalkOfItsDirectionAndGestures)
{
    ASSERT_TRUE(character->Open(path));
    std::vector<QString> begun;
    // The walk goes right from (100, 100) to (160, 100); the stage's final position must be
    // exactly the target.
    const int move = character->MoveTo(QPoint(160, 100), 2000);
    // This point lies to the left of the character after the walk, and the file has a GestureLeft
    // animation, so the gesture succeeds.
    const int gesture = character->GestureAt(QPoint(0, 104));
    // After the walk the body's centre is (160 + 4, 100 + 4). A point at the centre gives no
    // direction, so the request fails.
    const int centre = character->GestureAt(QPoint(164, 104)); // the body's centre after the walk
    // This point lies straight above the centre and asks for GestureUp, which the file lacks; the
    // reason names it.
    const int up = character->GestureAt(QPoint(164, 0));      // the file has no GestureUp
    ASSERT_TRUE(WaitFor([&] { return Completed(up); }));
    EXPECT_EQ(ReportOf(move).status, VelmoraHintbox::rsDone);
    EXPECT_EQ(stage.at, QPoint(160, 100));
    EXPECT_GT(stage.moves, 1);
    EXPECT_EQ(ReportOf(gesture).status, VelmoraHintbox::rsDone);
    EXPECT_EQ(ReportOf(centre).status, VelmoraHintbox::rsFailed);
    EXPECT_EQ(ReportOf(up).reason, "the character has no animation \"GestureUp\"");
}

TEST_F(CharacterCore, SpeechOffCancelsSpeaking)
{
    ASSERT_TRUE(character->Open(path));
    // With speech switched off, Speak is cancelled and not failed, and the reason says why.
    character->setSpeechEnabled(false);
    const int speak = character->Speak("Hello");
    ASSERT_TRUE(WaitFor([&] { return Completed(speak); }));
    EXPECT_EQ(ReportOf(speak).status, VelmoraHintbox::rsCancelled);
    EXPECT_EQ(ReportOf(speak).reason, "speech is switched off");
}

TEST_F(CharacterCore, SpeechFillsTheBubbleWordByWord)
{
    // Skips when the machine has no speech engine that starts.
    if (!speech::Engine::Instance().Start())
        GTEST_SKIP() << "no speech engine: " << speech::Engine::Instance().Problem().toStdString();
    ASSERT_TRUE(character->Open(path));
    const QString text = QStringLiteral("Hello there, friend");
    std::vector<int> starts;
    // Each reported word must lie inside the text; the three words give at least three starts, in
    // non-decreasing order.
    QObject::connect(character, &Character::SpeechWord, [&](int start, int length) {
        starts.push_back(start);
        EXPECT_GT(length, 0);
        EXPECT_LE(start + length, text.size());
    });
    const int speak = character->Speak(text);
    ASSERT_TRUE(WaitFor([&] { return Completed(speak); }));
    EXPECT_EQ(ReportOf(speak).status, VelmoraHintbox::rsDone) << ReportOf(speak).reason.toStdString();
    ASSERT_FALSE(stage.bubbles.empty());
    EXPECT_EQ(stage.bubbles[0].kind, CharacterStage::Bubble::Speak);
    // The final spoken length covers the whole text, 19 characters.
    EXPECT_EQ(stage.spoken, text.size());
    EXPECT_GE(starts.size(), 3u);
    EXPECT_TRUE(std::is_sorted(starts.begin(), starts.end()));
}

TEST_F(CharacterCore, IdlesWhileShownAndNothingIsAsked)
{
    ASSERT_TRUE(character->Open(path));
    int begun = 0;
    QObject::connect(character, &Character::IdleBegin, [&] { ++begun; });
    // With the stage shown and no requests, the character starts idling after one second.
    character->setIdleSeconds(1);
    ASSERT_TRUE(WaitFor([&] { return begun == 1; }));
    EXPECT_TRUE(character->Idling());
    int ended = 0;
    QObject::connect(character, &Character::IdleEnd, [&] { ++ended; });
    // Activity ends idling synchronously: IdleEnd fires once before the call returns.
    character->Activity(); // a click ends it
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(character->Idling());
}

// A host may delete the character from any of its signals.
TEST_F(CharacterCore, SurvivesBeingDeletedFromItsSignals)
{
    // arm connects a slot that deletes the character to one signal, and act makes the character
    // emit that signal.
    struct Case {
        const char* what;
        std::function<void(Character*)> arm;
        std::function<void(Character*, RecordingStage&)> act;
    };
    const std::vector<Case> cases = {
        {"request started", [](Character* c) { QObject::connect(c, &Character::RequestStarted, c, [c] { delete c; }); },
         [](Character* c, RecordingStage&) { c->Play("Wave"); }},
        {"request completed",
         [](Character* c) { QObject::connect(c, &Character::RequestCompleted, c, [c] { delete c; }); },
         [](Character* c, RecordingStage&) {
             // The Wait(0) completes first and triggers the deletion while the Wave request is
             // still queued.
             c->Wait(0);
             c->Play("Wave");
         }},
        {"animation begin", [](Character* c) { QObject::connect(c, &Character::AnimationBegin, c, [c] { delete c; }); },
         [](Character* c, RecordingStage&) { c->Play("Loop"); }},
        {"animation end", [](Character* c) { QObject::connect(c, &Character::AnimationEnd, c, [c] { delete c; }); },
         [](Character* c, RecordingStage&) { c->Play("Wave"); }},
        {"message answered",
         [](Character* c) { QObject::connect(c, &Character::MessageAnswered, c, [c] { delete c; }); },
         [](Character* c, RecordingStage& own) {
             c->Message("?", {}, {});
             ASSERT_TRUE(platform::WaitUntil([&] { return own.bubbleUp; }, 20000));
             c->Answer(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingStage own;
        // Each case has its own character and stage. The loop waits until the QPointer goes null,
        // which shows the signal handler deleted it.
        QPointer<Character> doomed = new Character(own);
        ASSERT_TRUE(doomed->Open(path));
        c.arm(doomed);
        c.act(doomed, own);
        EXPECT_TRUE(WaitFor([&] { return doomed.isNull(); }));
        platform::ProcessEventsFor(30); // what was retired goes now, with nothing left to touch
    }
}

} // namespace
