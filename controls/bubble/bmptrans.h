// SPDX-License-Identifier: MIT
#pragma once

// Recolours bitmaps: a copy of a picture with every pixel of one colour replaced by
// another, made with the mask technique for transparent bitmaps.

#include "platform/colour.h"
#include "platform/picture.h"
#include "platform/surface.h"

#include <QWidget>

namespace platform {
class PictureBox;
}

namespace hbctl {

class BMPTrans : public QWidget {
    Q_OBJECT

public:
    explicit BMPTrans(QWidget* parent = nullptr);

    // A new picture of the source's size in which every pixel of exactly oldColor is
    // newColor; the source is not changed.
    platform::Picture CreateTransparentBitmap(const platform::Picture& source, platform::Colour oldColor,
                                              platform::Colour newColor);

    // Paints the w x h block of the source at (sx, sy) onto the destination at (dx, dy),
    // leaving the destination unchanged where the source has the transparent colour.
    // Pixels; a missing destination draws nothing.
    static void PaintTransparent(platform::Surface* destination, int dx, int dy, platform::Surface* source, int sx,
                                 int sy, int width, int height, platform::Colour transparent);

private:
    platform::Surface picSource_;
    platform::Surface picResult_;
    platform::PictureBox* Picture1 = nullptr;
};

} // namespace hbctl
