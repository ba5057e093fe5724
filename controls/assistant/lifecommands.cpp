// SPDX-License-Identifier: MIT
// HelpAssistent's request queue and idling as the host calls them.
#include "helpassistent_p.h"

#include "controls/character/idle.h"
#include "controls/character/requestkinds.h"
#include "controls/character/requestqueue.h"
#include "requests.h"

#include "controls/engine/characterengine.h"
#include "controls/window/frmassi.h"
#include "platform/geometry.h"
#include "platform/numeric.h"
#include "platform/screen.h"

#include <cmath>

namespace {

// The speed MoveTo uses when its Speed argument is left out (an invalid QVariant).
constexpr double kDefaultSpeedPx = 200;
// Beyond this a glide or a wait is a mistake rather than a plan.
constexpr double kMaxWaitSeconds = 86400;
// Together with the lower bound of zero, MoveTo queues nothing and returns 0 for any speed outside
// 0 < speed <= this.
constexpr double kMaxSpeedPx = 100000;

} // namespace

// The queue is made before idling because Idle keeps a reference to it. Each connection names
// idle, queue or q as its receiver, so it goes away with that object.
void HelpAssistent::Private::SetUpLife()
{
    queue = std::make_unique<hbctl::RequestQueue>();
    idle = std::make_unique<hbctl::Idle>(*this, *queue);
    QObject::connect(q, &HelpAssistent::AnimationBegin, idle.get(), &hbctl::Idle::OnAnimationBegin);
    QObject::connect(q, &HelpAssistent::AnimationEnd, idle.get(), &hbctl::Idle::OnAnimationEnd);
    QObject::connect(queue.get(), &hbctl::RequestQueue::Started, q, &HelpAssistent::RequestStart);
    QObject::connect(queue.get(), &hbctl::RequestQueue::Completed, q, &HelpAssistent::RequestComplete);
    // A request ends idling at once; idle time counts from the end of the last one.
    QObject::connect(queue.get(), &hbctl::RequestQueue::Woken, idle.get(), &hbctl::Idle::Activity);
    QObject::connect(queue.get(), &hbctl::RequestQueue::Drained, idle.get(), &hbctl::Idle::Activity);
    // Mouse presses, double clicks and the window becoming visible all end idling and restart the
    // count.
    for (auto signal : {&HelpAssistent::AssistMouseDown, &HelpAssistent::AssistMouseUp})
        QObject::connect(q, signal, idle.get(), [this] { idle->Activity(); });
    QObject::connect(q, &HelpAssistent::AssistDblClick, idle.get(), [this] { idle->Activity(); });
    QObject::connect(q, &HelpAssistent::AssistIsVisible, idle.get(), [this] { idle->Activity(); });
    // A hidden window stops idling without a new count. A running request that needs the window is
    // failed instead of waiting for a window that is gone.
    QObject::connect(q, &HelpAssistent::AssistIsHide, queue.get(), [this] {
        idle->Halt();
        if (const hbctl::Request* r = queue->Running(); r && r->NeedsWindow())
            queue->FailRunning(QStringLiteral("the assistant window closed"));
    });
}

// Gives idling only real names: a list of "", "IdleA", "Wave" becomes "IdleA", "Wave"; an empty
// list stays empty.
QStringList HelpAssistent::Private::AnimationNames() const
{
    QStringList names = q->AnimationList().toStringList();
    if (!names.isEmpty())
        names.removeFirst(); // element 0 is always empty
    return names;
}

// Animations may play only while the engine's window is open and not modal.
bool HelpAssistent::Private::CanPlay() const
{
    const hbctl::frmAssi* w = hbctl::OpenWindow(*engine);
    return w && !w->Modal();
}

bool HelpAssistent::Private::PlayAnimation(const QString& name) { return q->ShowAnimation(name); }
int HelpAssistent::Private::PassWithoutEndMs() const { return hbctl::PassWithoutEndMs(engine->Courses()); }
void HelpAssistent::Private::StopAnimation() { hbctl::StopPlayer(*engine); }
void HelpAssistent::Private::RaiseIdleBegin() { emit q->IdleBegin(); }
void HelpAssistent::Private::RaiseIdleEnd() { emit q->IdleEnd(); }

