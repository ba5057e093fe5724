// SPDX-License-Identifier: MIT
#pragma once

// What the animation player needs of the surface a character is drawn on, and nothing
// more: the assistant window is one such view, a test's recorder another. No widget
// header may come in here: a view without widgets (a scene graph item, an offscreen
// recorder) implements it as well.

#include <QImage>
#include <QRect>

namespace hbctl {

class AnimationView {
public:
    virtual ~AnimationView() = default;
    /// Shows `region` of `strip` (pixels) at the view's top-left corner over its background;
    /// an empty region shows the background alone.
    virtual void ShowFrame(const QImage& strip, const QRect& region) = 0;
    /// The view's scale (twips per pixel, across and down): frame sizes come in twips.
    virtual int TwipsPerPixelX() const = 0;
    virtual int TwipsPerPixelY() const = 0;
};

} // namespace hbctl
