// SPDX-License-Identifier: MIT
// The assistant speaks: its speech settings and their errors, utterances and their events,
// message bubbles read aloud, and the mouth drawn over the frame from the resource file.
// Inputs that make eSpeak NG fail go through the public members: the host lives on. The
// speech helper's test-only switch (this program's environment) crashes it on purpose.
#include "assistant_support.h"
#include "window_support.h"

#include "controls/assistant/speech.h"
#include "controls/bubble/helpbutton.h"
#include "controls/window/animationloader.h"
#include "controls/window/mouth.h"
#include "platform/label.h"
#include "platform/picturebox.h"
#include "speech/speaker.h"

#include <QImage>
#include <QMap>
#include <QTemporaryDir>

using namespace assistant_test;
using namespace VelmoraHintbox;
using window_test::MemorySource;

namespace {

// Runs the call and returns the number of an Error it throws, or 0 when it throws nothing; other
// exceptions pass through.
int ErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const Error& e) {
        return e.number();
    }
    return 0;
}

// The speech events of a control as text: "Begin", "Word 0 3", "End".
struct SpeechLog {
    QStringList events;
    // The connections have no context object, so the log must outlive the control it is attached
    // to.
    void Attach(HelpAssistent* a)
    {
        QObject::connect(a, &HelpAssistent::SpeechBegin, [this] { events << QStringLiteral("Begin"); });
        QObject::connect(a, &HelpAssistent::SpeechWord,
                         [this](int s, int l) { events << QStringLiteral("Word %1 %2").arg(s).arg(l); });
        QObject::connect(a, &HelpAssistent::SpeechEnd, [this] { events << QStringLiteral("End"); });
    }
    // Counts exact matches, so "Word" alone matches no word event.
    int Count(const QString& e) const { return static_cast<int>(events.count(e)); }
};

} // namespace

// HostFixture provides the control a, its host and the general event log; this fixture adds the
// speech log.
class AssistantSpeech : public HostFixture {
public:
    void SetUp() override
    {
        HostFixture::SetUp();
        speech.Attach(a);
    }
    void TearDown() override
    {
        // Speech still running is stopped so its events cannot reach the next test.
        if (auto* s = speech::Speaker::Existing())
            s->Stop();
        HostFixture::TearDown();
    }
    // Waits up to 20 s until at least `ends` End events have arrived.
    bool Ended(int ends = 1) { return platform::WaitUntil([&] { return speech.Count("End") >= ends; }, 20000); }
    SpeechLog speech;
};

TEST_F(AssistantSpeech, SettingsAreSavedWhenChangedAndReadBack)
{
    PropertyBag defaults;
    // Settings left at their defaults are not written to the bag at all.
    a->WriteProperties(defaults);
    for (const char* key : {"SpeechEnabled", "SpeechVoice", "SpeechRate", "SpeechPitch", "SpeechVolume", "BubbleSpeak"})
        EXPECT_FALSE(defaults.Contains(QString::fromLatin1(key))) << key;

    a->setSpeechEnabled(false);
    a->setSpeechVoice(QStringLiteral("en-us"));
    a->setSpeechRate(220);
    a->setSpeechPitch(30);
    a->setSpeechVolume(70);
    a->setBubbleSpeak(true);
    PropertyBag bag;
    a->WriteProperties(bag);
    // A second control reads back every saved value from the bag.
    HelpAssistent b(host.get());
    b.ReadProperties(bag);
    EXPECT_FALSE(b.SpeechEnabled());
    EXPECT_EQ(b.SpeechVoice(), QStringLiteral("en-us"));
    EXPECT_EQ(b.SpeechRate(), 220);
    EXPECT_EQ(b.SpeechPitch(), 30);
    EXPECT_EQ(b.SpeechVolume(), 70);
    EXPECT_TRUE(b.BubbleSpeak());
    // The properties are reachable by name, as a designer and the settings dialog use them.
    EXPECT_EQ(b.property("SpeechRate").toInt(), 220);
    EXPECT_FALSE(b.property("SpeechVoices").toStringList().isEmpty());
}

