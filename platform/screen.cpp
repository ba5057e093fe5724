// SPDX-License-Identifier: MIT
#include "screen.h"

#include "numeric.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

namespace {

// Logical DPI set by OverrideLogicalDpi; zero or a negative value means the primary screen's own
// DPI is used instead.
int g_dpiOverride = 0;

QScreen* Primary()
{
    // Without a QGuiApplication there is no screen, and callers fall back to 96 DPI and a 1024x768
    // geometry.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    return QGuiApplication::primaryScreen();
}

int TwipsFromDpi(double dpi)
{
    // A non-positive DPI gives 15, the value at 96 DPI.
    if (dpi <= 0)
        return 15;
    // Halves round to even and the result is at least 1: 96 DPI gives 15, 120 gives 12, and 2880
    // gives 0.5, which rounds to 0 and becomes 1.
    return std::max<int>(1, static_cast<int>(RoundHalfEven(1440.0 / dpi)));
}

} // namespace

int Screen::TwipsPerPixelX()
{
    if (g_dpiOverride > 0)
        return TwipsFromDpi(g_dpiOverride);
    QScreen* s = Primary();
    return TwipsFromDpi(s ? s->logicalDotsPerInchX() : 96.0);
}

int Screen::TwipsPerPixelY()
{
    if (g_dpiOverride > 0)
        return TwipsFromDpi(g_dpiOverride);
    QScreen* s = Primary();
    return TwipsFromDpi(s ? s->logicalDotsPerInchY() : 96.0);
}

QRect Screen::GeometryPx()
{
    QScreen* s = Primary();
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

QRect Screen::WorkAreaPx()
{
    QScreen* s = Primary();
    return s ? s->availableGeometry() : GeometryPx();
}

int Screen::WidthPx() { return GeometryPx().width(); }
int Screen::HeightPx() { return GeometryPx().height(); }

int Screen::ToPixelsX(double twips)
{
    // At 15 twips per pixel, 22.5 twips is 1.5 and rounds to 2, while 37.5 twips is 2.5 and also
    // rounds to 2.
    return static_cast<int>(RoundHalfEven(twips / TwipsPerPixelX()));
}

int Screen::ToPixelsY(double twips)
{
    return static_cast<int>(RoundHalfEven(twips / TwipsPerPixelY()));
}

void Screen::OverrideLogicalDpi(int dpi) { g_dpiOverride = dpi; }

bool Screen::PlacesWindows()
{
    // Matched by prefix, so every platform plugin whose name starts with "wayland" counts as not
    // placing windows.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace platform
