// SPDX-License-Identifier: MIT
// Several characters at once: controls that share the process's window, and controls with
// OwnWindow that each show a character of their own (window, file, bubble, queue, speech),
// and requests of one control that wait for requests of another.
#include "assistant_support.h"
#include "window_support.h"

#include "controls/bubble/frmbubble.h"
#include "controls/window/frmassi.h"
#include "controls/window/frmstorage.h"
#include "platform/error.h"
#include "platform/geometry.h"
#include "platform/picturebox.h"
#include "platform/timer.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace VelmoraHintbox;
using assistant_test::CloseSharedWindows;
using hbctl::frmAssi;

namespace {

// Long enough for anything these tests wait for; only a fault reaches it.
constexpr int kPatienceMs = 20000;

const QList<window_test::ResourceAnimation> kAnimations = {
    {"Wave", "1;30,2;30,3;0", {}},   // ends by itself
    {"Loop", "1;40,2;40", {}},       // repeats
    {"GestureRight", "2;30,1;0", {}},
    {"GestureLeft", "3;30,1;0", {}},
    {"MoveRight", "3;40,4;40", {}},
};

// What one control reported, in order; completions by number with their status.
struct Record {
    QStringList events;
    std::map<int, RequestStatus> completed;
    std::map<int, QString> reasons;
    QList<int> order; // completed request numbers, in the order they completed
    QList<int> started;

    void Attach(HelpAssistent* a)
    {
        auto add = [this](const char* name) { return [this, name] { events << QString::fromLatin1(name); }; };
        QObject::connect(a, &HelpAssistent::AnimationBegin, add("AnimationBegin"));
        QObject::connect(a, &HelpAssistent::AnimationEnd, add("AnimationEnd"));
        QObject::connect(a, &HelpAssistent::AssistIsVisible, add("AssistIsVisible"));
        QObject::connect(a, &HelpAssistent::AssistIsHide, add("AssistIsHide"));
        QObject::connect(a, &HelpAssistent::AssistIsMove, add("AssistIsMove"));
        QObject::connect(a, &HelpAssistent::SpeechBegin, add("SpeechBegin"));
        QObject::connect(a, &HelpAssistent::SpeechEnd, add("SpeechEnd"));
        QObject::connect(a, &HelpAssistent::BubbleIsVisible, [this](const QString&) { events << "BubbleIsVisible"; });
        QObject::connect(a, &HelpAssistent::RequestStart, [this](int n) { started << n; });
        QObject::connect(a, &HelpAssistent::RequestComplete, [this](int n, RequestStatus s, const QString& why) {
            completed[n] = s;
            reasons[n] = why;
            order << n;
        });
    }
    bool Done(int n) const { return completed.count(n) > 0; }
};

class Characters : public ::testing::Test {
public:
    void SetUp() override
    {
        platform::Screen::OverrideLogicalDpi(96);
        host = std::make_unique<platform::Form>();
        host->setObjectName(QStringLiteral("HostForm"));
        host->Move(0, 0, 6000, 4500);
        host->Show();
    }
    void TearDown() override
    {
        for (auto& c : controls)
            delete c.data();
        CloseSharedWindows();
        host.reset();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::Screen::OverrideLogicalDpi(0);
    }