TEST_F(AssistantSpeech, VoicesAndRangesAreCheckedWithTheDocumentedErrors)
{
    const QStringList voices = a->SpeechVoices();
    ASSERT_FALSE(voices.isEmpty());
    // These are all accepted: the first listed voice, a bare language, a different letter case, a
    // language plus a variant after "+", and the empty string; each reads back exactly as given.
    for (const QString& good : {voices.first(), QStringLiteral("en"), QStringLiteral("EN-US"), QStringLiteral("en+f3"), QString()}) {
        EXPECT_EQ(ErrorOf([&] { a->setSpeechVoice(good); }), 0) << good.toStdString();
        EXPECT_EQ(a->SpeechVoice(), good);
    }
    a->setSpeechVoice(QStringLiteral("en"));
    // An unknown voice raises 2001 and keeps the previous voice.
    EXPECT_EQ(ErrorOf([&] { a->setSpeechVoice(QStringLiteral("klingon-xx")); }), 2001);
    EXPECT_EQ(a->SpeechVoice(), QStringLiteral("en"));

    const struct {
        const char* property;
        std::function<void(int)> set;
        std::function<int()> get;
        int bad[2];
        int good[2];
    } cases[] = {
        {"SpeechRate", [&](int v) { a->setSpeechRate(v); }, [&] { return a->SpeechRate(); }, {79, 451}, {0, 450}},
        {"SpeechPitch", [&](int v) { a->setSpeechPitch(v); }, [&] { return a->SpeechPitch(); }, {-1, 101}, {0, 100}},
        {"SpeechVolume", [&](int v) { a->setSpeechVolume(v); }, [&] { return a->SpeechVolume(); }, {-1, 101}, {0, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.property);
        for (int v : c.good) {
            EXPECT_EQ(ErrorOf([&] { c.set(v); }), 0);
            EXPECT_EQ(c.get(), v);
        }
        for (int v : c.bad) {
            EXPECT_EQ(ErrorOf([&] { c.set(v); }), 380) << v;
            EXPECT_EQ(c.get(), c.good[1]);
        }
    }
}

TEST_F(AssistantSpeech, SpeakQueuesReturnsAtOnceAndReportsWordsInOrder)
{
    // Speak returns a request number at once, before anything is said, and later numbers are
    // larger.
    const int first = a->Speak(QStringLiteral("One two."));
    const int second = a->Speak(QStringLiteral("Three."));
    EXPECT_GT(first, 0);
    EXPECT_GT(second, first);
    EXPECT_EQ(speech.Count("End"), 0); // nothing has been said yet
    ASSERT_TRUE(Ended(2));
    EXPECT_EQ(speech.events, (QStringList{"Begin", "Word 0 3", "Word 4 3", "End", "Begin", "Word 0 5", "End"}));
    // HostFixture's general log receives nothing: speech events are separate from the control's
    // other events.
    EXPECT_EQ(log.events, QStringList()); // no other event of the control
}

TEST_F(AssistantSpeech, StopSpeakingEndsTheUtteranceAndDropsTheQueue)
{
    a->Speak(QStringLiteral("This is a sentence long enough to be stopped in the middle of it."));
    a->Speak(QStringLiteral("And this one is never said."));
    // Three events, Begin and two words, make sure the stop comes in the middle of the first
    // utterance.
    ASSERT_TRUE(platform::WaitUntil([&] { return speech.events.size() >= 3; }, 10000));
    // End is checked straight after StopSpeaking, so it is emitted before StopSpeaking returns.
    a->StopSpeaking();
    EXPECT_EQ(speech.events.last(), QStringLiteral("End"));
    const QStringList atStop = speech.events;
    platform::ProcessEventsFor(500);
    // Nothing more comes in the next 500 ms, and the queued second utterance never begins.
    EXPECT_EQ(speech.events, atStop);
    EXPECT_EQ(speech.Count("Begin"), 1);
}

TEST_F(AssistantSpeech, SpeakIsARequestOfTheQueue)
{
    // An utterance waits for the requests before it, and StopSpeaking cancels the one
    // speaking and the queued ones, but not the others.
    QObject::connect(a, &HelpAssistent::RequestStart, [this](int n) { speech.events << QStringLiteral("Start %1").arg(n); });
    QObject::connect(a, &HelpAssistent::RequestComplete, [this](int n, RequestStatus s, const QString&) {
        speech.events << QStringLiteral("Complete %1 %2").arg(n).arg(s == rsDone ? "done" : s == rsCancelled ? "cancelled" : "failed");
    });
    // A Wait request takes the number right before the Speak queued after it.
    const int wait = a->Wait(0.2);
    const int said = a->Speak(QStringLiteral("Hi."));
    EXPECT_EQ(said, wait + 1);
    ASSERT_TRUE(platform::WaitUntil([&] { return speech.events.contains(QStringLiteral("Complete %1 done").arg(said)); }, 20000));
    EXPECT_EQ(speech.events, (QStringList{QStringLiteral("Start %1").arg(wait), QStringLiteral("Complete %1 done").arg(wait),
                                          QStringLiteral("Start %1").arg(said), "Begin", "Word 0 2", "End",
                                          QStringLiteral("Complete %1 done").arg(said)}));

    speech.events.clear();
    const int first = a->Speak(QStringLiteral("This is a sentence long enough to be stopped in the middle of it."));
    const int second = a->Speak(QStringLiteral("And this one is never said."));
    // The Wait queued behind both Speak requests is not cancelled by StopSpeaking and still
    // completes as done.
    const int after = a->Wait(0);
    ASSERT_TRUE(platform::WaitUntil([&] { return speech.Count("Begin") == 1; }, 10000));
    a->StopSpeaking();
    ASSERT_TRUE(platform::WaitUntil([&] { return speech.events.contains(QStringLiteral("Complete %1 done").arg(after)); }, 5000));
    EXPECT_EQ(speech.events.filter(QStringLiteral("Complete")),
              (QStringList{QStringLiteral("Complete %1 cancelled").arg(first), QStringLiteral("Complete %1 cancelled").arg(second),
                           QStringLiteral("Complete %1 done").arg(after)}));
    EXPECT_EQ(speech.Count("Begin"), 1);
}

// The speaker's line alone orders what is said; a request queue only decides when its
// Speak joins the line. Cancelling that request takes its own utterance off the line and
// leaves the thought bubble's reading, which stands before it, to be said in full.
TEST_F(AssistantSpeech, CancellingASpeakRequestLeavesABubbleBeingReadOnTheLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("think.anr"));
    window_test::WriteResourceFile(path, window_test::Strip(2, 32, 24), 32, 24, {},
                                   {{QStringLiteral("Stand"), QStringLiteral("1;0"), QString()}});
    ASSERT_TRUE(a->OpenResource(path));
    ASSERT_TRUE(a->AssistOpen(host.get(), 1500, 1500));
    a->setBubbleSpeak(true);
    QMap<int, RequestStatus> completed;
    QObject::connect(a, &HelpAssistent::RequestComplete, [&](int n, RequestStatus s, const QString&) { completed[n] = s; });
    QList<int> started;
    QObject::connect(a, &HelpAssistent::RequestStart, [&](int n) { started << n; });

    // Think with BubbleSpeak on puts the bubble's reading on the speaker's line ahead of the Speak
    // that follows.
    a->Think(QStringLiteral("Read this thought aloud, slowly and in full, word after word."));
    const int said = a->Speak(QStringLiteral("This is never said."));
    // The bubble is being read and the Speak request waits on the line behind it.
    ASSERT_TRUE(platform::WaitUntil([&] { return started.contains(said) && speech.Count("Begin") == 1 &&
                                                 speech.events.size() >= 3; }, 20000));
    ASSERT_EQ(speech.events.filter(QStringLiteral("End")).size(), 0);
    const qsizetype atStop = speech.events.size();
    // Stop returns true, the request completes as cancelled, and no speech event comes from the
    // stop itself.
    EXPECT_TRUE(a->Stop(said));
    EXPECT_EQ(completed.value(said, rsDone), rsCancelled);
    EXPECT_EQ(speech.events.size(), atStop) << "the bubble's reading goes on";

    ASSERT_TRUE(Ended());
    // More words arrive after the stop, so the reading went on.
    EXPECT_GT(speech.events.filter(QStringLiteral("Word")).size(), atStop - 1);
    EXPECT_EQ(speech.Count("Begin"), 1) << "the cancelled utterance was never said";
    CloseSharedWindows();
}

