// SPDX-License-Identifier: MIT
// The resource commands over the process's one open resource file: opening with the
// version check, listing and starting animations, the file's descriptive entries, and
// the sound stop.
#include "assistant_support.h"
#include "window_support.h"

#include "controls/playback/bitmapsdefs.h"
#include "controls/window/frmassi.h"
#include "controls/window/frmstorage.h"
#include "platform/metrics.h"
#include "platform/picturebox.h"
#include "platform/screen.h"
#include "platform/timer.h"
#include "storage/storage.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using assistant_test::CloseSharedWindows;
using assistant_test::EventLog;
using hbctl::frmAssi;

namespace {

// A resource file: INFO texts by name, animations by name and course, on a four-frame
// strip of 32 x 24.
struct FileSpec {
    QString version = QStringLiteral("Velmora Hintbox 1.0");
    QString width = QStringLiteral("32");
    QString height = QStringLiteral("24");
    QList<QPair<QString, QString>> info;
    QList<QPair<QString, QString>> animations;
    bool animationsStorage = true;
    QImage legal;
};

void WriteFile(const QString& path, const FileSpec& spec)
{
    window_test::ResourceSpec file;
    file.version = spec.version;
    file.width = spec.width;
    file.height = spec.height;
    file.info = spec.info;
    file.legal = spec.legal;
    file.strip = window_test::Strip(4, 32, 24);
    file.wavsStorage = false;
    file.animationsStorage = spec.animationsStorage;
    for (const auto& [name, course] : spec.animations)
        file.animations.append({name, course, QString()});
    window_test::WriteResourceFile(path, file);
}

class AssistantResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::Screen::OverrideLogicalDpi(96);
        host = std::make_unique<platform::Form>();
        a = new HelpAssistent(host.get());
        a->setMoveAnimation(false);
        log.Attach(a);
    }
    void TearDown() override
    {
        a->CloseResource();
        CloseSharedWindows();
        hbctl::BitmapsDefs::Instance().Clear();
        host.reset();
        platform::Screen::OverrideLogicalDpi(0);
    }
    QString Make(const QString& name, const FileSpec& spec)
    {
        const QString path = dir.filePath(name);
        WriteFile(path, spec);
        return path;
    }

    QTemporaryDir dir;
    std::unique_ptr<platform::Form> host;
    HelpAssistent* a = nullptr;
    EventLog log;
};

QStringList List(const QVariant& v) { return v.toStringList(); }

} // namespace

// Four ways to call OpenResource and CloseResource in a row: a missing path, opening twice, a file
// of another version, and two controls sharing one file.
TEST_F(AssistantResources, OpeningChecksTheVersionAndHoldsOneFile)
{
    FileSpec good;
    good.animations = {{"Wave", "1;100,2;100"}, {"Bow", "3;50"}};
    const QString file = Make("good.anr", good);
    FileSpec other = good;
    other.version = QStringLiteral("Velmora Hintbox 2.0");
    const QString wrong = Make("wrong.anr", other);

    // A missing path gives false, and CloseResource with nothing open still returns true.
    EXPECT_FALSE(a->OpenResource(dir.filePath("missing.anr")));
    EXPECT_TRUE(a->CloseResource()); // nothing open
    EXPECT_TRUE(a->OpenResource(file));
    EXPECT_FALSE(a->OpenResource(file)); // a second open closes the first as well
    // With no file open, AnimationList holds one empty string, so this shows the second open left
    // nothing open.
    EXPECT_EQ(List(a->AnimationList()), QStringList{QString()});
    EXPECT_TRUE(a->OpenResource(file));
    EXPECT_TRUE(a->CloseResource());

    // A wrong version stays open and usable.
    EXPECT_FALSE(a->OpenResource(wrong));
    // Three entries are the leading empty string plus Wave and Bow, so the other-version file was
    // opened all the same.
    EXPECT_EQ(List(a->AnimationList()).size(), 3);
    EXPECT_TRUE(a->CloseResource());

    // Shared by every control of the process; a control's termination closes it.
    EXPECT_TRUE(a->OpenResource(file));
    {
        // The second control sees the file the first one opened; its destructor at the end of the
        // block closes the file for the first control too.
        HelpAssistent other_control(host.get());
        EXPECT_EQ(List(other_control.AnimationList()).size(), 3);
    }
    EXPECT_EQ(List(a->AnimationList()), QStringList{QString()});
}

