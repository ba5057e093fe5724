// SPDX-License-Identifier: MIT
#include "window_support.h"

#include "controls/window/animationloader.h"
#include "controls/playback/bitmapsdefs.h"
#include "controls/window/frmassi.h"
#include "controls/window/frmstorage.h"
#include "platform/error.h"
#include "storage/storage.h"
#include "platform/timer.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace hbctl;
using window_test::MemorySource;

namespace {

// One entry of the shared definitions list reduced to what the tests check: the frame number or
// the sound's data, its show time in milliseconds, and whether it is a sound item. The defaulted
// comparison lets EXPECT_EQ compare whole lists at once.
struct Item {
    QString nr;
    int time;
    bool wave;
    bool operator==(const Item&) const = default;
};
// gtest prints Items with this on failure; the text is cut to 20 characters because a sound item
// holds a whole wave.
void PrintTo(const Item& i, std::ostream* os) { *os << "{" << i.nr.left(20).toStdString() << ", " << i.time << ", " << i.wave << "}"; }

class Loader : public ::testing::Test {
protected:
    // Every test starts with the window loaded and the process-wide definitions list empty, so
    // counts and item positions come only from the test's own loads.
    void SetUp() override
    {
        w = frmAssi::Instance();
        w->Load();
        BitmapsDefs::Instance().Clear();
    }
    // The window is unloaded only if it still exists, since a test may already have unloaded it.
    // The deferred deletes are then delivered so objects freed with deleteLater are gone before
    // the next test runs.
    void TearDown() override
    {
        BitmapsDefs::Instance().Clear();
        if (frmAssi* f = frmAssi::Existing())
            f->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The list is indexed from 1 up to Count inclusive; Item(0) throws, as KeysPositionsAndRemoval
    // shows.
    static std::vector<Item> Items()
    {
        std::vector<Item> out;
        BitmapsDefs& list = BitmapsDefs::Instance();
        for (int i = 1; i <= list.Count(); ++i)
            out.push_back({list.Item(i).NrOrWave, list.Item(i).ShowTime, list.Item(i).IsWave});
        return out;
    }

    frmAssi* w = nullptr;
};


} // namespace

// Items with no time of their own take the animation's default of 80. The blanks around "Bye" are
// trimmed before the sound is read. A bare "*" becomes a sound item with empty data, and "4;0"
// keeps its 0.
TEST_F(Loader, LoadsStripSizeAndCourseAndStartsThePlayer)
{
    MemorySource src = MemorySource::Standard();
    src.Animation("Wave", "1;200,2,3,*  Bye  ,*,4;0", "80");
    // The end markers already in the tag are matched whatever their case, and they must be removed
    // before AnimationBegin fires, while the timer is still off.
    w->Timer1()->setTag("x$$animationEnd$$ANIMATIONEND$$BEGINSOUND");
    QString tagAtBegin;
    QObject::connect(w, &frmAssi::AnimationBegin, [&] {
        tagAtBegin = w->Timer1()->Tag();
        EXPECT_FALSE(w->Timer1()->Enabled());
    });
    ASSERT_TRUE(LoadAnimation("wave", src));
    EXPECT_EQ(tagAtBegin, QStringLiteral("x$$BEGINSOUND")); // stale ends gone first
    // The animator's size is in twips, at 15 per pixel.
    EXPECT_EQ(w->AnimatorWidth(), 32 * 15);
    EXPECT_EQ(w->AnimatorHeight(), 24 * 15);
    EXPECT_EQ(w->AnimatorLast(), 1);
    EXPECT_EQ(w->AnimatorBitmap().WidthPx(), 128);
    EXPECT_TRUE(w->Timer1()->Enabled());
    // An interval of 1 makes the first item play on the next tick.
    EXPECT_EQ(w->Timer1()->Interval(), 1);

    // A sound item holds the sound's bytes read as Latin-1, so the expected text is built from the
    // same wave.
    const QString bye = QString::fromLatin1(window_test::SquareWave(441, 8000));
    const std::vector<Item> expected = {{"1", 200, false}, {"2", 80, false}, {"3", 80, false},
                                        {bye, 0, true},    {"", 0, true},    {"4", 0, false}};
    EXPECT_EQ(Items(), expected);
}

// Worked cases: "2.5" becomes 2 and "3.5" becomes 4, so halves round to the even number. -7 is
// raised to 0, while 99999 and 1e9 are lowered to 65535. A third field such as "9" or "ignored" is
// dropped, and trailing text after a number, as in " 250 ms", is skipped.
TEST_F(Loader, ItemsCommasTimesAndTheDefaultTime)
{
    struct Case {
        const char* course;
        const char* defaultTime; // nullptr: no DefaultTime stream
        std::vector<Item> items;
    };
    const Case cases[] = {
        {"7;500", nullptr, {{"7", 500, false}}},
        {"1,", nullptr, {{"1", 100, false}, {"", 100, false}}},                   // trailing comma: frame 0
        {" *Bye", nullptr, {{" *Bye", 100, false}}},                              // blank before the star
        {"1;;9,2", "0", {{"1", 0, false}, {"2", 0, false}}},                      // empty time: default
        {"1;2.5,2;3.5,3;-7,4;99999,5;1e9", nullptr,
         {{"1", 2, false}, {"2", 4, false}, {"3", 0, false}, {"4", 65535, false}, {"5", 65535, false}}},
        {"1; 250 ms;ignored", nullptr, {{"1", 250, false}}},
        {",,", nullptr, {{"", 100, false}, {"", 100, false}, {"", 100, false}}},
        {"*Missing", nullptr, {{"", 0, true}}},                                   // unreadable: stop-sound
    };
    for (const Case& c : cases) {
        MemorySource src = MemorySource::Standard();
        // A null default time stands for a missing DefaultTime stream, which makes 100 the
        // default.
        src.Animation("A", c.course, c.defaultTime ? QString::fromLatin1(c.defaultTime) : QString());
        ASSERT_TRUE(LoadAnimation("A", src)) << c.course;
        EXPECT_EQ(Items(), c.items) << c.course;
    }
}

TEST_F(Loader, FailuresChangeNothing)
{
    MemorySource good = MemorySource::Standard();
    good.Animation("Good", "1;100,2;100");
    ASSERT_TRUE(LoadAnimation("Good", good));
    // The interval and the last frame are changed after the good load so that any change a failed
    // load makes can be seen.
    w->Timer1()->setInterval(100);
    w->setAnimatorLast(2);

    struct Case {
        const char* why;
        std::function<void(MemorySource&)> spoil;
        // Every case loads "Bad" except the unknown-name case, which asks for "Nope".
        QString name = QStringLiteral("Bad");
    };
    const Case cases[] = {
        {"unknown name", [](MemorySource&) {}, QStringLiteral("Nope")},
        {"empty bitmap name", [](MemorySource& s) { s.Animation("Bad", "1", {}, ""); }},
        {"unreadable strip", [](MemorySource& s) { s.Animation("Bad", "1", {}, "NoSuchStrip"); }},
        {"empty course", [](MemorySource& s) { s.Animation("Bad", ""); }},
        {"zero width", [](MemorySource& s) { s.Animation("Bad", "1"); s.Text("INFO\\Width", "0"); }},
        {"negative height", [](MemorySource& s) { s.Animation("Bad", "1"); s.Text("INFO\\Height", "-24"); }},
        {"no height", [](MemorySource& s) { s.Animation("Bad", "1"); s.texts.remove("INFO\\HEIGHT"); }},
        {"a side no screen shows", [](MemorySource& s) { s.Animation("Bad", "1"); s.Text("INFO\\Width", "100000"); }},
        {"a surface beyond memory",
         [](MemorySource& s) {
             // 12000 × 12000 pixels is within the side limit, but the surface as a whole is too
             // large to allocate.
             s.Animation("Bad", "1");
             s.Text("INFO\\Width", "12000");
             s.Text("INFO\\Height", "12000");
         }},
    };
    for (const Case& c : cases) {
        MemorySource src = MemorySource::Standard();
        c.spoil(src);
        // A new spy for each case, so the count below belongs to that case alone.
        QSignalSpy begin(w, &frmAssi::AnimationBegin);
        EXPECT_FALSE(LoadAnimation(c.name, src)) << c.why;
        EXPECT_EQ(begin.count(), 0) << c.why;
        EXPECT_EQ(BitmapsDefs::Instance().Count(), 2) << c.why;
        EXPECT_EQ(w->AnimatorLast(), 2) << c.why;
        EXPECT_EQ(w->Timer1()->Interval(), 100) << c.why;
        // A failed load must not even pause the player of the animation that was already running.
        EXPECT_TRUE(w->Timer1()->IsRunning()) << c.why;
    }
}

TEST_F(Loader, WithoutALoadedWindowNothingLoads)
{
    MemorySource src = MemorySource::Standard();
    src.Animation("A", "1");
    // Once the window is unloaded, a load fails even though the source has the animation.
    w->Unload();
    EXPECT_FALSE(LoadAnimation("A", src));
}

TEST_F(Loader, ALongCourseLoadsInLinearTimeAndASoundIsReadOnce)
{
    MemorySource src = MemorySource::Standard();
    QStringList items;
    for (int i = 0; i < 50000; ++i)
        items << (i % 1000 == 0 ? QStringLiteral("*Bye") : QString::number(i % 4 + 1));
    src.Animation("Long", items.join(','));
    // The counter is reset after Standard() and Animation() have filled the source, so only the
    // loader's reads are counted.
    src.reads = 0;
    ASSERT_TRUE(LoadAnimation("Long", src));
    EXPECT_EQ(BitmapsDefs::Instance().Count(), 50000);
    // i = 49000 is item 49001 in the 1-based list, and 49000 % 1000 == 0, so that item is "*Bye".
    EXPECT_TRUE(BitmapsDefs::Instance().Item(49001).IsWave);
    // bitmap, strip, course, default time, height, width; Bye once; the two mouth positions.
    // The double-size strip is read on high-density screens only: this one has a ratio of 1.
    ASSERT_EQ(frmAssi::Existing()->devicePixelRatioF(), 1.0);
    // The 50 "*Bye" items add one read, not 50.
    EXPECT_EQ(src.reads, 6 + 1 + 2);
}

// Keys are found whatever their case, so "two" finds "Two" and adding "TWO" throws as a duplicate.
// Removing an item moves the later ones down, so "3" becomes item 2.
TEST(BitmapsDefs, KeysPositionsAndRemoval)
{
    BitmapsDefs list;
    list.Add("1", 100, false);
    list.Add("2", 200, false, "Two");
    list.Add("3", 300, false);
    EXPECT_EQ(list.Item("two").ShowTime, 200);
    EXPECT_THROW(list.Add("x", 0, false, "TWO"), platform::Error);
    list.Remove("Two");
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Item(2).NrOrWave, QStringLiteral("3"));
    EXPECT_THROW(list.Item(3), platform::Error);
    EXPECT_THROW(list.Item(0), platform::Error);
    EXPECT_THROW(list.Item("Two"), platform::Error);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

// In the "Greet" course, items 2 and 3 take the default time of 90. "20" is the strip's last
// frame, because the strip has 20 frames.
TEST_F(Loader, ReadsTheProcesssOpenResourceFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("char.anr");
    const QByteArray hello = window_test::SquareWave(2205, 9000);
    window_test::WriteResourceFile(path, window_test::Strip(20, 32, 24), 32, 24, {{"Hello", hello}, {"Bye", "RIFF?"}},
                                   {{"Greet", "1;120,2,3,*Hello,20;0", "90"}, {"Idle", "1;500", ""}});

    // No storage form: nothing is open, nothing loads (and asking does not create it).
    EXPECT_FALSE(LoadAnimation("Greet"));
    EXPECT_EQ(frmStorage::Existing(), nullptr);

    // Instance() creates the storage form, which LoadAnimation alone did not do.
    storage::Storage& s = frmStorage::Instance()->Storage1();
    EXPECT_EQ(s.FlagReadWrite(), 0); // read only
    EXPECT_EQ(s.FlagShare(), 1);     // exclusive
    EXPECT_EQ(s.SaveMode(), 1);      // transacted
    s.Open(path);
    ASSERT_TRUE(LoadAnimation("greet")); // names are found whatever their case
    const std::vector<Item> expected = {{"1", 120, false}, {"2", 90, false}, {"3", 90, false},
                                        {QString::fromLatin1(hello), 0, true}, {"20", 0, false}};
    EXPECT_EQ(Items(), expected);
    EXPECT_EQ(w->AnimatorBitmap().WidthPx(), 20 * 32);
    // With the file open, a name the file lacks still fails.
    EXPECT_FALSE(LoadAnimation("Missing"));

    frmStorage::Existing()->Unload(); // closes the file for the whole process
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // "Idle" is in the file, but the file is closed now.
    EXPECT_FALSE(LoadAnimation("Idle"));
}
