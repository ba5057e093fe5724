// SPDX-License-Identifier: MIT
#pragma once

// Turns the images that image editors export (animated GIFs, sprite sheets) into what an
// animation of a resource file holds: one strip of equal frames side by side and a course.
// The assistant draws frames opaque, so transparency is flattened here onto the colour
// the character stands on; every failure throws platform::Error.

#include <QImage>
#include <QList>
#include <QRgb>
#include <QString>

namespace resmith {

// The frame surface's background in the standard style: a transparent pixel becomes
// this, so a character drawn on nothing looks as if it stood on the window itself.
inline constexpr QRgb kDefaultBackColor = 0xFFEFEFEF;

// Display times a course can carry.
inline constexpr int kMaxFrameTimeMs = 65535;
// A GIF delay below this is shown as kSlowGifDelayMs, as web browsers do: many editors
// write 0 or 10 ms meaning "as fast as the viewer likes", and 0 would stop the course.
inline constexpr int kMinGifDelayMs = 20;
inline constexpr int kSlowGifDelayMs = 100;
// Widest strip written (BMP readers and the window's surface take this safely).
inline constexpr int kMaxStripWidthPx = 32767;

struct FrameStrip {
    QImage strip;         // frames side by side, opaque (Format_RGB32)
    int frameWidth = 0;   // pixels
    int frameHeight = 0;  // pixels
    QList<int> timesMs;   // display time of each frame
    bool repeats = true;  // false: the course rests on its last frame
    int FrameCount() const { return static_cast<int>(timesMs.size()); }
};

// The image with every pixel composed over back (alpha blended), fully opaque.
QImage Flatten(const QImage& image, QRgb back);

// Every frame of an animated (or still) GIF, with the GIF's own delays. A GIF that does
// not loop plays once and rests on its last frame.
FrameStrip ReadGifAnimation(const QString& path, QRgb back);

// A sheet cut into columns × rows equal cells, read left to right, top to bottom; each
// frame is shown timeMs.
FrameStrip CutSpriteSheet(const QString& path, int columns, int rows, int timeMs, QRgb back);

// The course of a strip: "1;t1,2;t2,…", the last time 0 when it does not repeat.
QString CourseOf(const FrameStrip& frames);

} // namespace resmith
