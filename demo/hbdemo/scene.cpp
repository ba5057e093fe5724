// SPDX-License-Identifier: MIT
// The demo's request queue column: a little scene queued with one button, a conversation of
// Sprout and its companion Pim (a character of its own), a stop button, idling on and off,
// and a list of what the queues report.
#include "form1.h"

#include "controls/assistant/helpassistent.h"
#include "demo.h"
#include "platform/commandbutton.h"
#include "platform/geometry.h"
#include "platform/screen.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>

using namespace VelmoraHintbox;

namespace hbdemo {

namespace {

constexpr int kIdleSeconds = 5;

QPoint ToTwips(QPoint px)
{
    return {px.x() * platform::Screen::TwipsPerPixelX(), px.y() * platform::Screen::TwipsPerPixelY()};
}

} // namespace

void Form1::BuildQueueControls()
{
    Frame6 = new QGroupBox(QStringLiteral("Request Queue"), this);
    Frame6->setObjectName(QStringLiteral("Frame6"));
    platform::MoveTo(Frame6, 6585, 60, 2505, 2070);
    Command10 = new platform::CommandButton(Frame6);
    Command10->setObjectName(QStringLiteral("Command10"));
    Command10->setCaption(QStringLiteral("Play a Scene"));
    platform::MoveTo(Command10, 120, 300, 2265, 375);
    Command11 = new platform::CommandButton(Frame6);
    Command11->setObjectName(QStringLiteral("Command11"));
    Command11->setCaption(QStringLiteral("Stop All"));
    platform::MoveTo(Command11, 120, 1140, 2265, 375);
    Command13 = new platform::CommandButton(Frame6);
    Command13->setObjectName(QStringLiteral("Command13"));
    Command13->setCaption(QStringLiteral("Conversation"));
    platform::MoveTo(Command13, 120, 720, 2265, 375);
    Check2 = new QCheckBox(QStringLiteral("idle after %1 s").arg(kIdleSeconds), Frame6);
    Check2->setObjectName(QStringLiteral("Check2"));
    platform::MoveTo(Check2, 120, 1620, 1260, 285);
    // Sprout on the desktop itself, without its window.
    Check4 = new QCheckBox(QStringLiteral("floating"), Frame6);
    Check4->setObjectName(QStringLiteral("Check4"));
    platform::MoveTo(Check4, 1380, 1620, 1005, 285);
    connect(Check4, &QCheckBox::toggled, this, [this](bool on) { HelpAssistent1->setFloating(on); });
    List2 = new QListWidget(this);
    List2->setObjectName(QStringLiteral("List2"));
    List2->setAccessibleName(QStringLiteral("Request Queue events"));
    platform::MoveTo(List2, 6585, 2250, 2505, 4830);

    // Pim: a window, file, bubble and queue of its own; deleted with this form.
    Companion = new HelpAssistent(this);
    Companion->setObjectName(QStringLiteral("HelpAssistent2"));
    Companion->setOwnWindow(true);
    Companion->setAssistTitle(QStringLiteral("Pim"));
    Companion->setMoveAnimation(false);
    platform::MoveTo(Companion, 600, 6600);

    connect(Command10, &platform::CommandButton::Click, this, [this] { PlayScene(); });
    connect(Command11, &platform::CommandButton::Click, this, [this] {
        HelpAssistent1->StopAll();
        Companion->StopAll();
    });
    connect(Command13, &platform::CommandButton::Click, this, [this] { PlayConversation(); });
    connect(Check2, &QCheckBox::toggled, this, [this](bool on) { HelpAssistent1->setIdleSeconds(on ? kIdleSeconds : 0); });
}

void Form1::ConnectQueue()
{
    HelpAssistent* a = HelpAssistent1;
    auto add = [this](const QString& line) {
        List2->addItem(line);
        List2->setCurrentRow(List2->count() - 1);
    };
    connect(a, &HelpAssistent::RequestStart, this, [add](int n) { add(QStringLiteral("Start %1").arg(n)); });
    connect(a, &HelpAssistent::RequestComplete, this, [this, add](int n, RequestStatus status, const QString& reason) {
        const QString how = status == rsDone ? QStringLiteral("done")
                            : status == rsCancelled ? QStringLiteral("cancelled")
                                                    : QStringLiteral("failed: ") + reason;
        add(QStringLiteral("Complete %1 %2").arg(n).arg(how));
        if (n == sceneLast_)
            add(QStringLiteral("Scene over"));
    });
    connect(a, &HelpAssistent::IdleBegin, this, [add] { add(QStringLiteral("IdleBegin")); });
    connect(a, &HelpAssistent::IdleEnd, this, [add] { add(QStringLiteral("IdleEnd")); });
    connect(Companion, &HelpAssistent::RequestComplete, this, [this, add](int n, RequestStatus status, const QString& reason) {
        add(QStringLiteral("Pim %1 %2").arg(n).arg(status == rsDone ? QStringLiteral("done") : QStringLiteral("not done: ") + reason));
        if (n == conversationLast_)
            add(QStringLiteral("Conversation over"));
    });
}

void Form1::OpenCompanion()
{
    HelpAssistent* pim = Companion;
    if (!pim->OpenResource(Demo::ProgramFolder() + QStringLiteral("/Pim.anr")))
        return;
    // Below Sprout, with room between them for Sprout's bubble.
    HelpAssistent* sprout = HelpAssistent1;
    const bool beside = sprout->AssistVisible();
    const int x = beside ? static_cast<int>(sprout->AssistLeft()) : Left() + Width();
    const int y = beside ? static_cast<int>(sprout->AssistTop() + sprout->AssistHeight()) + 1500 : Top() + 3750;
    pim->AssistOpen(this, x, y);
    pim->ShowAnimation(QStringLiteral("Hokus"));
}

namespace {

// Says a line: the bubble, and the voice when there is one; the number of the last request.
int Say(HelpAssistent* who, const QString& text)
{
    who->Think(text);
    try {
        if (const int spoken = who->Speak(text))
            return spoken;
    } catch (const std::exception&) {
        // Without speech the line stays up as long as it takes to read it.
    }
    return who->Wait(2.5);
}

// The middle of a character's window, in twips on the screen.
QPoint CentreOf(HelpAssistent* a)
{
    return {static_cast<int>(a->AssistLeft() + a->AssistWidth() / 2), static_cast<int>(a->AssistTop() + a->AssistHeight() / 2)};
}

} // namespace

void Form1::PlayConversation()
{
    HelpAssistent* sprout = HelpAssistent1;
    HelpAssistent* pim = Companion;
    List2->clear();
    if (!sprout->AssistVisible() || !pim->AssistVisible())
        return;
    // Each line waits for the other's last one: the queues take turns through WaitFor.
    sprout->GestureAt(CentreOf(pim).x(), CentreOf(pim).y());
    int last = Say(sprout, QStringLiteral("Hello, Pim! Will you say hello to our guests?"));
    pim->WaitFor(sprout, last);
    pim->GestureAt(CentreOf(sprout).x(), CentreOf(sprout).y());
    last = Say(pim, QStringLiteral("Hello! I am Pim. Sprout and I take turns to talk."));
    sprout->WaitFor(pim, last);
    last = Say(sprout, QStringLiteral("Each of us waits for the other's request to finish."));
    pim->WaitFor(sprout, last);
    pim->Play(QStringLiteral("Peng"));
    conversationLast_ = Say(pim, QStringLiteral("And then it is my turn again. Bye!"));
}

void Form1::PlayScene()
{
    HelpAssistent* a = HelpAssistent1;
    List2->clear();
    // Home is where the assistant stands now, or where it opens beside this form.
    QPoint home(Left() + Width(), Top());
    if (a->AssistVisible())
        home = QPoint(static_cast<int>(a->AssistLeft()), static_cast<int>(a->AssistTop()));
    else
        a->Show();
    // Walk down beside the queue list, point up at the scene button, think aloud, walk back.
    const QPoint button = ToTwips(Command10->mapToGlobal(Command10->rect().center()));
    const QPoint spot(button.x() + 2400, button.y() + 4800);
    a->MoveTo(spot.x(), spot.y(), 220);
    a->GestureAt(button.x(), button.y());
    a->Think(QStringLiteral("This button plays the scene: I walk, point, think, and walk back."));
    a->Wait(3);
    sceneLast_ = a->MoveTo(home.x(), home.y(), 220);
}

} // namespace hbdemo
