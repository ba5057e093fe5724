// SPDX-License-Identifier: MIT
#include "image.h"

#include <QPainter>

namespace platform {

// Both constructors in the drawing path start from the control's own constructor, so Image adds
// only its background handling here.
Image::Image(QWidget* parent) : Control(parent)
{
    // paintEvent draws only the picture and never fills the widget, so Qt is told not to clear the
    // background before painting.
    setAttribute(Qt::WA_NoSystemBackground);
}

void Image::setPicture(const QImage& picture)
{
    picture_ = picture;
    // A null picture leaves the current size alone, so clearing the picture does not shrink the
    // control to zero.
    if (!stretch_ && !picture_.isNull())
        resize(picture_.size());
    update();
}

void Image::setStretch(bool on)
{
    stretch_ = on;
    // Turning stretch off snaps the control back to the picture's own size; turning it on keeps
    // whatever size the control has.
    if (!stretch_ && !picture_.isNull())
        resize(picture_.size());
    update();
}

void Image::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    QPainter p(this);
    if (stretch_)
        p.drawImage(rect(), picture_);
    else
        p.drawImage(0, 0, picture_);
}

} // namespace platform