    // A control on the host form, transitions off, its events in `records`.
    HelpAssistent* Add(bool ownWindow)
    {
        auto* a = new HelpAssistent(host.get());
        a->setMoveAnimation(false);
        a->setBubbleAnimation(false);
        a->setOwnWindow(ownWindow);
        records[a].Attach(a);
        controls << a;
        return a;
    }
    // A character file of its own frame size, so that two characters can be told apart.
    QString File(const QString& name, int w, int h)
    {
        const QString path = dir.filePath(name);
        window_test::WriteResourceFile(path, window_test::Strip(4, w, h), w, h, {}, kAnimations);
        return path;
    }
    bool Complete(HelpAssistent* a, int n)
    {
        return platform::WaitUntil([&] { return records[a].Done(n); }, kPatienceMs);
    }
    static frmAssi* WindowOf(HelpAssistent* a)
    {
        // The window is the one whose position the control reports; found among the loaded
        // assistant windows (a character of its own is never frmAssi::Existing()).
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<frmAssi*>(w); f && f->IsLoaded() && f->Left() == static_cast<int>(a->AssistLeft()) &&
                                                     f->Top() == static_cast<int>(a->AssistTop()))
                return f;
        return nullptr;
    }
    static int LoadedAssistantWindows()
    {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<frmAssi*>(w); f && f->IsLoaded())
                ++n;
        return n;
    }

    QTemporaryDir dir;
    std::unique_ptr<platform::Form> host;
    QList<QPointer<HelpAssistent>> controls;
    std::map<HelpAssistent*, Record> records;
};

// ---- controls that share the process's window -----------------------------------------------

TEST_F(Characters, EveryControlsQueueFinishesItsRequestsOnTheSharedWindow)
{
    HelpAssistent* opener = Add(false);
    HelpAssistent* other = Add(false);
    ASSERT_TRUE(opener->OpenResource(File("shared.anr", 32, 24)));
    ASSERT_TRUE(opener->AssistOpen(host.get(), 1500, 1500));
    // The control that did not open the window: a non-repeating animation, a gesture, and
    // what is queued after them all end.
    const int play = other->Play(QStringLiteral("Wave"));
    const QPoint centre = frmAssi::Existing()->Picture1()->mapToGlobal(frmAssi::Existing()->Picture1()->rect().center());
    const int gesture = other->GestureAt(platform::Screen::ToTwipsX(centre.x() + 200), platform::Screen::ToTwipsY(centre.y()));
    const int after = other->Wait(0);
    ASSERT_TRUE(Complete(other, after));
    for (int n : {play, gesture, after})
        EXPECT_EQ(records[other].completed[n], rsDone) << n << " " << records[other].reasons[n].toStdString();
    // The opener's own queue still works the same way.
    const int own = opener->Play(QStringLiteral("Wave"));
    ASSERT_TRUE(Complete(opener, own));
    EXPECT_EQ(records[opener].completed[own], rsDone);
    EXPECT_EQ(LoadedAssistantWindows(), 1);
}

// ---- characters of their own ---------------------------------------------------------------

