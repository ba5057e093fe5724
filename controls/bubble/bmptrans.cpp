// SPDX-License-Identifier: MIT
#include "bmptrans.h"

#include "platform/numeric.h"
#include "platform/picturebox.h"
#include "platform/raster.h"
#include "platform/screen.h"

#include <QPainter>
#include <QResizeEvent>

namespace hbctl {

using platform::BitBlt;
using platform::Dc;
using platform::Rop;

namespace {

// Twips, turned into pixels by the screen's scale when the fixed size is set.
constexpr int kFixedWidthTw = 795;
constexpr int kFixedHeightTw = 660;

// The control's look in a designer: a small swatch with a key colour being swapped.
QImage DesignerPicture()
{
    // A 32-pixel square: the left half is the key colour, the right half the replacement, inside a
    // one-pixel black frame.
    QImage img(32, 32, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(2, 2, 14, 28, QColor(255, 0, 255));
    p.fillRect(16, 2, 14, 28, QColor(40, 110, 200));
    p.setPen(Qt::black);
    p.drawRect(1, 1, 29, 29);
    return img;
}

} // namespace

BMPTrans::BMPTrans(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BMPTrans1"));
    picSource_.setScaleMode(platform::Surface::ScaleMode::Pixels);
    picSource_.setBackColor(platform::Rgb(255, 255, 255));
    picResult_.setScaleMode(platform::Surface::ScaleMode::Pixels);
    Picture1 = new platform::PictureBox(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoSize(true);
    Picture1->setPicture(DesignerPicture());
    // Only a designer shows it, at a size that never changes.
    setFixedSize(platform::Screen::ToPixelsX(kFixedWidthTw), platform::Screen::ToPixelsY(kFixedHeightTw));
    // Kept hidden: the control is used for its methods and shows only in a designer.
    hide();
}

// The result is made by painting the source over a surface filled with newColor, with oldColor
// treated as transparent, so exactly those pixels show the fill. For example, a 2x1 picture of
// magenta and blue, with oldColor magenta and newColor green, gives green and blue.
platform::Picture BMPTrans::CreateTransparentBitmap(const platform::Picture& source, platform::Colour oldColor,
                                                    platform::Colour newColor)
{
    // The source takes its picture's size; the result is that size, cleared to the new colour.
    const QImage& image = source.Image();
    picSource_.ResizePx(image.width(), image.height());
    // A picture in another format is converted to RGB32 first; the caller's picture is never
    // written to.
    picSource_.setPicture(image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32));
    picResult_.ResizePx(picSource_.WidthPx(), picSource_.HeightPx());
    picResult_.setBackColor(newColor);

    const int w = platform::ToInt16(picSource_.WidthPx());
    const int h = platform::ToInt16(picSource_.HeightPx());
    // Both surfaces start at the origin, so the whole source covers the whole result.
    PaintTransparent(&picResult_, 0, 0, &picSource_, 0, 0, w, h, oldColor);
    return platform::Picture(picResult_.Image(), platform::Picture::Kind::Bitmap);
}

void BMPTrans::PaintTransparent(platform::Surface* destination, int dx, int dy, platform::Surface* source, int sx,
                                int sy, int width, int height, platform::Colour transparent)
{
    // Either surface missing draws nothing.
    if (!destination || !source)
        return;

    Dc dest = destination->dc();
    Dc src = source->dc();

    // Work bitmap: the source block, copied as it is.
    Dc work = Dc::Compatible(width, height);
    // The masking works on this copy, so the source surface itself is never ANDed.
    BitBlt(work, 0, 0, width, height, src, sx, sy, Rop::SrcCopy);
    // The later bitmaps take the work bitmap's own size, so every blit below covers the same
    // block.
    const int bw = work.Width();
    const int bh = work.Height();

    Dc save = Dc::Compatible(bw, bh);
    Dc mask = Dc::Monochrome(bw, bh);
    Dc inverse = Dc::Monochrome(bw, bh);
    Dc composition = Dc::Compatible(bw, bh);

    BitBlt(save, 0, 0, bw, bh, work, 0, 0, Rop::SrcCopy);
    // Colour to monochrome: 1 where the source has the transparent colour.
    const platform::Colour oldBk = work.BkColor;
    work.BkColor = transparent;
    BitBlt(mask, 0, 0, bw, bh, work, 0, 0, Rop::SrcCopy);
    // The work bitmap's background colour is put back before it is used as a colour source again.
    work.BkColor = oldBk;
    // The inverse is 1 where the source is opaque.
    BitBlt(inverse, 0, 0, bw, bh, mask, 0, 0, Rop::NotSrcCopy);
    BitBlt(composition, 0, 0, bw, bh, dest, dx, dy, Rop::SrcCopy);
    // ANDing with the mask keeps the destination where the source was transparent and clears it
    // where the source will show.
    BitBlt(composition, 0, 0, bw, bh, mask, 0, 0, Rop::SrcAnd);
    // The source now keeps its opaque pixels and is zero where it was transparent.
    BitBlt(work, 0, 0, bw, bh, inverse, 0, 0, Rop::SrcAnd);
    // At each pixel one of the two halves is zero, so OR puts them together without mixing
    // colours.
    BitBlt(composition, 0, 0, bw, bh, work, 0, 0, Rop::SrcPaint);
    // The destination takes the finished block in one blit, so it never holds a half-built state.
    BitBlt(dest, dx, dy, bw, bh, composition, 0, 0, Rop::SrcCopy);
    BitBlt(work, 0, 0, bw, bh, save, 0, 0, Rop::SrcCopy);
}

} // namespace hbctl
