// SPDX-License-Identifier: MIT
#pragma once

// The screen as the controls measure it: positions and sizes in twips (1/1440 inch),
// converted to pixels with the twips per pixel of the primary screen's logical DPI.

#include <QPoint>
#include <QRect>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace platform {

class Screen {
public:
    // 1440 / logical DPI, rounded; 15 at 96 DPI.
    static int TwipsPerPixelX();
    static int TwipsPerPixelY();
    // Size of the primary screen.
    static int WidthPx();
    static int HeightPx();
    static int Width() { return WidthPx() * TwipsPerPixelX(); }
    static int Height() { return HeightPx() * TwipsPerPixelY(); }
    static QRect GeometryPx();
    // The primary screen without the desktop's panels.
    static QRect WorkAreaPx();

    // Twips -> whole pixels (halves to even) and back.
    static int ToPixelsX(double twips);
    static int ToPixelsY(double twips);
    // A window placed at the far end of the 32-bit twips range lies beyond it in twips:
    // the result stops at the range's ends.
    static int ToTwipsX(int px) { return Saturated(std::int64_t{px} * TwipsPerPixelX()); }
    static int ToTwipsY(int px) { return Saturated(std::int64_t{px} * TwipsPerPixelY()); }

    // Whether the window system lets the program place top-level windows and read the
    // screen back (not on Wayland): effects drawn in windows of their own need both.
    static bool PlacesWindows();

    // Tests and programs without a screen may fix the DPI; 0 goes back to the screen's.
    static void OverrideLogicalDpi(int dpi);

private:
    static int Saturated(std::int64_t v)
    {
        return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
};

} // namespace platform