TEST_F(Characters, TwoOwnCharactersPlayMoveAndThinkAtOnceEachInItsOwnWindow)
{
    HelpAssistent* a = Add(true);
    HelpAssistent* b = Add(true);
    a->setObjectName(QStringLiteral("A"));
    b->setObjectName(QStringLiteral("B"));
    ASSERT_TRUE(a->OpenResource(File("a.anr", 32, 24)));
    ASSERT_TRUE(b->OpenResource(File("b.anr", 48, 40)));
    ASSERT_TRUE(a->AssistOpen(host.get(), 1500, 1500));
    ASSERT_TRUE(b->AssistOpen(host.get(), 6000, 1500));
    EXPECT_EQ(frmAssi::Existing(), nullptr); // the shared window is nobody's here
    EXPECT_EQ(LoadedAssistantWindows(), 2);
    EXPECT_EQ(records[a].events, QStringList{"AssistIsVisible"});
    EXPECT_EQ(records[b].events, QStringList{"AssistIsVisible"});

    // Both at once: each queue plays, walks and shows a message of its own.
    QList<int> na, nb;
    for (auto [c, list, x] : {std::tuple{a, &na, 3000}, std::tuple{b, &nb, 7500}}) {
        *list << c->Play(QStringLiteral("Wave")) << c->MoveTo(x, 3000, 2000) << c->Think(QStringLiteral("Hello"))
              << c->Play(QStringLiteral("Loop"));
    }
    ASSERT_TRUE(Complete(a, na.last()));
    ASSERT_TRUE(Complete(b, nb.last()));
    for (auto [c, list] : {std::pair{a, na}, std::pair{b, nb}})
        for (int n : list)
            EXPECT_EQ(records[c].completed[n], rsDone) << n << " " << records[c].reasons[n].toStdString();

    frmAssi* wa = WindowOf(a);
    frmAssi* wb = WindowOf(b);
    ASSERT_NE(wa, nullptr);
    ASSERT_NE(wb, nullptr);
    ASSERT_NE(wa, wb);
    // Tools that find windows by name tell them from the shared one, and apart.
    EXPECT_EQ(wa->objectName(), QStringLiteral("frmAssi_A"));
    EXPECT_EQ(wb->objectName(), QStringLiteral("frmAssi_B"));
    // Each window shows its own file's frames, where its own control moved it.
    EXPECT_EQ(wa->AnimatorWidth(), 32 * 15);
    EXPECT_EQ(wb->AnimatorWidth(), 48 * 15);
    EXPECT_EQ(a->AssistLeft(), 3000.0f);
    EXPECT_EQ(b->AssistLeft(), 7500.0f);
    EXPECT_TRUE(wa->Timer1()->IsRunning());
    EXPECT_TRUE(wb->Timer1()->IsRunning());
    // Each message bubble stands at its own character and is its own form.
    QWidget* ba = wa->ThisBubbleForm();
    QWidget* bb = wb->ThisBubbleForm();
    ASSERT_NE(ba, nullptr);
    ASSERT_NE(bb, nullptr);
    EXPECT_NE(ba, bb);
    EXPECT_EQ(platform::OwnerOf(ba), wa);
    EXPECT_EQ(platform::OwnerOf(bb), wb);
    EXPECT_TRUE(ba->isVisible());
    EXPECT_TRUE(bb->isVisible());
    EXPECT_EQ(hbctl::frmBubble::Existing(), nullptr);
    // Events only to their own control: one window each, one walk each, one bubble each.
    for (HelpAssistent* c : {a, b}) {
        const QStringList& e = records[c].events;
        EXPECT_EQ(e.count("AssistIsVisible"), 1);
        EXPECT_EQ(e.count("AssistIsMove"), 1);
        EXPECT_EQ(e.count("BubbleIsVisible"), 1);
        EXPECT_EQ(e.count("AnimationEnd"), 1) << e.join(' ').toStdString(); // Wave's; Loop repeats
    }
}

TEST_F(Characters, DeletingOneCharacterTakesItsWindowDownAndLeavesTheOtherRunning)
{
    HelpAssistent* a = Add(true);
    HelpAssistent* b = Add(true);
    const QString file = File("same.anr", 32, 24);
    // Two characters may show the same file: readers share it.
    ASSERT_TRUE(a->OpenResource(file));
    ASSERT_TRUE(b->OpenResource(file)) << b->ResourceError().toStdString();
    ASSERT_TRUE(a->AssistOpen(host.get(), 1500, 1500));
    ASSERT_TRUE(b->AssistOpen(host.get(), 9000, 1500));
    const int loop = b->Play(QStringLiteral("Loop"));
    a->Play(QStringLiteral("Loop"));
    a->Think(QStringLiteral("Going"));
    ASSERT_TRUE(Complete(b, loop));
    QPointer<frmAssi> wa = WindowOf(a);
    QPointer<frmAssi> wb = WindowOf(b);
    ASSERT_TRUE(wa && wb);

    delete a;
    EXPECT_TRUE(!wa || !wa->IsLoaded());
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(wa.isNull());
    ASSERT_TRUE(wb && wb->IsLoaded());
    EXPECT_TRUE(wb->isVisible());
    EXPECT_TRUE(b->AssistVisible());
    // Its file is still open and its queue goes on.
    EXPECT_GT(b->AnimationList().toStringList().size(), 1);
    const int wave = b->Play(QStringLiteral("Wave"));
    ASSERT_TRUE(Complete(b, wave));
    EXPECT_EQ(records[b].completed[wave], rsDone);
}

