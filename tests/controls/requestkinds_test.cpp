// SPDX-License-Identifier: MIT
// The request kinds both front ends share, run against a small front end of the test's own
// under a plain QCoreApplication: what they ask of it, in which order, and how they end.
#include "controls/character/performer.h"
#include "controls/character/requestkinds.h"
#include "controls/character/requestqueue.h"
#include "platform/events.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

using namespace hbctl;
using VelmoraHintbox::RequestStatus;

namespace {

// A front end: a list of animations, a body on a 100-pixel-wide desktop, and a log of what
// the requests asked of it. `host` runs wherever a front end would run host code, with the
// name of the place; it may delete the front end.
class Front : public QObject {
    Q_OBJECT

public:
    QStringList names{"Wave", "Loop", "MoveRight", "MoveLeft", "GestureLeft", "GestureUp"};
    QStringList broken;           // animations that do not start
    QString cannot;               // why it cannot act, when set
    int passMs = -1;              // the pass of the animation that plays
    QPoint at{0, 0};              // top-left corner, pixels
    int width = 10;               // the body's width; a walk animation widens it
    int scale = 1;                // host units a pixel
    QStringList log;
    std::vector<QPoint> steps;
    std::function<void(const QString&)> host;

    // Runs host code at `where`; False when it deleted the front end.
    bool Host(const QString& where)
    {
        QPointer<Front> alive(this);
        if (const auto h = host) // a copy: it may delete the front end, and `host` with it
            h(where);
        return alive;
    }
    bool Start(const QString& name)
    {
        if (broken.contains(name))
            return false;
        QPointer<Front> alive(this);
        emit Begin();
        if (!alive)
            return false;
        log << "play " + name;
        if (name.startsWith("Move"))
            width = 30;
        return true;
    }
    void End() { emit Ended(); }

signals:
    void Begin();
    void Ended();

public:
    // Last: it goes first when the front end is deleted, while the rest still stands.
    RequestQueue queue;
};

class FakePerformer : public Performer {
public:
    explicit FakePerformer(Front& f) : f_(&f) {}
    QString Prepare() override { return F().cannot; }
    QString Lost() const override { return F().cannot; }
    QString AnimationNamed(const QString& name) const override
    {
        for (const QString& n : F().names)
            if (n.compare(name, Qt::CaseInsensitive) == 0)
                return n;
        return QString();
    }
    bool StartAnimation(const QString& name) override { return F().Start(name); }
    int PassWithoutEndMs() const override { return F().passMs; }
    QMetaObject::Connection OnAnimationBegin(std::function<void()> heard) override
    {
        return QObject::connect(&F(), &Front::Begin, &F(), std::move(heard));
    }
    QList<QMetaObject::Connection> OnAnimationEnd(std::function<void()> heard) override
    {
        return {QObject::connect(&F(), &Front::Ended, &F(), std::move(heard))};
    }
    void StopPlayer() override { F().log << "stop"; }
    void StandOnFirstFrame() override
    {
        F().log << "stand";
        F().Host("stand");
    }
    QPoint BodyCentre() const override { return F().at + QPoint(F().width / 2, 5); }
    QPoint PixelsOf(QPoint point) const override { return point / F().scale; }
    Walk PlanWalk(QPoint target) const override
    {
        F().log << "plan";
        const QPoint to(std::min(target.x(), 100 - F().width), target.y());
        return {F().at, to, to};
    }
    void BeforeMove() override
    {
        F().log << "before";
        F().Host("before");
    }
    void WalkStarts() override { F().Host("walk"); }
    void StepTo(QPoint topLeftPx) override
    {
        F().at = topLeftPx;
        F().steps.push_back(topLeftPx);
        F().Host("step");
    }
    void ArriveAt(QPoint end) override
    {
        F().log << "arrive";
        F().at = end;
        F().Host("arrive");
    }
    void Moved() override
    {
        F().log << "moved";
        F().Host("moved");
    }

private:
    // Nothing may reach a front end that is gone.
    Front& F() const
    {
        if (!f_)
            ADD_FAILURE() << "a request used its front end after it was deleted";
        return *f_;
    }
    QPointer<Front> f_;
};

struct Report {
    RequestStatus status;
    QString reason;
};

class RequestKinds : public ::testing::Test {
protected:
    RequestKinds()
    {
        QObject::connect(&front->queue, &RequestQueue::Completed, &front->queue,
                         [this](int, RequestStatus status, const QString& reason) { report = Report{status, reason}; });
    }
    ~RequestKinds() override { delete front.data(); }

