// SPDX-License-Identifier: MIT
// A host links only the shared library: the public controls must be reachable through it.
#include "controls/bubble/helpbubble.h"
#include "controls/bubble/helpbutton.h"
#include "controls/bubble/helplabel.h"
#include "controls/version.h"

#include <gtest/gtest.h>

TEST(SharedLibrary, ExportsThePublicControls)
{
    HelpBubble bubble;
    HelpButton button;
    HelpLabel label;
    bubble.setStyle(VelmoraHintbox::buNone);
    EXPECT_EQ(bubble.Style(), 8);
    EXPECT_EQ(button.Caption(), QStringLiteral("HelpButton"));
    EXPECT_EQ(label.Caption(), QStringLiteral("HelpLabel"));
    EXPECT_STRNE(HbctlVersion(), "");
    EXPECT_STREQ(bubble.metaObject()->className(), "HelpBubble");
}