TEST_F(Characters, DeletingAnOwnCharacterLeavesTheSharedOneAndItsFileAlone)
{
    HelpAssistent* shared = Add(false);
    HelpAssistent* own = Add(true);
    ASSERT_TRUE(shared->OpenResource(File("s.anr", 32, 24)));
    ASSERT_TRUE(own->OpenResource(File("o.anr", 48, 40)));
    ASSERT_TRUE(shared->AssistOpen(host.get(), 1500, 1500));
    ASSERT_TRUE(own->AssistOpen(host.get(), 9000, 1500));
    EXPECT_EQ(LoadedAssistantWindows(), 2);

    delete own;
    ASSERT_TRUE(frmAssi::IsInstanceLoaded());
    ASSERT_NE(hbctl::frmStorage::Existing(), nullptr);
    EXPECT_TRUE(hbctl::frmStorage::Existing()->IsLoaded());
    const int n = shared->Play(QStringLiteral("Wave"));
    ASSERT_TRUE(Complete(shared, n));
    EXPECT_EQ(records[shared].completed[n], rsDone);
    EXPECT_EQ(frmAssi::Existing()->AnimatorWidth(), 32 * 15);
}

TEST_F(Characters, OwnCharactersSpeakInTurnsWithTheirOwnEvents)
{
    HelpAssistent* a = Add(true);
    HelpAssistent* b = Add(true);
    ASSERT_TRUE(a->OpenResource(File("a.anr", 32, 24)));
    ASSERT_TRUE(b->OpenResource(File("b.anr", 48, 40)));
    ASSERT_TRUE(a->AssistOpen(host.get(), 1500, 1500));
    ASSERT_TRUE(b->AssistOpen(host.get(), 9000, 1500));
    int sa = 0;
    try {
        sa = a->Speak(QStringLiteral("One."));
    } catch (const Error& e) {
        if (e.number() == 2002)
            GTEST_SKIP() << "speech unavailable: " << e.text().toStdString();
        throw;
    }
    const int sb = b->Speak(QStringLiteral("Two."));
    ASSERT_TRUE(Complete(a, sa));
    ASSERT_TRUE(Complete(b, sb));
    EXPECT_EQ(records[a].completed[sa], rsDone);
    EXPECT_EQ(records[b].completed[sb], rsDone);
    for (HelpAssistent* c : {a, b}) {
        EXPECT_EQ(records[c].events.count("SpeechBegin"), 1);
        EXPECT_EQ(records[c].events.count("SpeechEnd"), 1);
    }
}

TEST_F(Characters, AnOwnCharacterDeletedFromItsEventHandlersTakesItsWindowsAlong)
{
    const QString file = File("h.anr", 32, 24);
    // Each event of the character's life, with the host deleting the control in its handler.
    struct Case {
        const char* event;
        std::function<void(HelpAssistent*, std::function<void()>)> hook;
    };
    const Case cases[] = {
        {"AssistIsVisible", [](HelpAssistent* a, auto f) { QObject::connect(a, &HelpAssistent::AssistIsVisible, f); }},
        {"AnimationBegin", [](HelpAssistent* a, auto f) { QObject::connect(a, &HelpAssistent::AnimationBegin, f); }},
        {"AnimationEnd", [](HelpAssistent* a, auto f) { QObject::connect(a, &HelpAssistent::AnimationEnd, f); }},
        {"BubbleIsVisible", [](HelpAssistent* a, auto f) { QObject::connect(a, &HelpAssistent::BubbleIsVisible, f); }},
        {"RequestStart", [](HelpAssistent* a, auto f) { QObject::connect(a, &HelpAssistent::RequestStart, f); }},
    };
    HelpAssistent* other = Add(true);
    ASSERT_TRUE(other->OpenResource(file));
    ASSERT_TRUE(other->AssistOpen(host.get(), 9000, 1500));
    for (const Case& c : cases) {
        HelpAssistent* a = Add(true);
        QPointer<HelpAssistent> alive(a);
        c.hook(a, [alive] { delete alive.data(); });
        ASSERT_TRUE(a->OpenResource(file)) << c.event;
        if (a->AssistOpen(host.get(), 1500, 1500) && alive) {
            a->Play(QStringLiteral("Wave"));
            a->Think(QStringLiteral("Bye"));
        }
        ASSERT_TRUE(platform::WaitUntil([&] { return !alive; }, kPatienceMs)) << c.event;
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(LoadedAssistantWindows(), 1) << c.event; // the other's
        EXPECT_TRUE(other->AssistVisible()) << c.event;
    }
}

