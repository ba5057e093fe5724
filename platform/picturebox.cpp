// SPDX-License-Identifier: MIT
#include "picturebox.h"

#include <QResizeEvent>
#include <QPainter>

namespace platform {

// The box paints every pixel itself, filling with the back colour before drawing the image, so Qt
// is told not to erase it first; mouse tracking delivers move events even with no button held.
PictureBox::PictureBox(QWidget* parent) : Control(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

void PictureBox::setAutoSize(bool on)
{
    autoSize_ = on;
    // Only switching the setting on with a picture present resizes; switching it off keeps the
    // current size.
    if (on && !surface_.Picture().isNull())
        resize(surface_.Picture().size());
}

void PictureBox::setPicture(const QImage& picture)
{
    if (autoSize_ && !picture.isNull())
        resize(picture.size());
    surface_.setPicture(picture);
    update();
}

void PictureBox::Refresh()
{
    update();
}

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QImage& img = surface_.Image();
    // The fill covers whatever the image does not reach, which the opaque-paint attribute leaves
    // undrawn.
    p.fillRect(rect(), ToQColor(surface_.BackColor()));
    p.drawImage(0, 0, img);
}

void PictureBox::resizeEvent(QResizeEvent* event)
{
    // The persistent bitmap follows the box, keeping what was drawn.
    surface_.ResizePx(event->size().width(), event->size().height());
    QWidget::resizeEvent(event);
}

} // namespace platform
