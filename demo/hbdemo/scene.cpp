// SPDX-License-Identifier: MIT
// The demo's request queue column: a little scene queued with one button, a stop button,
// idling on and off, and a list of what the queue reports.
#include "form1.h"

#include "controls/assistant/helpassistent.h"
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
    platform::MoveTo(Frame6, 6585, 60, 2505, 1650);
    Command10 = new platform::CommandButton(Frame6);
    Command10->setObjectName(QStringLiteral("Command10"));
    Command10->setCaption(QStringLiteral("Play a Scene"));
    platform::MoveTo(Command10, 120, 300, 2265, 375);
    Command11 = new platform::CommandButton(Frame6);
    Command11->setObjectName(QStringLiteral("Command11"));
    Command11->setCaption(QStringLiteral("Stop All"));
    platform::MoveTo(Command11, 120, 720, 2265, 375);
    Check2 = new QCheckBox(QStringLiteral("idle after %1 s").arg(kIdleSeconds), Frame6);
    Check2->setObjectName(QStringLiteral("Check2"));
    platform::MoveTo(Check2, 120, 1200, 2265, 285);
    List2 = new QListWidget(this);
    List2->setObjectName(QStringLiteral("List2"));
    List2->setAccessibleName(QStringLiteral("Request Queue events"));
    platform::MoveTo(List2, 6585, 1830, 2505, 5250);

    connect(Command10, &platform::CommandButton::Click, this, [this] { PlayScene(); });
    connect(Command11, &platform::CommandButton::Click, this, [this] { HelpAssistent1->StopAll(); });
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
