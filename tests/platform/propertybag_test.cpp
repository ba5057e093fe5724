// SPDX-License-Identifier: MIT
#include "platform/propertybag.h"

#include <QFont>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform;

// Tests the property bag. A value equal to its default is not stored, and reading an absent key
// gives the default. Keys match without regard to case. Fonts are stored even when equal to the
// default, and keys keep the order they were written in. A bag saved as JSON and loaded back keeps
// each value's type, from short and bool to fonts and images, and text that is no bag is refused.
TEST(PropertyBag, DefaultsAreLeftOutAndReadBack)
{
    PropertyBag bag;
    // Only Style differs from its default, so it is the only key stored.
    bag.WriteProperty(QStringLiteral("Radius"), QVariant::fromValue<short>(130), QVariant::fromValue<short>(130));
    bag.WriteProperty(QStringLiteral("Style"), 3, 0);
    bag.WriteProperty(QStringLiteral("AutoSize"), false, false);
    bag.WriteProperty(QStringLiteral("Caption"), QStringLiteral("Ok"), QStringLiteral("Ok"));
    bag.WriteProperty(QStringLiteral("BackColor"), 0xC0FFFF, 0xC0FFFF);
    EXPECT_EQ(bag.Keys(), QStringList{QStringLiteral("Style")});
    // Radius was left out, so the default passed here is returned.
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("Radius"), 130).toInt(), 130);
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("style"), 0).toInt(), 3); // keys ignore case
}

TEST(PropertyBag, FontsAreAlwaysWrittenAndOrderIsKept)
{
    PropertyBag bag;
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(8.25);
    f.setBold(true);
    bag.WriteProperty(QStringLiteral("B"), 2, 0);
    // Written although it equals its default, and kept between B and A in write order.
    bag.WriteProperty(QStringLiteral("Font"), f, f);
    bag.WriteProperty(QStringLiteral("A"), 1, 0);
    EXPECT_EQ(bag.Keys(), (QStringList{"B", "Font", "A"}));
}

TEST(PropertyBag, JsonRoundTripKeepsKindsAndOrder)
{
    PropertyBag bag;
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPointSizeF(12);
    f.setItalic(true);
    f.setUnderline(true);
    QImage icon(4, 4, QImage::Format_RGB32);
    icon.fill(Qt::red);
    bag.WriteProperty(QStringLiteral("Sleep"), 2.5, 0.0);
    // Stored as a short, and read back as a short after the round trip rather than as a wider
    // integer.
    bag.WriteProperty(QStringLiteral("Steps"), QVariant::fromValue<short>(20), QVariant::fromValue<short>(10));
    // A value with the top bit set, written as a negative int, must come back with the same bits.
    bag.WriteProperty(QStringLiteral("Colour"), static_cast<int>(0x80000002u), 0);
    bag.WriteProperty(QStringLiteral("On"), true, false);
    // The non-ASCII text checks that the file keeps its characters.
    bag.WriteProperty(QStringLiteral("Title"), QStringLiteral("Grüße"), QString());
    bag.WriteProperty(QStringLiteral("Font"), f, QVariant());
    bag.WriteProperty(QStringLiteral("Icon"), icon, QVariant());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("form.json"));
    ASSERT_TRUE(bag.SaveFile(path));
    PropertyBag back;
    ASSERT_TRUE(back.LoadFile(path));
    EXPECT_EQ(back.Keys(), bag.Keys());
    EXPECT_EQ(back.ReadProperty(QStringLiteral("Sleep")).toDouble(), 2.5);
    EXPECT_EQ(back.ReadProperty(QStringLiteral("Steps")).metaType().id(), QMetaType::Short);
    EXPECT_EQ(static_cast<unsigned>(back.ReadProperty(QStringLiteral("Colour")).toInt()), 0x80000002u);
    EXPECT_EQ(back.ReadProperty(QStringLiteral("On")).metaType().id(), QMetaType::Bool);
    EXPECT_EQ(back.ReadProperty(QStringLiteral("Title")).toString(), QStringLiteral("Grüße"));
    const QFont g = back.ReadProperty(QStringLiteral("Font")).value<QFont>();
    EXPECT_EQ(g.family(), f.family());
    EXPECT_EQ(g.pointSizeF(), 12);
    EXPECT_TRUE(g.italic() && g.underline() && !g.bold());
    EXPECT_EQ(back.ReadProperty(QStringLiteral("Icon")).value<QImage>().convertToFormat(QImage::Format_RGB32), icon);
}

TEST(PropertyBag, TextThatIsNoBagIsRefused)
{
    PropertyBag bag;
    // Malformed JSON, a top-level object and an entry with only a type are each refused, leaving
    // the bag empty.
    EXPECT_FALSE(bag.FromJson("{not json"));
    EXPECT_FALSE(bag.FromJson("{\"a\": 1}"));
    EXPECT_FALSE(bag.FromJson("[{\"type\": \"bool\"}]"));
    EXPECT_EQ(bag.Count(), 0);
    // A path that cannot be opened fails the load.
    EXPECT_FALSE(bag.LoadFile(QStringLiteral("/nonexistent/form.json")));
}