// Element 0 of AnimationList is always an empty string, so a name's index matches its position
// counted from one; only a file with an empty animation storage gives an empty list.
TEST_F(AssistantResources, AnimationListStartsAtOne)
{
    FileSpec two;
    two.animations = {{"Wave", "1"}, {"Bow", "2"}};
    FileSpec none;
    FileSpec noStorage;
    noStorage.animationsStorage = false;
    struct Case {
        const char* name;
        FileSpec spec;
        QStringList want;
    };
    // The storage cases are: two animations give the empty string plus both names; a storage
    // holding nothing gives an empty list; no storage at all gives the single empty entry.
    const Case cases[] = {
        {"two animations", two, {QString(), "Wave", "Bow"}},
        {"an empty storage", none, {}},
        {"no storage", noStorage, {QString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(a->OpenResource(Make(QString::fromLatin1(c.name) + ".anr", c.spec)));
        QStringList got = List(a->AnimationList());
        // Only the two-animation case expects three entries; its names are compared after sorting
        // because the storage decides their order.
        if (c.want.size() == 3) {
            // The order is the storage's own; the names are there once each.
            ASSERT_EQ(got.size(), 3);
            EXPECT_EQ(got[0], QString());
            got.removeFirst();
            got.sort();
            EXPECT_EQ(got, (QStringList{"Bow", "Wave"}));
        } else {
            EXPECT_EQ(got, c.want);
        }
        EXPECT_TRUE(a->CloseResource());
    }
    // Each case closed its file, so the list falls back to the single empty entry.
    EXPECT_EQ(List(a->AnimationList()), QStringList{QString()}); // no file open
}

TEST_F(AssistantResources, DescriptiveEntries)
{
    FileSpec spec;
    // The values test the edge cases: outer blanks are trimmed but the double inner space is kept,
    // blanks only read as Null, 2.5 and 3.5 round half to even to 2 and 4, and 40000 is above
    // 32767, the largest short.
    spec.info = {{"CompanyName", "  Velmora  Works "}, {"FileDescription", "    "}, {"ProductName", "Pal"},
                 {"VersionMajor", "2.5"}, {"VersionMinor", "3.5"}, {"VersionRevision", "40000"}};
    spec.legal = window_test::Strip(1, 16, 8);
    ASSERT_TRUE(a->OpenResource(Make("info.anr", spec)));
    EXPECT_EQ(a->ResCompanyName(), QVariant(QStringLiteral("Velmora  Works")));
    EXPECT_TRUE(a->ResFileDescription().isNull()); // only blanks
    EXPECT_TRUE(a->ResLegalCopyright().isNull());  // missing
    EXPECT_EQ(a->ResProductName(), QVariant(QStringLiteral("Pal")));
    EXPECT_EQ(a->ResVersionMajor(), QVariant::fromValue<short>(2)); // halves to even
    EXPECT_EQ(a->ResVersionMinor(), QVariant::fromValue<short>(4));
    EXPECT_TRUE(a->ResVersionRevision().isNull()); // beyond 16 bits
    const QImage legal = a->ResLegalBitmap().value<QImage>();
    EXPECT_EQ(legal.size(), QSize(16, 8));
    // The same values can be read by name through Qt's property system.
    EXPECT_EQ(a->property("ResProductName").toString(), QStringLiteral("Pal"));

    a->CloseResource();
    EXPECT_TRUE(a->ResCompanyName().isNull());
    EXPECT_EQ(a->ResVersionMajor(), QVariant::fromValue<short>(0)); // closed: 0, not Null
    EXPECT_TRUE(a->ResLegalBitmap().isNull());
}

// An open resource file is not enough: ShowAnimation returns false until AssistOpen has made the
// assistant window.
TEST_F(AssistantResources, ShowAnimationNeedsAnOpenAssistant)
{
    FileSpec spec;
    spec.animations = {{"Wave", "1;10,2;10,3;0"}};
    ASSERT_TRUE(a->OpenResource(Make("anim.anr", spec)));
    EXPECT_FALSE(a->ShowAnimation(QStringLiteral("Wave")));
    ASSERT_TRUE(a->AssistOpen(host.get(), 0, 0));
    // The events from AssistOpen are dropped here, so that the unknown name can be shown to emit
    // nothing at all.
    log.events.clear();
    EXPECT_FALSE(a->ShowAnimation(QStringLiteral("Nope")));
    EXPECT_TRUE(log.events.isEmpty());
    EXPECT_TRUE(a->ShowAnimation(QStringLiteral("Wave")));
    EXPECT_EQ(log.events, QStringList{"AnimationBegin"});
    // The course ends on a frame with no time: reported once, by this tick.
    platform::WaitUntil([&] { return log.events.contains("AnimationEnd"); }, 3000);
    EXPECT_EQ(log.events, (QStringList{"AnimationBegin", "AnimationEnd"}));
    // Another control does not hear this control's start.
    HelpAssistent other(host.get());
    EventLog otherLog;
    otherLog.Attach(&other);
    // Starting again on the first control leaves the second control's log empty, so events go only
    // to the control that asked.
    EXPECT_TRUE(a->ShowAnimation(QStringLiteral("Wave")));
    EXPECT_TRUE(otherLog.events.isEmpty());
    // A running animation keeps going after the file is closed.
    EXPECT_TRUE(a->CloseResource());
    // frmAssi::Existing is the one shared window, and its Timer1 is still running after
    // CloseResource.
    EXPECT_TRUE(frmAssi::Existing()->Timer1()->Enabled());
}

TEST_F(AssistantResources, StopSoundReportsOnceAndOnlyWithAWindow)
{
    // With no assistant window, StopSound emits nothing.
    a->StopSound();
    EXPECT_TRUE(log.events.isEmpty());
    ASSERT_TRUE(a->AssistOpen(host.get(), 0, 0));
    platform::Timer* timer = frmAssi::Existing()->Timer1();
    // The timer's tag is set to the stop-sound marker, so StopSound has a sound to report
    // stopping; afterwards it must emit SoundStop once and clear the tag to an empty string.
    timer->setTag(QStringLiteral("$$STOPSOUND"));
    log.events.clear();
    a->StopSound();
    EXPECT_EQ(log.events, QStringList{"SoundStop"}); // the dummy driver is an output device
    EXPECT_EQ(timer->Tag(), QString());
}

// The file's width and height are only the declared frame size; the strip written is always 32 x
// 24, so only the declared size changes between cases.
TEST_F(AssistantResources, FrameSizesThatNoScreenShowsAreRefused)
{
    const struct {
        const char* width;
        const char* height;
        bool shown;
    } cases[] = {
        {"100000", "100000", false}, // far beyond any screen
        {"16385", "24", false},      // one side too long
        {"12000", "12000", false},   // each side possible, the surface too large
        {"1e308", "1e308", false},
        {"1280", "1024", true},      // large, but a screen shows it
    };
    ASSERT_TRUE(a->AssistOpen(host.get(), 0, 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " x " + c.height);
        FileSpec spec;
        spec.width = QString::fromLatin1(c.width);
        spec.height = QString::fromLatin1(c.height);
        spec.animations = {{"Wave", "1;10,2;10"}};
        ASSERT_TRUE(a->OpenResource(Make(QStringLiteral("%1x%2.anr").arg(c.width, c.height), spec)));
        log.events.clear();
        EXPECT_EQ(a->ShowAnimation(QStringLiteral("Wave")), c.shown);
        EXPECT_EQ(log.events.contains("AnimationBegin"), c.shown);
        if (!c.shown) {
            // After a refusal the animator is narrower than 16385 pixels, counted in twips, so the
            // window was not grown to the refused size.
            EXPECT_LT(frmAssi::Existing()->AnimatorWidth(), 16385 * platform::Screen::TwipsPerPixelX());
        }
        // The timer is stopped because a started animation keeps running after CloseResource, and
        // it would otherwise carry into the next case.
        frmAssi::Existing()->Timer1()->setEnabled(false);
        EXPECT_TRUE(a->CloseResource());
    }
}

// Checks the window size right after AssistOpen, before any animation has played.
TEST_F(AssistantResources, TheWindowHasTheFramesSizeRightAfterOpening)
{
    using platform::Metrics::CaptionHeight;
    using platform::Metrics::DialogFrameX;
    using platform::Metrics::DialogFrameY;
    const struct {
        const char* width;
        const char* height;
        // An empty picture means the file gives no usable size; Picture1 is then 0 x 0.
        QSize picture; // pixels; empty: no size from the file
    } cases[] = {
        {"32", "24", QSize(32, 24)},
        {"0", "24", QSize()},
        {"abc", "24", QSize()},
        {"20000", "20000", QSize()}, // no screen shows that: the window stays small
    };
    for (const auto& c : cases) {
        // Each size is tried docked, where the window adds a dialog frame and caption, and
        // floating, where it adds nothing.
        for (const bool floating : {false, true}) {
            SCOPED_TRACE(std::string(c.width) + " x " + c.height + (floating ? " floating" : ""));
            FileSpec spec;
            spec.width = QString::fromLatin1(c.width);
            spec.height = QString::fromLatin1(c.height);
            a->setFloating(floating);
            ASSERT_TRUE(a->OpenResource(Make(QStringLiteral("%1x%2%3.anr").arg(c.width, c.height, floating ? "f" : ""), spec)));
            ASSERT_TRUE(a->AssistOpen(host.get(), 0, 0));
            frmAssi* w = frmAssi::Existing();
            ASSERT_NE(w, nullptr);
            // Before any animation has played.
            EXPECT_TRUE(w->AnimatorBitmap().IsEmpty());
            EXPECT_EQ(w->Picture1()->size(), c.picture.isEmpty() ? QSize(0, 0) : c.picture);
            // For example a docked 32 x 24 picture gives a window of 32 + 2*DialogFrameX by 24 +
            // 2*DialogFrameY + CaptionHeight.
            const QSize frame = floating ? QSize(0, 0) : QSize(2 * DialogFrameX, 2 * DialogFrameY + CaptionHeight);
            if (!c.picture.isEmpty()) {
                EXPECT_EQ(w->size(), c.picture + frame);
            } else if (!floating) {
                EXPECT_EQ(w->size(), frame);
            }
            // The window, the shared windows and the file are all closed on each pass, so the next
            // floating setting starts a fresh window.
            a->AssistClose();
            CloseSharedWindows();
            a->CloseResource();
        }
    }
}