// ---- OwnWindow, the setting ----------------------------------------------------------------

TEST_F(Characters, OwnWindowIsSavedReportedAndReadBack)
{
    HelpAssistent* a = Add(false);
    QStringList changed;
    QObject::connect(a, &HelpAssistent::PropertyChanged, [&](const QString& n) { changed << n; });
    PropertyBag bag;
    a->WriteProperties(bag);
    EXPECT_FALSE(bag.Contains(QStringLiteral("OwnWindow"))); // the default is left out
    a->setOwnWindow(true);
    EXPECT_EQ(changed, QStringList{"OwnWindow"});
    PropertyBag saved;
    a->WriteProperties(saved);
    EXPECT_EQ(saved.ReadProperty(QStringLiteral("OwnWindow")), QVariant(true));

    HelpAssistent* b = Add(false);
    b->ReadProperties(saved);
    EXPECT_TRUE(b->OwnWindow());
    // Read back, it shows a character of its own.
    ASSERT_TRUE(b->OpenResource(File("r.anr", 32, 24)));
    ASSERT_TRUE(b->AssistOpen(host.get(), 1500, 1500));
    EXPECT_EQ(frmAssi::Existing(), nullptr);
    EXPECT_EQ(LoadedAssistantWindows(), 1);
}

TEST_F(Characters, ChangingOwnWindowWhileTheWindowIsOpenTakesEffectAtTheNextOpen)
{
    HelpAssistent* a = Add(false);
    ASSERT_TRUE(a->OpenResource(File("c.anr", 32, 24)));
    ASSERT_TRUE(a->AssistOpen(host.get(), 1500, 1500));
    a->setOwnWindow(true);
    // The character on the screen stays where it is.
    EXPECT_TRUE(frmAssi::IsInstanceLoaded());
    EXPECT_TRUE(a->AssistVisible());
    ASSERT_TRUE(a->AssistClose());
    ASSERT_FALSE(frmAssi::IsInstanceLoaded());

    // Opened again: a window of its own, with the file the control had open.
    ASSERT_TRUE(a->AssistOpen(host.get(), 1500, 1500));
    EXPECT_FALSE(frmAssi::IsInstanceLoaded());
    EXPECT_TRUE(a->AssistVisible());
    const int n = a->Play(QStringLiteral("Wave"));
    ASSERT_TRUE(Complete(a, n));
    EXPECT_EQ(records[a].completed[n], rsDone) << records[a].reasons[n].toStdString();

    // And back: closed, the control addresses the shared character at once.
    ASSERT_TRUE(a->AssistClose());
    a->setOwnWindow(false);
    ASSERT_TRUE(a->AssistOpen(host.get(), 1500, 1500));
    EXPECT_TRUE(frmAssi::IsInstanceLoaded());
}

// ---- WaitFor -------------------------------------------------------------------------------