TEST_F(AssistantSpeech, SwitchedOffItSaysNothingAndSwitchingOffStopsIt)
{
    a->Speak(QStringLiteral("Something rather long to say, so that it is still speaking."));
    ASSERT_TRUE(platform::WaitUntil([&] { return speech.Count("Begin") == 1; }, 10000));
    a->setSpeechEnabled(false);
    EXPECT_EQ(speech.events.last(), QStringLiteral("End"));
    EXPECT_EQ(a->Speak(QStringLiteral("Hello")), 0);
    platform::ProcessEventsFor(200);
    EXPECT_EQ(speech.Count("Begin"), 1);
}

TEST_F(AssistantSpeech, WithBubbleSpeakAMessageIsReadAndClosingItStops)
{
    // The same message is shown once without reading aloud and once with it.
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        speech.events.clear();
        a->setBubbleSpeak(on);
        int wordsWhenAnswered = -1;
        // The message is answered once it is up and, when reading, once its first word, "Read" at
        // 0 with length 4, has been reported.
        When([&] { return MessageUp(host.get()) && (!on || speech.Count("Word 0 4") > 0); },
             [&] {
                 wordsWhenAnswered = static_cast<int>(speech.events.size());
                 emit hbctl::frmBubble::Existing()->Button(0)->Click();
             },
             host.get());
        // AssistMessage returns only after the answer, so the checks below see everything up to
        // the bubble closing.
        a->AssistMessage(host.get(), QStringLiteral("Read this message aloud to the user, please, slowly."));
        if (on) {
            // Begun, the first word, and the end as the bubble went.
            EXPECT_EQ(speech.events.first(), QStringLiteral("Begin"));
            EXPECT_EQ(speech.events.last(), QStringLiteral("End"));
            // Exactly one event, the End, follows the answer: closing the bubble stopped the
            // reading.
            EXPECT_EQ(speech.events.size(), wordsWhenAnswered + 1);
        } else {
            EXPECT_TRUE(speech.events.isEmpty());
        }
        CloseSharedWindows();
    }
}

