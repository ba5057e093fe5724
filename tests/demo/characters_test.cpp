// SPDX-License-Identifier: MIT
// The demo's characters as the build makes them: Sprout's "!Demo.anr" and its companion's
// "Pim.anr" open clean, Pim can do everything Sprout can and talks with a full set of
// beak shapes; the pictures drawn at twice the size are exactly twice as large and show
// the same picture, drawn anew rather than blown up; the alpha versions show it too.

#include "controls/window/animationloader.h"
#include "controls/window/mouth.h"
#include "storage/storage.h"
#include "tools/hbview/resourcereport.h"

#include "tests/support/testing.h"

#include <QDir>
#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

const QString kSproutFile = QStringLiteral(HB_DEMO_RESOURCE);
const QString kPimFile = QStringLiteral(HB_COMPANION_RESOURCE);
const QString kSproutDir = QStringLiteral(HB_SPROUT_DIR);
const QString kPimDir = QStringLiteral(HB_COMPANION_DIR);
const QRgb kBackground = qRgb(239, 239, 239);

QSet<QString> AnimationNames(const hbview::ResourceReport& report)
{
    QSet<QString> names;
    for (const hbview::AnimationEntry& a : report.animations)
        names.insert(a.name.toLower());
    return names;
}

QString Info(const hbview::ResourceReport& report, const QString& key)
{
    for (const auto& [name, text] : report.info)
        if (name == key)
            return text;
    return {};
}

TEST(DemoCharacters, BothFilesOpenCleanAndPimHasEveryAnimationSproutHas)
{
    const hbview::ResourceReport sprout = hbview::CheckResourceFile(kSproutFile);
    const hbview::ResourceReport pim = hbview::CheckResourceFile(kPimFile);
    ASSERT_TRUE(sprout.opened) << sprout.problems.join('\n').toStdString();
    ASSERT_TRUE(pim.opened) << pim.problems.join('\n').toStdString();
    EXPECT_TRUE(sprout.problems.isEmpty()) << sprout.problems.join('\n').toStdString();
    EXPECT_TRUE(pim.problems.isEmpty()) << pim.problems.join('\n').toStdString();

    // What the request queue and idling look for must be there for both characters.
    const QSet<QString> sproutNames = AnimationNames(sprout), pimNames = AnimationNames(pim);
    for (const char* needed : {"moveleft", "moveright", "moveup", "movedown", "gestureleft", "gestureright",
                               "gestureup", "gesturedown", "talk"})
        EXPECT_TRUE(sproutNames.contains(QLatin1String(needed))) << needed;
    EXPECT_TRUE(std::any_of(pimNames.cbegin(), pimNames.cend(), [](const QString& n) { return n.startsWith("idle"); }));
    for (const QString& name : sproutNames)
        EXPECT_TRUE(pimNames.contains(name)) << "Pim.anr lacks " << name.toStdString();

    // Beside each other the two stand on frames of one size.
    EXPECT_EQ(Info(pim, "Width"), Info(sprout, "Width"));
    EXPECT_EQ(Info(pim, "Height"), Info(sprout, "Height"));
    EXPECT_NE(Info(pim, "FileDescription"), Info(sprout, "FileDescription"));
}

TEST(DemoCharacters, EachTalksWithNineMouthShapesInsideItsFrame)
{
    for (const QString& file : {kSproutFile, kPimFile}) {
        SCOPED_TRACE(file.toStdString());
        storage::Storage s;
        s.setPathSeparator(QStringLiteral("\\"));
        s.setErrorToEvent(false);
        s.setFlagReadWrite(0);
        s.setFlagShare(1);
        ASSERT_NO_THROW(s.Open(file));
        hbctl::StorageSource source(s);
        const hbctl::MouthSet set = hbctl::ReadMouthSet(QStringLiteral("Talk"), source);
        ASSERT_FALSE(set.IsEmpty());
        const QRect frame(0, 0, 128, 128);
        for (std::size_t v = 0; v < set.shapes.size(); ++v) {
            ASSERT_FALSE(set.shapes[v].isNull()) << "shape " << v;
            EXPECT_TRUE(frame.contains(QRect(set.position, set.shapes[v].size()))) << "shape " << v;
            // See-through round the mouth, opaque in its middle.
            const QImage& shape = set.shapes[v];
            EXPECT_EQ(qAlpha(shape.pixel(0, 0)), 0) << "shape " << v;
            EXPECT_EQ(qAlpha(shape.pixel(shape.width() / 2, shape.height() / 2)), 255) << "shape " << v;
        }
        s.Close();
    }
}

// Every strip and mouth picture charactergen wrote at the normal size, by its base name.
QStringList Pictures(const QString& dir)
{
    QStringList names;
    for (const QString& file : QDir(dir).entryList({QStringLiteral("*.bmp")}, QDir::Files, QDir::Name)) {
        if (file.contains(QLatin1Char('@')) || file == QLatin1String("legal.bmp"))
            continue;
        names << file.chopped(4);
    }
    return names;
}

QImage Load(const QString& path)
{
    QImage image(path);
    image.setDevicePixelRatio(1);
    return image;
}

// The mouth pictures' see-through colour.
const QRgb kKey = qRgb(255, 0, 255);