    std::unique_ptr<Performer> P() { return std::make_unique<FakePerformer>(*front); }
    int Add(std::unique_ptr<Request> r) { return front->queue.Add(std::move(r)); }
    bool WaitFor(const std::function<bool()>& done) { return platform::WaitUntil(done, 20000); }
    bool Ended()
    {
        return WaitFor([this] { return report.has_value(); });
    }
    bool Playing(const QString& name)
    {
        return WaitFor([&] { return front && front->log.contains("play " + name); });
    }

    QPointer<Front> front = new Front;
    std::optional<Report> report;
};

TEST_F(RequestKinds, PlayEndsOnTheEndThePassOrAnotherAnimation)
{
    enum class Then { EndHeard, PassOver, OtherBegins };
    const struct {
        const char* name;
        int passMs;
        Then then;
        RequestStatus status;
    } cases[] = {
        {"wave", -1, Then::EndHeard, VelmoraHintbox::rsDone},
        {"Loop", 1, Then::PassOver, VelmoraHintbox::rsDone},
        {"Wave", -1, Then::OtherBegins, VelmoraHintbox::rsCancelled},
        {"Loop", 60000, Then::OtherBegins, VelmoraHintbox::rsCancelled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        front->log.clear();
        report.reset();
        front->passMs = c.passMs;
        Add(MakePlayRequest(P(), c.name));
        // Played under the file's spelling.
        ASSERT_TRUE(Playing(QString(c.name).replace("wave", "Wave")));
        if (c.then == Then::EndHeard)
            front->End();
        else if (c.then == Then::OtherBegins)
            front->Start("GestureUp");
        ASSERT_TRUE(Ended());
        EXPECT_EQ(report->status, c.status);
        // Once over, it hears nothing more.
        front->End();
        front->Start("Wave");
        EXPECT_EQ(front->log.count("stop"), 0);
    }
}

TEST_F(RequestKinds, StopStopsThePlayer)
{
    const int n = Add(MakePlayRequest(P(), "Wave"));
    ASSERT_TRUE(Playing("Wave"));
    front->queue.Stop(n);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->status, VelmoraHintbox::rsCancelled);
    EXPECT_EQ(front->log, QStringList({"play Wave", "stop"}));
}

TEST_F(RequestKinds, FailuresGiveTheirReasons)
{
    enum class Kind { Play, Gesture, Move };
    const struct {
        Kind kind;
        QString cannot;
        QString name;
        QPoint point;
        QString broken;
        QString reason;
    } cases[] = {
        {Kind::Play, "no character file is open", "Wave", {}, {}, "no character file is open"},
        {Kind::Gesture, "the assistant window is not open", {}, {-50, 5}, {}, "the assistant window is not open"},
        {Kind::Move, "the assistant window is not open", {}, {50, 0}, {}, "the assistant window is not open"},
        {Kind::Play, {}, "Wav", {}, {}, "the character has no animation \"Wav\""},
        {Kind::Play, {}, "", {}, {}, "the character has no animation \"\""},
        {Kind::Play, {}, "WAVE", {}, "Wave", "the animation \"Wave\" could not be loaded"},
        {Kind::Gesture, {}, {}, {5, 5}, {}, "the point is the character's centre: no direction to gesture in"},
        {Kind::Gesture, {}, {}, {5, 90}, {}, "the character has no animation \"GestureDown\""},
        {Kind::Gesture, {}, {}, {-50, 5}, "GestureLeft", "the animation \"GestureLeft\" could not be loaded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        report.reset();
        front->log.clear();
        front->cannot = c.cannot;
        front->broken = QStringList(c.broken);
        switch (c.kind) {
        case Kind::Play:
            Add(MakePlayRequest(P(), c.name));
            break;
        case Kind::Gesture:
            Add(MakeGestureRequest(P(), c.point));
            break;
        case Kind::Move:
            Add(MakeMoveRequest(P(), c.point, 1000));
            break;
        }
        ASSERT_TRUE(Ended());
        EXPECT_EQ(report->status, VelmoraHintbox::rsFailed);
        EXPECT_EQ(report->reason, c.reason);
        // A request that could not act asked for no move.
        EXPECT_FALSE(front->log.contains("before"));
    }
}

TEST_F(RequestKinds, GesturePicksTheDirectionFromTheBodysCentre)
{
    // The body stands at (20, 0), 10 wide: its centre is (25, 5).
    const struct {
        QPoint point;
        int scale;
        const char* played;
    } cases[] = {
        {{0, 5}, 1, "GestureLeft"},
        {{24, 5}, 1, "GestureLeft"},    // one pixel off the centre is a direction
        {{25, -40}, 1, "GestureUp"},
        {{-20, -40}, 1, "GestureLeft"},   // a diagonal counts as sideways
        {{375, -600}, 15, "GestureUp"},   // host units go through PixelsOf
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.played);
        report.reset();
        front->log.clear();
        front->at = {20, 0};
        front->scale = c.scale;
        Add(MakeGestureRequest(P(), c.point));
        ASSERT_TRUE(Playing(c.played));
        front->End();
        ASSERT_TRUE(Ended());
        EXPECT_EQ(report->status, VelmoraHintbox::rsDone);
        EXPECT_EQ(front->log, QStringList({QString("play ") + c.played}));
    }
}

TEST_F(RequestKinds, MoveWalksStepByStepAndStands)
{
    const struct {
        QPoint target;
        QPoint arrival;
        QStringList log;
    } cases[] = {
        // The walk animation widens the body to 30: planned again, the glide stops at 70.
        {{90, 0}, {70, 0}, {"plan", "before", "play MoveRight", "plan", "arrive", "stand", "moved"}},
        // No MoveDown in the file: it glides without a walk and has nothing to stand on.
        {{0, 60}, {0, 60}, {"plan", "before", "plan", "arrive", "moved"}},
    };
    for (const auto& c : cases) {
        report.reset();
        front->log.clear();
        front->steps.clear();
        front->at = {0, 0};
        front->width = 10;
        Add(MakeMoveRequest(P(), c.target, 2000));
        ASSERT_TRUE(Ended());
        EXPECT_EQ(report->status, VelmoraHintbox::rsDone);
        EXPECT_EQ(front->log, c.log);
        EXPECT_EQ(front->at, c.arrival);
        ASSERT_FALSE(front->steps.empty());
        EXPECT_EQ(front->steps.back(), c.arrival);
        // Each step a little further on the straight line.
        for (size_t i = 1; i < front->steps.size(); ++i) {
            EXPECT_GE(front->steps[i].x(), front->steps[i - 1].x());
            EXPECT_GE(front->steps[i].y(), front->steps[i - 1].y());
        }
    }
}

TEST_F(RequestKinds, MoveCancelledOnItsWay)
{
    front->at = {0, 0};
    // Slow enough never to arrive while the test looks.
    const int n = Add(MakeMoveRequest(P(), {0, 100000}, 10));
    ASSERT_TRUE(WaitFor([this] { return !front->steps.empty(); }));
    front->queue.Stop(n);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->status, VelmoraHintbox::rsCancelled);
    // No walk animation (no MoveDown), but it moved: the host hears of it.
    EXPECT_EQ(front->log, QStringList({"plan", "before", "plan", "moved"}));

