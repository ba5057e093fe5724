// SPDX-License-Identifier: MIT
#pragma once

// Fixtures of the assistant control's tests: a host form with the control on it, a record
// of the control's events, host bubble forms, and user actions that wait for a message to
// be up before they act.

#include "controls/assistant/helpassistent.h"
#include "controls/bubble/frmbubble.h"
#include "controls/bubble/helpbubble.h"
#include "controls/window/frmassi.h"
#include "platform/events.h"
#include "platform/form.h"
#include "platform/screen.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace assistant_test {

// The control's events as text, in the order they came. Mouse moves are left out.
struct EventLog {
    QStringList events;

    void Attach(HelpAssistent* a)
    {
        auto add = [this](const char* name) { return [this, name] { events << QString::fromLatin1(name); }; };
        QObject::connect(a, &HelpAssistent::SoundBegin, add("SoundBegin"));
        QObject::connect(a, &HelpAssistent::SoundStop, add("SoundStop"));
        QObject::connect(a, &HelpAssistent::AnimationBegin, add("AnimationBegin"));
        QObject::connect(a, &HelpAssistent::AnimationEnd, add("AnimationEnd"));
        QObject::connect(a, &HelpAssistent::AssistIsVisible, add("AssistIsVisible"));
        QObject::connect(a, &HelpAssistent::AssistIsHide, add("AssistIsHide"));
        QObject::connect(a, &HelpAssistent::AssistBeforeHide, add("AssistBeforeHide"));
        QObject::connect(a, &HelpAssistent::AssistBeforeMove, add("AssistBeforeMove"));
        QObject::connect(a, &HelpAssistent::AssistIsMove, add("AssistIsMove"));
        QObject::connect(a, &HelpAssistent::AssistDblClick, add("AssistDblClick"));
        QObject::connect(a, &HelpAssistent::BubbleIsHide,
                         [this](const QString& n) { events << QStringLiteral("BubbleIsHide(%1)").arg(n); });
        QObject::connect(a, &HelpAssistent::BubbleIsVisible,
                         [this](const QString& n) { events << QStringLiteral("BubbleIsVisible(%1)").arg(n); });
        QObject::connect(a, &HelpAssistent::AssistMouseDown,
                         [this](int b, int s, float, float) { events << QStringLiteral("AssistMouseDown(%1,%2)").arg(b).arg(s); });
        QObject::connect(a, &HelpAssistent::AssistMouseUp,
                         [this](int b, int s, float, float) { events << QStringLiteral("AssistMouseUp(%1,%2)").arg(b).arg(s); });
    }
};

// A host's bubble form: a form carrying a bubble control named "Bubble", with a layout
// method the assistant window calls by name.
class HostBubble : public platform::Form {
    Q_OBJECT

public:
    explicit HostBubble(const QString& name = QStringLiteral("frmHint"))
    {
        setObjectName(name);
        setBorderStyle(BorderStyle::None);
        setShowInTaskbar(false);
        Move(0, 0, 3600, 1800);
        bubble = new HelpBubble(this);
        bubble->setObjectName(QStringLiteral("Bubble"));
        bubble->setTriangleHeight(300);
    }
    HelpBubble* bubble;
    int resized = 0;

public slots:
    void ThisResizing() { ++resized; }
};

// Runs `act` once `ready` holds, checking every few milliseconds: a user who waits until
// the message is on the screen before pressing a button.
inline void When(std::function<bool()> ready, std::function<void()> act, QObject* context)
{
    auto* poll = new QTimer(context);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, context, [poll, ready = std::move(ready), act = std::move(act)] {
        if (!ready())
            return;
        poll->stop();
        poll->deleteLater();
        act();
    });
    poll->start();
}

// The built-in bubble is up and the control waits for its answer (the parent is disabled).
inline bool MessageUp(const QWidget* parent)
{
    hbctl::frmBubble* b = hbctl::frmBubble::Existing();
    return b && b->IsLoaded() && b->isVisible() && parent && !parent->isEnabled();
}

// Takes every shared window down between tests.
inline void CloseSharedWindows()
{
    if (hbctl::frmBubble* b = hbctl::frmBubble::Existing())
        b->Unload();
    if (hbctl::frmAssi* w = hbctl::frmAssi::Existing()) {
        w->setCloseStop(false);
        w->Unload();
    }
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A shown host form at (0, 0) with an assistant on it, transitions off, its events logged.
class HostFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        platform::Screen::OverrideLogicalDpi(96);
        host = std::make_unique<platform::Form>();
        host->setObjectName(QStringLiteral("HostForm"));
        host->Move(0, 0, 6000, 4500);
        host->Show();
        a = new HelpAssistent(host.get());
        a->setMoveAnimation(false);
        a->setBubbleAnimation(false);
        log.Attach(a);
    }
    void TearDown() override
    {
        CloseSharedWindows();
        host.reset();
        platform::Screen::OverrideLogicalDpi(0);
    }

    std::unique_ptr<platform::Form> host;
    HelpAssistent* a = nullptr;
    EventLog log;
};

} // namespace assistant_test