// The number Add returns is what each public request method below hands back to the host.
int HelpAssistent::Private::Enqueue(std::unique_ptr<hbctl::Request> request)
{
    return queue->Add(std::move(request));
}

// Negative positions go to 0 first; each pass then fixes one edge, the bottom before the right.
// Example with 15 twips per pixel, a 1280 px wide screen and a 300 px wide window: x = 18000 gives
// left 1200 and right 1500, so x drops by 220 * 15 to 14700, giving right 1280, which fits.
void HelpAssistent::Private::ClampToDesktop(const platform::RectPx& window, qint64& x, qint64& y)
{
    const int tppx = platform::Screen::TwipsPerPixelX();
    const int tppy = platform::Screen::TwipsPerPixelY();
    const qint64 screenW = platform::Screen::Width() / tppx;
    const qint64 screenH = platform::Screen::Height() / tppy;
    y = std::max<qint64>(y, 0);
    x = std::max<qint64>(x, 0);
    // Pull the window back until its bottom and right edges lie on the screen.
    for (;;) {
        const qint64 left = platform::RoundHalfEven(static_cast<double>(x) / tppx);
        const qint64 top = platform::RoundHalfEven(static_cast<double>(y) / tppy);
        const qint64 right = left + window.width();
        const qint64 bottom = top + window.height();
        if (bottom > screenH)
            y -= (bottom - screenH) * tppy;
        else if (right > screenW)
            x -= (right - screenW) * tppx;
        else
            break;
    }
}

int HelpAssistent::Play(const QString& Name)
{
    return d->Enqueue(hbctl::MakePlayRequest(hbctl::PerformerFor(*d), Name));
}

int HelpAssistent::MoveTo(int x, int y, const QVariant& Speed)
{
    bool ok = true;
    const double speed = Speed.isValid() ? Speed.toDouble(&ok) : kDefaultSpeedPx;
    if (!ok || !(speed > 0 && speed <= kMaxSpeedPx))
        return 0;
    return d->Enqueue(hbctl::MakeMoveRequest(hbctl::PerformerFor(*d), QPoint(x, y), speed));
}

int HelpAssistent::GestureAt(int x, int y)
{
    return d->Enqueue(hbctl::MakeGestureRequest(hbctl::PerformerFor(*d), QPoint(x, y)));
}

// NaN and negative times are refused with 0. Seconds become whole milliseconds: 2.5 gives 2500,
// and 0.0004 gives 0.
int HelpAssistent::Wait(double Seconds)
{
    if (!(Seconds >= 0 && Seconds <= kMaxWaitSeconds))
        return 0;
    return d->Enqueue(hbctl::MakeWaitRequest(static_cast<int>(std::llround(Seconds * 1000))));
}

int HelpAssistent::Show() { return d->Enqueue(hbctl::MakeShowRequest(*d)); }
int HelpAssistent::Hide() { return d->Enqueue(hbctl::MakeHideRequest(*d)); }

int HelpAssistent::Think(const QString& Text)
{
    return d->Enqueue(hbctl::MakeThinkRequest(*d, Text));
}

// With no other control nothing is queued, and the result is 0.
int HelpAssistent::WaitFor(HelpAssistent* Other, int RequestNumber)
{
    if (!Other)
        return 0;
    return d->Enqueue(hbctl::MakeWaitForRequest(*d, Other, RequestNumber));
}

// Stopping acts on the queue at once instead of being queued itself.
bool HelpAssistent::Stop(int Number) { return d->queue->Stop(Number); }
void HelpAssistent::StopAll() { d->queue->StopAll(); }

int HelpAssistent::IdleSeconds() const { return d->idleSeconds; }

// 0 is accepted and turns idling off. Out-of-range values leave the time unchanged and raise no
// PropertyChanged.
void HelpAssistent::setIdleSeconds(int value)
{
    // Negative times make no sense; a day is more than anyone waits for a character.
    if (value < 0 || value > 86400)
        return;
    d->idleSeconds = value;
    // A PropertyChanged handler may delete the control, so the count restarts with the new time
    // only if it survived.
    QPointer<HelpAssistent> self(this);
    emit PropertyChanged(QStringLiteral("IdleSeconds"));
    if (self)
        d->idle->Activity();
}

bool HelpAssistent::Idling() const { return d->idle->Idling(); }