TEST_F(Characters, WaitForHoldsAQueueUntilTheOtherControlsRequestHasCompleted)
{
    HelpAssistent* a = Add(true);
    HelpAssistent* b = Add(true);
    ASSERT_TRUE(a->OpenResource(File("a.anr", 32, 24)));
    ASSERT_TRUE(b->OpenResource(File("b.anr", 48, 40)));
    ASSERT_TRUE(a->AssistOpen(host.get(), 1500, 1500));
    ASSERT_TRUE(b->AssistOpen(host.get(), 9000, 1500));
    QList<QString> turns;
    QObject::connect(a, &HelpAssistent::RequestComplete, [&](int n) { turns << QStringLiteral("a%1").arg(n); });
    QObject::connect(b, &HelpAssistent::RequestComplete, [&](int n) { turns << QStringLiteral("b%1").arg(n); });

    // A conversation: a waits, b speaks (plays) first, a answers, b waits for the answer.
    const int a1 = a->Wait(0.15);
    const int b1 = b->WaitFor(a, a1);
    const int b2 = b->Play(QStringLiteral("Wave"));
    const int a2 = a->WaitFor(b, b2);
    const int a3 = a->Play(QStringLiteral("Wave"));
    const int b3 = b->WaitFor(a, a3);
    ASSERT_TRUE(Complete(b, b3));
    EXPECT_EQ(turns, (QList<QString>{QStringLiteral("a%1").arg(a1), QStringLiteral("b%1").arg(b1),
                                      QStringLiteral("b%1").arg(b2), QStringLiteral("a%1").arg(a2),
                                      QStringLiteral("a%1").arg(a3), QStringLiteral("b%1").arg(b3)}));
    for (auto [c, n] : {std::pair{a, a2}, std::pair{b, b1}, std::pair{b, b3}})
        EXPECT_EQ(records[c].completed[n], rsDone);
}

TEST_F(Characters, WaitForEdgeCases)
{
    HelpAssistent* a = Add(false);
    HelpAssistent* b = Add(false);
    // No control to wait for: no request.
    EXPECT_EQ(a->WaitFor(nullptr, 1), 0);
    const int done = b->Wait(0);
    ASSERT_TRUE(Complete(b, done));

    struct Case {
        const char* what;
        std::function<int()> call;
        RequestStatus status;
    };
    const Case cases[] = {
        {"a request that completed already", [&] { return a->WaitFor(b, done); }, rsDone},
        {"a number never given out", [&] { return a->WaitFor(b, 9999); }, rsDone},
        {"a negative number", [&] { return a->WaitFor(b, -1); }, rsDone},
        {"an earlier request of its own", [&] { return a->WaitFor(a, 1); }, rsDone},
        {"itself", [&] { return a->WaitFor(a, a->Wait(0) + 1); }, rsFailed},
        {"a later request of its own", [&] { return a->WaitFor(a, 1000); }, rsFailed},
    };
    for (const Case& c : cases) {
        const int n = c.call();
        ASSERT_GT(n, 0) << c.what;
        ASSERT_TRUE(Complete(a, n)) << c.what;
        EXPECT_EQ(records[a].completed[n], c.status) << c.what << ": " << records[a].reasons[n].toStdString();
    }
}

TEST_F(Characters, WaitForADeletedControlFailsWithAReason)
{
    HelpAssistent* a = Add(false);
    HelpAssistent* b = Add(false);
    // Deleted while a waits for it: its long wait never completes.
    const int longWait = b->Wait(3600);
    const int waiting = a->WaitFor(b, longWait);
    const int after = a->Wait(0);
    ASSERT_TRUE(platform::WaitUntil([&] { return records[a].started.contains(waiting); }, kPatienceMs));
    EXPECT_FALSE(records[a].Done(waiting));
    delete b;
    ASSERT_TRUE(Complete(a, after));
    EXPECT_EQ(records[a].completed[waiting], rsFailed);
    EXPECT_EQ(records[a].reasons[waiting], QStringLiteral("the assistant waited for was deleted"));
    EXPECT_EQ(records[a].completed[after], rsDone); // the queue goes on

    // Deleted before the request starts.
    HelpAssistent* c = Add(false);
    const int n = a->WaitFor(c, c->Wait(3600));
    delete c;
    ASSERT_TRUE(Complete(a, n));
    EXPECT_EQ(records[a].completed[n], rsFailed);
}

} // namespace
