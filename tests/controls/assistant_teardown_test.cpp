// SPDX-License-Identifier: MIT
// A host that tears down the control or its own form while a message waits for an answer:
// the call returns, the host form is usable again, and nothing of the message is left.
#include "assistant_support.h"

#include "controls/bubble/frmbubble.h"
#include "controls/window/frmassi.h"
#include "platform/events.h"
#include "platform/form.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <functional>

using assistant_test::CloseSharedWindows;
using assistant_test::HostBubble;
using assistant_test::MessageUp;
using assistant_test::When;
using hbctl::frmAssi;
using hbctl::frmBubble;

namespace {

struct Teardown {
    const char* name;
    std::function<void(QPointer<platform::Form>&, QPointer<HelpAssistent>&)> act;
};

// Nothing of the message is on the screen any more.
void ExpectNoMessageLeft(const char* name)
{
    frmBubble* b = frmBubble::Existing();
    EXPECT_TRUE(!b || !b->isVisible()) << name << ": the bubble stayed";
    EXPECT_TRUE(!b || !b->IsLoaded()) << name;
}

class AssistantTeardown : public ::testing::Test {
protected:
    void SetUp() override { platform::Screen::OverrideLogicalDpi(96); }
    void TearDown() override
    {
        CloseSharedWindows();
        platform::Screen::OverrideLogicalDpi(0);
    }

    // A shown host form with an assistant on it; both are the test's to delete.
    void MakeHost()
    {
        host = new platform::Form();
        host->Move(0, 0, 6000, 4500);
        host->Show();
        control = new HelpAssistent(host);
        control->setBubbleAnimation(false);
    }

    QPointer<platform::Form> host;
    QPointer<HelpAssistent> control;
    QObject context; // outlives the host, so the user's action still runs
};

} // namespace

TEST_F(AssistantTeardown, DeletingTheControlDuringItsMessageEndsTheWait)
{
    const Teardown cases[] = {
        {"delete", [](auto&, QPointer<HelpAssistent>& c) { delete c.data(); }},
        {"deleteLater", [](auto&, QPointer<HelpAssistent>& c) { c->deleteLater(); }},
    };
    for (const Teardown& c : cases) {
        MakeHost();
        When([this] { return MessageUp(host); }, [this, &c] { c.act(host, control); }, &context);
        HelpAssistent* raw = control;
        // Returns, although the control is gone when the wait ends.
        raw->AssistMessage(host, QStringLiteral("Going away"));
        EXPECT_TRUE(control.isNull()) << c.name;
        ASSERT_TRUE(host) << c.name;
        EXPECT_TRUE(host->isEnabled()) << c.name;
        // The message and the assistant went with the control, not at the next answer.
        ExpectNoMessageLeft(c.name);
        EXPECT_FALSE(frmAssi::IsInstanceLoaded()) << c.name << ": the assistant stayed";
        CloseSharedWindows();
        delete host.data();

        // A host's modal bubble form, on an assistant that was open before.
        MakeHost();
        ASSERT_TRUE(control->AssistOpen(host, 1500, 1500));
        HostBubble user;
        When([this, &user] { return user.isVisible() && host && !host->isEnabled(); },
             [this, &c] { c.act(host, control); }, &context);
        raw = control;
        raw->AssistUserMessage(host, &user, true);
        EXPECT_TRUE(control.isNull()) << c.name;
        EXPECT_FALSE(user.isVisible()) << c.name << ": the host's bubble stayed";
        EXPECT_FALSE(user.IsLoaded()) << c.name;
        EXPECT_FALSE(frmAssi::IsInstanceLoaded()) << c.name << ": the assistant stayed";
        ASSERT_TRUE(host) << c.name;
        EXPECT_TRUE(host->isEnabled()) << c.name;
        CloseSharedWindows();
        delete host.data();
    }
}

TEST_F(AssistantTeardown, TheBubbleGoesWithTheHostForm)
{
    const Teardown cases[] = {
        {"delete", [](QPointer<platform::Form>& h, auto&) { delete h.data(); }},
        {"deleteLater", [](QPointer<platform::Form>& h, auto&) { h->deleteLater(); }},
        {"close with delete-on-close",
         [](QPointer<platform::Form>& h, auto&) {
             h->setAttribute(Qt::WA_DeleteOnClose);
             h->close();
         }},
    };
    for (const Teardown& c : cases) {
        // The built-in message bubble.
        MakeHost();
        When([this] { return MessageUp(host); }, [this, &c] { c.act(host, control); }, &context);
        EXPECT_EQ(control->AssistMessage(host, QStringLiteral("Host leaves")), hbctl::BubbleAnswer()) << c.name;
        platform::WaitUntil([this] { return host.isNull(); }, 2000);
        EXPECT_TRUE(host.isNull()) << c.name;
        EXPECT_TRUE(!frmAssi::Existing() || !frmAssi::Existing()->IsLoaded()) << c.name;
        ExpectNoMessageLeft(c.name);
        CloseSharedWindows();

        // A host's modal bubble form that lives on after its host.
        MakeHost();
        HostBubble user;
        When([this, &user] { return user.isVisible() && host && !host->isEnabled(); },
             [this, &c] { c.act(host, control); }, &context);
        control->AssistUserMessage(host, &user, true);
        platform::WaitUntil([this] { return host.isNull(); }, 2000);
        EXPECT_TRUE(host.isNull()) << c.name;
        EXPECT_FALSE(user.isVisible()) << c.name << ": the host's bubble stayed";
        EXPECT_FALSE(user.IsLoaded()) << c.name;
        CloseSharedWindows();
    }
}