    // With its walk playing: the player stops and the body stands on the walk's first frame.
    report.reset();
    front->log.clear();
    front->steps.clear();
    const int m = Add(MakeMoveRequest(P(), {100000, 0}, 10));
    ASSERT_TRUE(WaitFor([this] { return !front->steps.empty(); }));
    front->queue.Stop(m);
    EXPECT_EQ(report->status, VelmoraHintbox::rsCancelled);
    EXPECT_EQ(front->log, QStringList({"plan", "before", "play MoveRight", "plan", "stop", "stand", "moved"}));
}

// Stopped by the host before its first step: it sets off no more, and reports no move.
TEST_F(RequestKinds, MoveStoppedBeforeItsFirstStep)
{
    const struct {
        const char* where;
        QStringList log;
    } cases[] = {
        {"before", {"plan", "before"}},
        {"begin", {"plan", "before", "play MoveRight", "stop", "stand"}},
        {"walk", {"plan", "before", "play MoveRight", "plan", "stop", "stand"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        report.reset();
        front->log.clear();
        front->width = 10;
        int n = 0;
        const QString where = c.where;
        front->host = [&, where](const QString& at) {
            if (at == where)
                front->queue.Stop(n);
        };
        const QMetaObject::Connection begin =
            QObject::connect(front, &Front::Begin, front, [&, where] {
                if (where == "begin")
                    front->queue.Stop(n);
            });
        n = Add(MakeMoveRequest(P(), {90, 0}, 1000));
        ASSERT_TRUE(Ended());
        EXPECT_EQ(report->status, VelmoraHintbox::rsCancelled);
        // The next request runs: the stopped one took no step meanwhile.
        Add(MakeWaitRequest(0));
        report.reset();
        ASSERT_TRUE(Ended());
        EXPECT_EQ(front->log, c.log);
        EXPECT_TRUE(front->steps.empty());
        QObject::disconnect(begin);
        front->host = nullptr;
    }
}

TEST_F(RequestKinds, WaitEndsAfterItsTime)
{
    for (int ms : {-5, 0, 3}) {
        report.reset();
        Add(MakeWaitRequest(ms));
        ASSERT_TRUE(Ended());
        EXPECT_EQ(report->status, VelmoraHintbox::rsDone);
    }
    // It needs no window: a front end that cannot act still waits.
    front->cannot = "the assistant window is not open";
    report.reset();
    Add(MakeWaitRequest(1));
    ASSERT_TRUE(Ended());
    EXPECT_EQ(report->status, VelmoraHintbox::rsDone);
}

// The host deletes the front end, and its queue with it, from each place where host code
// runs: the request touches nothing of it afterwards (FakePerformer and the sanitizers
// watch) and nothing reports.
TEST_F(RequestKinds, FrontEndDeletedInsideTheWork)
{
    enum class Kind { Play, PlayLoop, Gesture, MoveRight, MoveDown };
    const struct {
        Kind kind;
        const char* where; // a host place, or "begin"/"end" for the animation's notifications
    } cases[] = {
        {Kind::Play, "begin"},  {Kind::Play, "end"},        {Kind::PlayLoop, "begin"}, {Kind::Gesture, "begin"},
        {Kind::MoveRight, "before"}, {Kind::MoveRight, "begin"}, {Kind::MoveRight, "walk"}, {Kind::MoveRight, "step"},
        {Kind::MoveRight, "arrive"}, {Kind::MoveRight, "stand"}, {Kind::MoveRight, "moved"}, {Kind::MoveDown, "arrive"},
        {Kind::MoveDown, "moved"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        delete front.data();
        front = new Front;
        report.reset();
        QObject::connect(&front->queue, &RequestQueue::Completed, &front->queue,
                         [this](int, RequestStatus status, const QString& reason) { report = Report{status, reason}; });
        bool gone = false;
        QObject::connect(front, &QObject::destroyed, [&gone] { gone = true; });
        const QString where = c.where;
        front->host = [this, where](const QString& at) {
            if (at == where)
                delete front.data();
        };
        if (where == "begin")
            QObject::connect(front, &Front::Begin, front, [this] { delete front.data(); });
        if (where == "end")
            QObject::connect(front, &Front::Ended, front, [this] { delete front.data(); });
        switch (c.kind) {
        case Kind::Play:
            Add(MakePlayRequest(P(), "Wave"));
            break;
        case Kind::PlayLoop:
            front->passMs = 1;
            Add(MakePlayRequest(P(), "Loop"));
            break;
        case Kind::Gesture:
            Add(MakeGestureRequest(P(), {-50, 5}));
            break;
        case Kind::MoveRight:
            Add(MakeMoveRequest(P(), {60, 0}, 2000));
            break;
        case Kind::MoveDown:
            Add(MakeMoveRequest(P(), {0, 60}, 2000));
            break;
        }
        if (where == "end") {
            ASSERT_TRUE(Playing("Wave"));
            front->End();
        }
        ASSERT_TRUE(WaitFor([&gone] { return gone; }));
        EXPECT_FALSE(report.has_value());
        // What the request left behind goes from the event loop, harmlessly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

#include "requestkinds_test.moc"
