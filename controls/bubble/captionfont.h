#pragma once

// The font the button and the link label draw their captions with: the chosen face at its
// character height (20 x points / twips per pixel, in pixels), heavier when bold and
// lighter when not. Where the face has no light weight but a much thinner one, the regular
// weight is taken, as the old desktop did: a hairline caption is hard to read.

#include "platform/numeric.h"
#include "platform/screen.h"

#include <QFont>
#include <QFontInfo>

#include <algorithm>

namespace hbctl {

inline QFont CaptionFont(const QFont& f)
{
    QFont out(f.family());
    const double points = f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() * 72.0 / 96.0;
    out.setPixelSize(std::max(1, static_cast<int>(platform::RoundHalfEven(20.0 * points / platform::Screen::TwipsPerPixelY()))));
    out.setWeight(f.bold() ? QFont::Black : QFont::Light);
    out.setItalic(f.italic());
    out.setUnderline(f.underline());
    out.setStrikeOut(f.strikeOut());
    if (!f.bold() && QFontInfo(out).weight() < QFont::Light)
        out.setWeight(QFont::Normal);
    return out;
}

} // namespace hbctl