TEST_F(AssistantSpeech, HostBubblesAreReadFromTheirLabels)
{
    // BubbleText joins the captions of the form's labels with one space, in the order they were
    // made.
    HostBubble form(QStringLiteral("frmHint"));
    auto* label = new platform::Label(form.bubble);
    label->setCaption(QStringLiteral("Look here."));
    auto* other = new platform::Label(form.bubble);
    other->setCaption(QStringLiteral("Then there."));
    EXPECT_EQ(hbctl::AssistantSpeech::BubbleText(&form), QStringLiteral("Look here. Then there."));
}

// ---- the mouth ------------------------------------------------------------------------------

namespace {

// A mouth shape: a filled rectangle of `colour` on a see-through magenta ground.
QImage Shape(QRgb colour)
{
    // The 6 x 4 image is magenta, with the colour in columns 1 to 4 of rows 1 and 2.
    QImage img(6, 4, QImage::Format_RGB32);
    img.fill(qRgb(255, 0, 255));
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 5; ++x)
            img.setPixel(x, y, colour);
    return img;
}

} // namespace

TEST(MouthShapes, AnAnimationsOwnSetComesBeforeTheDefaultAndRestStandsInForMissingShapes)
{
    MemorySource s = MemorySource::Standard();
    // The default set is under SPEECH\MOUTH; its position text "12, 7" has a blank after the comma
    // and is still read.
    s.Picture("SPEECH\\MOUTH\\Rest", Shape(qRgb(10, 0, 0)));
    s.Picture("SPEECH\\MOUTH\\AI", Shape(qRgb(20, 0, 0)));
    s.Text("SPEECH\\MOUTH\\Position", "12, 7");
    s.Picture("SPEECH\\ANIMATIONS\\Wave\\MBP", Shape(qRgb(30, 0, 0)));
    s.Text("SPEECH\\ANIMATIONS\\Wave\\Position", "0,0");
    // Shapes without a position are no set: the default one is taken.
    s.Picture("SPEECH\\ANIMATIONS\\Hop\\MBP", Shape(qRgb(40, 0, 0)));

    // Other has no set of its own, so the default set is used.
    const hbctl::MouthSet fallback = hbctl::ReadMouthSet(QStringLiteral("Other"), s);
    EXPECT_EQ(fallback.position, QPoint(12, 7));
    EXPECT_EQ(fallback.Shape(speech::Viseme::AI).pixel(1, 1), qRgb(20, 0, 0));
    // O has no shape of its own, so the Rest shape stands in.
    EXPECT_EQ(fallback.Shape(speech::Viseme::O).pixel(1, 1), qRgb(10, 0, 0)); // the rest shape
    // The corner's colour is see-through.
    EXPECT_EQ(qAlpha(fallback.Shape(speech::Viseme::AI).pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(fallback.Shape(speech::Viseme::AI).pixel(2, 2)), 255);

    const hbctl::MouthSet own = hbctl::ReadMouthSet(QStringLiteral("Wave"), s);
    EXPECT_EQ(own.Shape(speech::Viseme::MBP).pixel(1, 1), qRgb(30, 0, 0));
    // Wave's own set has no Rest shape, so a shape missing from it is null rather than taken from
    // the default set.
    EXPECT_TRUE(own.Shape(speech::Viseme::AI).isNull()); // no rest shape in that set
    EXPECT_EQ(own.position, QPoint(0, 0));
    // Hop has shapes but no Position, so it falls back to the default set and its position.
    EXPECT_EQ(hbctl::ReadMouthSet(QStringLiteral("Hop"), s).position, QPoint(12, 7));

    // A source with no speech entries gives an empty set.
    EXPECT_TRUE(hbctl::ReadMouthSet(QStringLiteral("Wave"), *std::make_unique<MemorySource>()).IsEmpty());
}

TEST(MouthShapes, TheCharactersVoiceComesFromTheFile)
{
    const struct {
        const char* voice;
        const char* rate;
        const char* pitch;
        hbctl::CharacterVoice expected;
    } cases[] = {
        {"en-us", "160", "70", {QStringLiteral("en-us"), 160, 70}},
        {" de ", "2000", "-3", {QStringLiteral("de"), 0, 0}}, // out of range: the default
        {"", "", "", {QString(), 0, 0}},
    };
    for (const auto& c : cases) {
        MemorySource s;
        s.Text("SPEECH\\Voice", c.voice);
        s.Text("SPEECH\\Rate", c.rate);
        s.Text("SPEECH\\Pitch", c.pitch);
        const hbctl::CharacterVoice v = hbctl::ReadCharacterVoice(s);
        EXPECT_EQ(v.voice, c.expected.voice);
        EXPECT_EQ(v.rate, c.expected.rate) << c.rate;
        EXPECT_EQ(v.pitch, c.expected.pitch) << c.pitch;
    }
}

TEST_F(AssistantSpeech, TheMouthIsDrawnOverTheFrameWhileSpeakingOnly)
{
    // The window is made and loaded directly, then Talk is loaded from memory with one shape for
    // each viseme, each a different blue so every shape can be told apart.
    hbctl::frmAssi* w = hbctl::frmAssi::Instance();
    w->Load();
    MemorySource s = MemorySource::Standard();
    s.Animation(QStringLiteral("Talk"), QStringLiteral("1;0"));
    const QStringList names = speech::VisemeNames();
    for (int i = 0; i < speech::kVisemeCount; ++i)
        s.Picture("SPEECH\\MOUTH\\" + names[i], Shape(qRgb(0, 0, 40 + 20 * i)));
    s.Text("SPEECH\\MOUTH\\Position", "10,10");
    ASSERT_TRUE(hbctl::LoadAnimation(QStringLiteral("Talk"), s));
    w->show();
    platform::ProcessEventsFor(50);

    // With the shape at 10,10, the point 12,12 falls on the shape's pixel 2,2, inside its coloured
    // block.
    auto mouthPixel = [&] { return w->Picture1()->grab().toImage().pixel(12, 12); };
    const QRgb frame = mouthPixel();
    QSet<QRgb> seen;
    QObject::connect(&speech::Speaker::Instance(), &speech::Speaker::MouthChanged, w,
                     [&] { seen << mouthPixel(); });
    a->Speak(QStringLiteral("Bob ate a big fish."));
    ASSERT_TRUE(Ended()) << speech.events.join(',').toStdString() << " seen " << seen.size();
    // Several shapes were on the frame; at the end the frame's own pixels are back.
    EXPECT_GE(seen.size(), 4);
    EXPECT_FALSE(seen.contains(frame));
    EXPECT_EQ(mouthPixel(), frame);
    // The see-through corner never covers the frame.
    auto* overlay = w->Picture1()->findChild<hbctl::MouthOverlay*>();
    ASSERT_NE(overlay, nullptr);
    // The overlay is hidden once speech has ended.
    EXPECT_FALSE(overlay->isVisible());
}

TEST_F(AssistantSpeech, ACharacterWithoutMouthShapesStillSpeaks)
{
    hbctl::frmAssi* w = hbctl::frmAssi::Instance();
    w->Load();
    MemorySource s = MemorySource::Standard();
    s.Animation(QStringLiteral("Talk"), QStringLiteral("1;0"));
    ASSERT_TRUE(hbctl::LoadAnimation(QStringLiteral("Talk"), s));
    a->Speak(QStringLiteral("No mouth."));
    ASSERT_TRUE(Ended());
    EXPECT_EQ(speech.Count("Begin"), 1);
    // Without mouth shapes no overlay is made at all.
    EXPECT_EQ(w->Picture1()->findChild<hbctl::MouthOverlay*>(), nullptr);
}

// ---- what eSpeak NG must not take down -------------------------------------------------------

namespace {

// A character file whose SPEECH\Voice is `voice`.
QString CharacterWithVoice(const QTemporaryDir& dir, const QString& voice)
{
    // Writes a plain two-frame file, then reopens it as storage for writing and adds a SPEECH
    // directory holding a Voice stream with the given line.
    const QString path = dir.filePath(QStringLiteral("voice.anr"));
    window_test::WriteResourceFile(path, window_test::Strip(2, 32, 24), 32, 24, {}, {{QStringLiteral("Talk"), QStringLiteral("1;2"), QString()}});
    storage::Storage s;
    s.setFlagReadWrite(2);
    s.Open(path);
    s.MkDir(QStringLiteral("SPEECH"));
    const std::int16_t nr = s.FreeStream();
    s.OpenStream(nr, QStringLiteral("SPEECH\\Voice"));
    s.WriteLine(nr, voice);
    s.CloseStream(nr);
    s.Save();
    s.Close();
    return path;
}

// The control's request reports, as "Complete 3 done" / "... failed: reason".
struct Completions {
    QStringList events;
    void Attach(HelpAssistent* a)
    {
        // The reason, when there is one, follows the status after a colon.
        QObject::connect(a, &HelpAssistent::RequestComplete, [this](int n, RequestStatus s, const QString& why) {
            events << QStringLiteral("Complete %1 %2%3")
                          .arg(n)
                          .arg(s == rsDone ? "done" : s == rsCancelled ? "cancelled" : "failed")
                          .arg(why.isEmpty() ? QString() : QStringLiteral(": ") + why);
        });
    }
    // The trailing space in the prefix keeps request 1 from matching request 12.
    bool Has(int n) const
    {
        return std::any_of(events.begin(), events.end(),
                           [&](const QString& e) { return e.startsWith(QStringLiteral("Complete %1 ").arg(n)); });
    }
};

} // namespace

TEST_F(AssistantSpeech, VoiceNamesThatWouldOverrunESpeakNGAreRefusedWith2001)
{
    // "en+" and 37 letters overran eSpeak NG's variant buffer and ended the program.
    const QString overrun = QStringLiteral("en+") + QString(37, QLatin1Char('a'));
    a->setSpeechVoice(QStringLiteral("en"));
    // Each of these is refused with 2001, and the earlier voice stays.
    for (const QString& bad : {overrun, QStringLiteral("en+") + QString(33, QLatin1Char('a')), QStringLiteral("en+../../x"),
                               QStringLiteral("en+f3+m1"), QString(41, QLatin1Char('e'))}) {
        EXPECT_EQ(ErrorOf([&] { a->setSpeechVoice(bad); }), 2001) << bad.toStdString();
        EXPECT_EQ(a->SpeechVoice(), QStringLiteral("en"));
    }
    // A variant that is not installed is no voice either; one that is, or a number, is.
    EXPECT_EQ(ErrorOf([&] { a->setSpeechVoice(QStringLiteral("en+nosuchvariant")); }), 2001);
    EXPECT_EQ(ErrorOf([&] { a->setSpeechVoice(QStringLiteral("en+Mr serious")); }), 0);
    EXPECT_EQ(ErrorOf([&] { a->setSpeechVoice(QStringLiteral("en+3")); }), 0);

    // The same name from a saved form, which setSpeechVoice never saw: Speak refuses it.
    PropertyBag bag;
    // Written straight into the bag, the voice skips the setter's check; Speak then raises 2001
    // and emits no speech event.
    bag.WriteProperty(QStringLiteral("SpeechVoice"), overrun, QString());
    a->ReadProperties(bag);
    EXPECT_EQ(ErrorOf([&] { a->Speak(QStringLiteral("Hello")); }), 2001);
    EXPECT_EQ(speech.events, QStringList());
}

TEST_F(AssistantSpeech, ACharacterFilesVoiceThatWouldOverrunESpeakNGIsRefusedWith2001)
{
    QTemporaryDir dir;
    ASSERT_TRUE(a->OpenResource(CharacterWithVoice(dir, QStringLiteral("en+") + QString(37, QLatin1Char('a')))));
    Completions done;
    done.Attach(a);
    // The voice from the file is refused at Speak with 2001.
    EXPECT_EQ(ErrorOf([&] { a->Speak(QStringLiteral("Hello")); }), 2001);
    // The host's own voice wins over the file's: it speaks.
    a->setSpeechVoice(QStringLiteral("en"));
    const int n = a->Speak(QStringLiteral("Hello"));
    ASSERT_TRUE(platform::WaitUntil([&] { return done.Has(n); }, 20000));
    EXPECT_EQ(done.events, QStringList{QStringLiteral("Complete %1 done").arg(n)});
    a->CloseResource();
}

TEST_F(AssistantSpeech, TextsThatMakeESpeakNGReadFreedMemoryEndAndTheHostGoesOn)
{
    // U+0D0D with these voices had eSpeak NG read freed memory. Whatever the engine does
    // with it now happens in its helper: each utterance ends, as said or as failed.
    Completions done;
    done.Attach(a);
    QList<int> numbers;
    for (const char* voice : {"en", "de", "fr", "ar"}) {
        SCOPED_TRACE(voice);
        a->setSpeechVoice(QString::fromLatin1(voice));
        const int n = a->Speak(QStringLiteral("Hello ") + QChar(0x0D0D));
        ASSERT_TRUE(platform::WaitUntil([&] { return done.Has(n); }, 30000));
        numbers << n;
    }
    EXPECT_EQ(speech.Count("Begin"), 4);
    EXPECT_EQ(speech.Count("End"), 4);
    // Each of these utterances completes either as done or as failed with a reason naming the
    // speech helper.
    for (const QString& e : done.events)
        EXPECT_TRUE(e.contains(QLatin1String(" done")) || e.contains(QLatin1String(" failed: The speech helper"))) << e.toStdString();
    a->setSpeechVoice(QStringLiteral("en"));
    speech.events.clear();
    const int after = a->Speak(QStringLiteral("Still here."));
    ASSERT_TRUE(platform::WaitUntil([&] { return done.Has(after); }, 20000));
    EXPECT_EQ(done.events.last(), QStringLiteral("Complete %1 done").arg(after));
    // The next utterance after those runs normally, with both of its words reported.
    EXPECT_EQ(speech.events, (QStringList{"Begin", "Word 0 5", "Word 6 4", "End"}));
}

TEST_F(AssistantSpeech, ACrashedHelperRaisesSpeechErrorEndsTheUtteranceAndTheNextSpeakWorks)
{
    QObject::connect(a, &HelpAssistent::SpeechError, [this](int number, const QString& description) {
        speech.events << QStringLiteral("Error %1").arg(number);
        EXPECT_TRUE(description.contains(QLatin1String("ended unexpectedly"))) << description.toStdString();
    });
    Completions done;
    done.Attach(a);
    // The test-only switch in the helper crashes it on this text; the Speak queued after it must
    // still be said in full.
    const int crashed = a->Speak(QStringLiteral("Now CrashOnPurpose, please."));
    const int next = a->Speak(QStringLiteral("Hello again."));
    ASSERT_TRUE(platform::WaitUntil([&] { return done.Has(next); }, 30000));
    // The crash gives Begin, SpeechError 2003, then End for the first utterance, followed by a
    // normal second one.
    EXPECT_EQ(speech.events, (QStringList{"Begin", "Error 2003", "End", "Begin", "Word 0 5", "Word 6 5", "End"}));
    ASSERT_EQ(done.events.size(), 2);
    EXPECT_TRUE(done.events[0].startsWith(QStringLiteral("Complete %1 failed: The speech helper ended unexpectedly").arg(crashed)))
        << done.events[0].toStdString();
    EXPECT_EQ(done.events[1], QStringLiteral("Complete %1 done").arg(next));
}

TEST_F(AssistantSpeech, TheHostMayDeleteTheControlWhenSpeechFails)
{
    QPointer<HelpAssistent> control(a);
    // The control is deleted inside its own SpeechError handler.
    QObject::connect(a, &HelpAssistent::SpeechError, [this] {
        delete a;
        a = nullptr;
    });
    a->Speak(QStringLiteral("CrashOnPurpose"));
    ASSERT_TRUE(platform::WaitUntil([&] { return !control; }, 30000));
    // The process's speech goes on for the next control.
    HelpAssistent other(host.get());
    SpeechLog log2;
    log2.Attach(&other);
    other.Speak(QStringLiteral("Fine."));
    ASSERT_TRUE(platform::WaitUntil([&] { return log2.Count("End") == 1; }, 20000));
    EXPECT_EQ(log2.events.first(), QStringLiteral("Begin"));
}
