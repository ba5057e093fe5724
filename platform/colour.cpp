// SPDX-License-Identifier: MIT
#include "colour.h"

#include <QGuiApplication>
#include <QPalette>

namespace platform {

namespace {

// Colours of the classic desktop scheme, for roles the palette does not carry and for
// programs that run without a GUI application.
Colour ClassicSystemColour(unsigned index)
{
    // Indexed by the low byte of a system colour.
    static constexpr Colour table[] = {
        Rgb(200, 200, 200), Rgb(0, 0, 0),       Rgb(0, 84, 227),    Rgb(122, 150, 223),
        Rgb(255, 255, 255), Rgb(255, 255, 255), Rgb(0, 0, 0),       Rgb(0, 0, 0),
        Rgb(0, 0, 0),       Rgb(255, 255, 255), Rgb(180, 180, 180), Rgb(244, 247, 252),
        Rgb(171, 171, 171), Rgb(49, 106, 197),  Rgb(255, 255, 255), Rgb(236, 233, 216),
        Rgb(172, 168, 153), Rgb(172, 168, 153), Rgb(0, 0, 0),       Rgb(216, 228, 248),
        Rgb(255, 255, 255), Rgb(113, 111, 100), Rgb(241, 239, 226), Rgb(0, 0, 0),
        Rgb(255, 255, 225),
    };
    // An index past the end of the table gives black.
    return index < std::size(table) ? table[index] : Rgb(0, 0, 0);
}

} // namespace

Colour ResolveColour(Colour c)
{
    // For a plain colour, the high byte is dropped and 0x00BBGGRR is kept.
    if (!IsSystemColour(c))
        return c & 0x00FFFFFFu;
    const unsigned index = c & 0xFFu;
    // Without a GUI application there is no palette, so only the classic table answers.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return ClassicSystemColour(index);

    // Listed indexes come from the desktop palette; any other index falls back to the classic
    // table. For example, syscolour::ButtonFace (0x8000000F) has index 0x0F, which reads the
    // active Button role.
    const QPalette pal = QGuiApplication::palette();
    auto from = [&](QPalette::ColorGroup g, QPalette::ColorRole r) { return FromQColor(pal.color(g, r)); };
    switch (index) {
    case 0x05: return from(QPalette::Active, QPalette::Base);
    case 0x08: return from(QPalette::Active, QPalette::Text);
    case 0x0D: return from(QPalette::Active, QPalette::Highlight);
    case 0x0E: return from(QPalette::Active, QPalette::HighlightedText);
    case 0x0F: return from(QPalette::Active, QPalette::Button);
    case 0x10: return from(QPalette::Active, QPalette::Dark);
    case 0x11: return from(QPalette::Disabled, QPalette::Text);
    case 0x12: return from(QPalette::Active, QPalette::ButtonText);
    case 0x14: return from(QPalette::Active, QPalette::Light);
    case 0x15: return from(QPalette::Active, QPalette::Shadow);
    case 0x16: return from(QPalette::Active, QPalette::Midlight);
    case 0x17: return from(QPalette::Active, QPalette::ToolTipText);
    case 0x18: return from(QPalette::Active, QPalette::ToolTipBase);
    default: return ClassicSystemColour(index);
    }
}

// Swaps red and blue and adds an opaque alpha byte. For example, Rgb(1, 2, 3) = 0x00030201 becomes
// 0xFF010203.
std::uint32_t ToPixel(Colour c)
{
    const Colour r = ResolveColour(c);
    return 0xFF000000u | ((r & 0xFFu) << 16) | (r & 0xFF00u) | ((r >> 16) & 0xFFu);
}

QColor ToQColor(Colour c)
{
    return QColor::fromRgb(ToPixel(c));
}

// The inverse swap. Alpha is dropped, so the result never has the system-colour bit.
Colour FromPixel(std::uint32_t pixel)
{
    return ((pixel >> 16) & 0xFFu) | (pixel & 0xFF00u) | ((pixel & 0xFFu) << 16);
}

Colour FromQColor(const QColor& c)
{
    // Alpha is dropped; only red, green and blue are kept.
    return Rgb(c.red(), c.green(), c.blue());
}

} // namespace platform