// How far two pictures of one size differ: the share of the pixels compared whose largest
// channel difference is above `tolerance`. Pixels with the key colour in either are not
// compared, nor those `skip` names.
double DifferingShare(const QImage& a, const QImage& b, int tolerance,
                      const std::function<bool(int, int)>& skip = nullptr)
{
    qint64 compared = 0, differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y) | 0xff000000, q = b.pixel(x, y) | 0xff000000;
            if (p == kKey || q == kKey || (skip && skip(x, y)))
                continue;
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
            ++compared;
            differing += d > tolerance;
        }
    return compared ? static_cast<double>(differing) / static_cast<double>(compared) : 1.0;
}

// The largest DifferingShare of one frame of two strips of frames `width` pixels wide: a
// small part of one frame drawn wrong stands out.
double WorstFrame(const QImage& a, const QImage& b, int width, int tolerance)
{
    double worst = 0;
    for (int x = 0; x + width <= a.width(); x += width)
        worst = std::max(worst, DifferingShare(a.copy(x, 0, width, a.height()), b.copy(x, 0, width, b.height()),
                                               tolerance));
    return worst;
}

// Each 2 × 2 block averaged into one pixel; a block that has the key colour keeps it.
QImage Halved(const QImage& big)
{
    QImage small(big.width() / 2, big.height() / 2, QImage::Format_RGB32);
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x) {
            int r = 0, g = 0, b = 0;
            bool key = false;
            for (int k = 0; k < 4; ++k) {
                const QRgb p = big.pixel(2 * x + k % 2, 2 * y + k / 2) | 0xff000000;
                key = key || p == kKey;
                r += qRed(p);
                g += qGreen(p);
                b += qBlue(p);
            }
            small.setPixel(x, y, key ? kKey : qRgb((r + 2) / 4, (g + 2) / 4, (b + 2) / 4));
        }
    return small;
}

// The alpha picture over the window's colour.
QImage OnBackground(const QImage& alpha)
{
    QImage out(alpha.size(), QImage::Format_RGB32);
    const QImage src = alpha.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            const QRgb p = src.pixel(x, y);
            const int a = qAlpha(p);
            auto mix = [&](int c, int bg) { return (c * a + bg * (255 - a) + 127) / 255; };
            out.setPixel(x, y, qRgb(mix(qRed(p), qRed(kBackground)), mix(qGreen(p), qGreen(kBackground)),
                                    mix(qBlue(p), qBlue(kBackground))));
        }
    return out;
}

TEST(DemoCharacters, DoubleSizeAndAlphaPicturesMatchTheNormalOnes)
{
    // Pim has a strip of each name Sprout has, and the same mouth shapes.
    EXPECT_EQ(Pictures(kPimDir), Pictures(kSproutDir));
    for (const QString& dir : {kSproutDir, kPimDir}) {
        const QStringList pictures = Pictures(dir);
        EXPECT_TRUE(pictures.contains(QLatin1String("run")) && pictures.contains(QLatin1String("mouth_rest")))
            << dir.toStdString();
        for (const QString& name : pictures) {
            SCOPED_TRACE((dir + QLatin1Char('/') + name).toStdString());
            const QString base = QDir(dir).filePath(name);
            const QImage normal = Load(base + ".bmp");
            const QImage twice = Load(base + "@2x.bmp");
            const QImage alpha = Load(base + ".png");
            const QImage alphaTwice = Load(base + "@2x.png");
            ASSERT_FALSE(normal.isNull());
            ASSERT_FALSE(twice.isNull());
            ASSERT_FALSE(alpha.isNull());
            ASSERT_FALSE(alphaTwice.isNull());
            ASSERT_EQ(twice.size(), normal.size() * 2);
            ASSERT_EQ(alpha.size(), normal.size());
            ASSERT_EQ(alphaTwice.size(), twice.size());
            EXPECT_FALSE(normal.hasAlphaChannel());
            EXPECT_FALSE(twice.hasAlphaChannel());
            ASSERT_TRUE(alpha.hasAlphaChannel());
            ASSERT_TRUE(alphaTwice.hasAlphaChannel());
            // A corner is background: see-through in the alpha pictures.
            EXPECT_EQ(qAlpha(alpha.pixel(alpha.width() - 1, 0)), 0);
            EXPECT_EQ(qAlpha(alphaTwice.pixel(alphaTwice.width() - 1, 0)), 0);

            // The same picture: halved, each frame of the double one differs from the
            // normal one only at anti-aliased edges. And it was drawn at its size: its
            // edges are sharper than the normal picture's blown up (which differs from it
            // in under 0.1 % of the pixels; drawn anew, in over 4 %).
            const bool mouth = name.startsWith(QLatin1String("mouth_"));
            const int frame = mouth ? normal.width() : normal.height();
            EXPECT_LT(WorstFrame(Halved(twice), normal, frame, 40), 0.01);
            const QImage blownUp = normal.scaled(twice.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            EXPECT_GT(DifferingShare(twice, blownUp, 24), 0.01);
            // Over the window's colour the alpha pictures look like the opaque ones; the
            // mouths where they are opaque (the rest is see-through in both).
            auto seeThrough = [mouth](const QImage& a) {
                return [mouth, a](int x, int y) { return mouth && qAlpha(a.pixel(x, y)) < 255; };
            };
            EXPECT_LT(DifferingShare(OnBackground(alpha), normal, 40, seeThrough(alpha)), 0.01);
            EXPECT_LT(DifferingShare(OnBackground(alphaTwice), twice, 40, seeThrough(alphaTwice)), 0.01);
        }
    }
}

} // namespace
