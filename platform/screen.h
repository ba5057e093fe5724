// SPDX-License-Identifier: MIT
#pragma once

// The screen as the controls measure it: positions and sizes in twips (1/1440 inch),
// converted to pixels with the twips per pixel of the primary screen's logical DPI.

#include <QPoint>
#include <QRect>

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
    static int ToTwipsX(int px) { return px * TwipsPerPixelX(); }
    static int ToTwipsY(int px) { return px * TwipsPerPixelY(); }

    // Whether the window system lets the program place top-level windows and read the
    // screen back (not on Wayland): effects drawn in windows of their own need both.
    static bool PlacesWindows();

    // Tests and programs without a screen may fix the DPI; 0 goes back to the screen's.
    static void OverrideLogicalDpi(int dpi);
};

} // namespace platform
