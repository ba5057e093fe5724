// SPDX-License-Identifier: MIT
// A host links only the shared library: the public controls must be reachable through it,
// and source written when the choices were plain numbers still compiles and works.
#include "controls/assistant/helpassistent.h"
#include "controls/bubble/helpbubble.h"
#include "controls/bubble/helpbutton.h"
#include "controls/bubble/helplabel.h"
#include "controls/version.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(SharedLibrary, ExportsThePublicControls)
{
    HelpAssistent assistant;
    HelpBubble bubble;
    HelpButton button;
    HelpLabel label;
    bubble.setStyle(VelmoraHintbox::buNone);
    EXPECT_EQ(bubble.Style(), 8);
    EXPECT_EQ(button.Caption(), QStringLiteral("HelpButton"));
    EXPECT_EQ(label.Caption(), QStringLiteral("HelpLabel"));
    EXPECT_EQ(assistant.AssistTitle(), QStringLiteral("DiveVud"));
    EXPECT_STRNE(HbctlVersion(), "");
    EXPECT_STREQ(bubble.metaObject()->className(), "HelpBubble");
    EXPECT_STREQ(assistant.metaObject()->className(), "HelpAssistent");
}

// Hosts written when Aligment, Style and MousePointer were int: numbers in, numbers out,
// int-typed handlers, and QWidget's own setStyle still reachable.
TEST(SharedLibrary, NumbersStillServeWhereTheChoicesWereInt)
{
    HelpBubble bubble;
    HelpButton button;
    HelpLabel label;

    button.setAligment(2);
    const int aligment = button.Aligment();
    EXPECT_EQ(aligment, 2);
    button.setMousePointer(11);
    const int pointer = button.MousePointer();
    EXPECT_EQ(pointer, 11);

    label.setStyle(1);
    const int labelStyle = label.Style();
    EXPECT_EQ(labelStyle, 1);
    label.setMousePointer(99);
    EXPECT_EQ(label.MousePointer(), VelmoraHintbox::mpCustom);

    int changedFrom = -1;
    int changedTo = -1;
    QObject::connect(&bubble, &HelpBubble::StyleChange, [&](int OldStyle, int NewStyle) {
        changedFrom = OldStyle;
        changedTo = NewStyle;
    });
    bubble.setStyle(0); // the number, not a null QStyle*
    bubble.setStyle(3);
    const int bubbleStyle = bubble.Style();
    EXPECT_EQ(bubbleStyle, 3);
    EXPECT_EQ(changedFrom, 0);
    EXPECT_EQ(changedTo, 3);
    // A number outside the enumeration is kept, as before.
    bubble.setStyle(42);
    EXPECT_EQ(static_cast<int>(bubble.Style()), 42);
    bubble.setMousePointer(7);
    EXPECT_EQ(bubble.MousePointer(), 7);

    bubble.setStyle(static_cast<QStyle*>(nullptr)); // QWidget::setStyle
    EXPECT_EQ(static_cast<int>(bubble.Style()), 42);
}
