// SPDX-License-Identifier: MIT
#pragma once

// Colours as the controls store them: 0x00BBGGRR, or a system colour 0x800000nn.

#include <QColor>

#include <cstdint>

namespace platform {

using Colour = std::uint32_t;

constexpr Colour Rgb(int r, int g, int b)
{
    return static_cast<Colour>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

constexpr bool IsSystemColour(Colour c)
{
    return (c & 0x80000000u) != 0;
}

// System colour indexes that the controls use.
namespace syscolour {
inline constexpr Colour ScrollBar = 0x80000000u;
inline constexpr Colour Desktop = 0x80000001u;
inline constexpr Colour ActiveCaption = 0x80000002u;
inline constexpr Colour InactiveCaption = 0x80000003u;
inline constexpr Colour Menu = 0x80000004u;
inline constexpr Colour Window = 0x80000005u;
inline constexpr Colour WindowFrame = 0x80000006u;
inline constexpr Colour MenuText = 0x80000007u;
inline constexpr Colour WindowText = 0x80000008u;
inline constexpr Colour CaptionText = 0x80000009u;
inline constexpr Colour ButtonFace = 0x8000000Fu;
inline constexpr Colour ButtonShadow = 0x80000010u;
inline constexpr Colour GrayText = 0x80000011u;
inline constexpr Colour ButtonText = 0x80000012u;
inline constexpr Colour Highlight = 0x8000000Du;
inline constexpr Colour HighlightText = 0x8000000Eu;
inline constexpr Colour ButtonHighlight = 0x80000014u;
inline constexpr Colour InfoText = 0x80000017u;
inline constexpr Colour InfoBackground = 0x80000018u;
} // namespace syscolour

// A system colour becomes the desktop palette's colour for that role; anything else
// is taken as 0x00BBGGRR (the high byte ignored).
Colour ResolveColour(Colour c);
QColor ToQColor(Colour c);
// 0xFFRRGGBB pixel value of a colour, as QImage::Format_RGB32 stores it.
std::uint32_t ToPixel(Colour c);
Colour FromQColor(const QColor& c);
Colour FromPixel(std::uint32_t pixel);

} // namespace platform
