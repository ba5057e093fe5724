// SPDX-License-Identifier: MIT
#include "controls/common/aboutbox.h"
#include "controls/bubble/frmbubble.h"
#include "controls/bubble/helpbubble.h"
#include "controls/bubble/helpbutton.h"
#include "controls/bubble/helplabel.h"

#include "controls/common/funktionen.h"
#include "platform/events.h"
#include "platform/geometry.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/linecontrol.h"
#include "platform/screen.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using hbctl::frmBubble;
using platform::Screen;

namespace {

// A logical DPI of 96 gives 15 twips per pixel, the tolerance used by the layout checks; TearDown
// sets the override back to 0.
class MessageBubbleTest : public ::testing::Test {
protected:
    void SetUp() override { Screen::OverrideLogicalDpi(96); }
    void TearDown() override
    {
        if (frmBubble* f = frmBubble::Existing())
            f->Unload();
        // Unload alone leaves the form object in place until deferred deletion runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // lets the unloaded form go
        Screen::OverrideLogicalDpi(0);
    }
};

} // namespace

TEST_F(MessageBubbleTest, Design)
{
    frmBubble* f = frmBubble::Instance();
    EXPECT_EQ(frmBubble::Existing(), f);
    EXPECT_EQ(frmBubble::Instance(), f); // one per process
    EXPECT_EQ(f->ID(), QStringLiteral("1234567890BUBBLE"));
    EXPECT_EQ(f->property("ID").toString(), QStringLiteral("1234567890BUBBLE"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Form1"));
    EXPECT_EQ(f->findChild<HelpBubble*>(QStringLiteral("Bubble")), f->Bubble());
    EXPECT_EQ(f->Bubble()->TriangleHeight(), 400);
    EXPECT_EQ(f->Bubble()->Radius(), 130);
    EXPECT_EQ(f->findChildren<HelpButton*>(QStringLiteral("Button")).size(), 3);
    EXPECT_EQ(f->Button(1)->property("Index").toInt(), 1);
    EXPECT_EQ(f->Button(0)->BackColor(), 0x8000000Fu);
    // There are only the three buttons at indices 0 to 2, so index 3 yields null.
    EXPECT_EQ(f->Button(3), nullptr);
    // A true result means ThisResizing can be called through the meta-object system.
    EXPECT_TRUE(QMetaObject::invokeMethod(f, "ThisResizing"));
    EXPECT_FALSE(f->MsgIcon()->Picture().isNull());
}

TEST_F(MessageBubbleTest, LayoutOnRoundedForm)
{
    frmBubble* f = frmBubble::Instance();
    HelpBubble* bubble = f->Bubble();
    // The text is one line, 255 twips high, so the layout must measure the rule below from the
    // icon's bottom rather than the text's.
    f->MsgText()->Move(0, 0, 3000, 255); // a one-line text, shorter than the icon
    bubble->setStyle(VelmoraHintbox::buBottomLeft);
    bubble->setAutoSize(true);
    bubble->MakeRoundedForm();
    const int radius = bubble->Radius();
    EXPECT_NEAR(f->MsgIcon()->Top(), radius, 15);
    EXPECT_NEAR(f->MsgIcon()->Left(), radius, 15);
    EXPECT_EQ(f->MsgText()->Top(), f->MsgIcon()->Top());
    // The text starts 580 twips to the right of the icon's left edge.
    EXPECT_NEAR(f->MsgText()->Left(), f->MsgIcon()->Left() + 480 + 100, 15);
    // The rule sits 100 twips below the icon, and the buttons sit another 100 twips below the
    // rule.
    const int lineY = f->MsgIcon()->Top() + f->MsgIcon()->Height() + 100;
    // The line snaps to whole pixels.
    EXPECT_NEAR(f->MsgLine()->Y1(), lineY, 15);
    EXPECT_EQ(f->MsgLine()->Y2(), f->MsgLine()->Y1());
    EXPECT_NEAR(f->MsgLine()->X1(), f->MsgIcon()->Left(), 15);
    EXPECT_NEAR(f->MsgLine()->X2(), f->MsgText()->Left() + f->MsgText()->Width(), 15);
    const int buttonsTop = platform::TopOf(f->Button(0));
    EXPECT_NEAR(buttonsTop, lineY + 100, 15);
    // Button 2 is hidden before the next layout, and the loop below still expects it to move with
    // the other two.
    f->Button(2)->hide();
    const int iconTop = f->MsgIcon()->Top();

    // A top pointer moves everything down by the pointer's band.
    bubble->setStyle(VelmoraHintbox::buTopRight);
    bubble->MakeRoundedForm();
    // The 400-twip band matches the TriangleHeight that Design checks.
    EXPECT_NEAR(f->MsgIcon()->Top() - iconTop, 400, 15);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(platform::TopOf(f->Button(i)) - buttonsTop, 400, 15) << i;

    // Without an icon the text takes the icon's place.
    f->MsgIcon()->Move(f->MsgIcon()->Left(), f->MsgIcon()->Top(), 0, 0);
    bubble->MakeRoundedForm();
    EXPECT_EQ(f->MsgText()->Left(), f->MsgIcon()->Left());
}

TEST_F(MessageBubbleTest, AButtonAnswersAndUnloads)
{
    frmBubble* f = frmBubble::Instance();
    f->Show();
    QSignalSpy unloadAssistant(f, &frmBubble::AssistantUnloadRequested);
    // The answer is a shared value, so it is reset first to make sure the value checked comes from
    // this click.
    hbctl::BubbleAnswer() = 0;
    QTest::keyClick(f->Button(2), Qt::Key_Return);
    // Button index 2 gives the answer 3.
    EXPECT_EQ(hbctl::BubbleAnswer(), 3);
    EXPECT_FALSE(hbctl::IsFormLoaded(f));
    EXPECT_EQ(unloadAssistant.count(), 1);
    // The next message gets a fresh form.
    EXPECT_EQ(frmBubble::Existing(), nullptr);
    QPointer<frmBubble> old(f);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    frmBubble* next = frmBubble::Instance();
    EXPECT_TRUE(hbctl::IsFormLoaded(next));
    // A freshly created form starts with bubble style 0.
    EXPECT_EQ(next->Bubble()->Style(), 0);
}

TEST(BubbleControls, ShowTheAboutBox)
{
    HelpBubble bubble;
    HelpButton button;
    HelpLabel label;
    for (QWidget* control : std::initializer_list<QWidget*>{&bubble, &button, &label}) {
        bool shown = false;
        // The zero-delay timer fires inside the about box's own event loop, finds the visible
        // dialog and closes it with Escape.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<hbctl::AboutDialog*>(w); d && d->isVisible()) {
                    shown = true;
                    QTest::keyClick(d, Qt::Key_Escape);
                }
        });
        QMetaObject::invokeMethod(control, "ShowAboutBox"); // returns when the box has closed
        EXPECT_TRUE(shown) << control->metaObject()->className();
    }
}
