// SPDX-License-Identifier: MIT
#include "platform/colour.h"

#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

using namespace platform;

// Checks the colour helpers: packed values keep red in the low byte, pixels add a full alpha byte,
// and system colour indices resolve through the application palette.
TEST(Colour, BgrLayout)
{
    // Rgb(255, 0, 253) packs as 0x00FD00FF, with blue in the third byte.
    EXPECT_EQ(Rgb(255, 0, 253), 0x00FD00FFu);
    EXPECT_EQ(ToPixel(Rgb(1, 2, 3)), 0xFF010203u);
    EXPECT_EQ(FromPixel(0xFF010203u), Rgb(1, 2, 3));
    EXPECT_EQ(ToQColor(0x00C0FFFF), QColor(255, 255, 192));
    EXPECT_EQ(FromQColor(QColor(10, 20, 30)), Rgb(10, 20, 30));
}

TEST(Colour, SystemColoursFollowThePalette)
{
    const QColor button = QGuiApplication::palette().color(QPalette::Active, QPalette::Button);
    EXPECT_EQ(ToQColor(syscolour::ButtonFace), button);
    EXPECT_FALSE(IsSystemColour(ResolveColour(syscolour::ActiveCaption)));
    // An index the palette has no role for still gives a colour.
    EXPECT_EQ(ResolveColour(0x800000FFu), Rgb(0, 0, 0));
}
