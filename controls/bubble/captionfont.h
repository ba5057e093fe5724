// SPDX-License-Identifier: MIT
#pragma once

// The font the button and the link label draw their captions with: the chosen face at its
// character height (20 x points / twips per pixel, in pixels), heavier when bold. A face
// that is not bold keeps the normal weight: asking a lighter one picks the family's
// thinnest face where several weights are installed, and the caption becomes a hairline.

#include "platform/numeric.h"
#include "platform/screen.h"

#include <QFont>

#include <algorithm>

namespace hbctl {

inline QFont CaptionFont(const QFont& f)
{
    QFont out(f.family());
    const double points = f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() * 72.0 / 96.0;
    out.setPixelSize(std::max(1, static_cast<int>(platform::RoundHalfEven(20.0 * points / platform::Screen::TwipsPerPixelY()))));
    out.setWeight(f.bold() ? QFont::Black : QFont::Normal);
    out.setItalic(f.italic());
    out.setUnderline(f.underline());
    out.setStrikeOut(f.strikeOut());
    return out;
}

} // namespace hbctl
