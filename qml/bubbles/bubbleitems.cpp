// SPDX-License-Identifier: MIT
#include "bubbleitems.h"

#include "bubblelayout.h"

#include "controls/bubble/bubbleoutline.h"

#include <QPainter>

#include <algorithm>

namespace hbqml {

BubbleBody::BubbleBody(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    // Outline is built from width() and height(), so any resize must repaint.
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

QPainterPath BubbleBody::Outline() const
{
    const QSizeF size(width(), height());
    if (wordLook_)
        return hbctl::WordBubbleOutline(size, hbctl::wordlook::kRadius, hbctl::wordlook::kTail, tipX_, below_);
    hbctl::PointerShape shape;
    // The style is 0 or 1 when below and 2 or 3 when above, plus 1 when the pointer is at the
    // right. For example, above with the pointer at the right gives 3.
    shape.style = (below_ ? 0 : 2) + (pointerRight_ ? 1 : 0);
    shape.radius = messagelook::kRadius;
    shape.triangleHeight = messagelook::kPointer;
    shape.triangleWidth = messagelook::kPointer;
    shape.offSet = messagelook::kOffSet;
    return hbctl::PointerOutline(size, shape);
}

void BubbleBody::paint(QPainter* p)
{
    // The message bubble is drawn on whole pixels as the widget's is; the word bubble smooth.
    p->setRenderHint(QPainter::Antialiasing, wordLook_);
    p->setPen(QPen(line_, 1));
    p->setBrush(fill_);
    p->drawPath(Outline());
    // The rule is drawn only when ruleY is 0 or more and x2 lies right of x1.
    if (ruleY_ >= 0 && ruleX2_ > ruleX1_) {
        p->setPen(QPen(rule_, 1));
        // The half-pixel offsets put the 1-pixel line on pixel centres: x1 10, x2 50, y 30 draws
        // from (10.5, 30.5) to (49.5, 30.5).
        p->drawLine(QPointF(ruleX1_ + 0.5, ruleY_ + 0.5), QPointF(ruleX2_ - 0.5, ruleY_ + 0.5));
    }
}

namespace {

QImage Template()
{
    // Loaded once: the file never changes.
    static const QImage templ = QImage(QStringLiteral(":/hbqml/art/bitmap100.bmp")).convertToFormat(QImage::Format_RGB32);
    return templ;
}

} // namespace

ButtonSkin::ButtonSkin(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    Rebuild();
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
}

QImage ButtonSkin::Recoloured(const QImage& templ, const QColor& back, const QColor& button)
{
    QImage out = templ.convertToFormat(QImage::Format_RGB32);
    // The keys in the widget button's order; a new colour equal to a later key is replaced
    // again, as there.
    const std::pair<QRgb, QRgb> keys[] = {
        {qRgb(255, 0, 0), back.rgb()},         {qRgb(0, 255, 0), button.rgb()},
        {qRgb(255, 0, 255), qRgb(192, 192, 192)}, {qRgb(255, 255, 0), qRgb(255, 255, 255)},
        {qRgb(128, 0, 128), qRgb(128, 128, 128)},
    };
    // Each key is replaced over the whole image before the next. A back colour of pure yellow
    // (255, 255, 0) therefore ends up white, because the fourth key replaces it again.
    for (const auto& [from, to] : keys) {
        for (int y = 0; y < out.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
            std::replace(row, row + out.width(), from | 0xFF000000u, to | 0xFF000000u);
        }
    }
    return out;
}

void ButtonSkin::Rebuild()
{
    // Only the two colour setters rebuild; frame, focus and mirroring changes just repaint the
    // existing skin.
    skin_ = Recoloured(Template(), back_, button_);
    update();
}

void ButtonSkin::setFrame(int v)
{
    // Out-of-range frames are clamped, so 7 becomes 3 and -1 becomes 0.
    v = std::clamp(v, 0, 3);
    if (v == frame_)
        return;
    frame_ = v;
    emit skinChanged();
    update();
}

void ButtonSkin::setBackColor(const QColor& v)
{
    if (v == back_)
        return;
    back_ = v;
    emit skinChanged();
    Rebuild();
}

void ButtonSkin::setButtonColor(const QColor& v)
{
    if (v == button_)
        return;
    button_ = v;
    emit skinChanged();
    Rebuild();
}

void ButtonSkin::setFocusRect(const QRectF& v)
{
    if (v == focusRect_)
        return;
    focusRect_ = v;
    emit skinChanged();
    update();
}

void ButtonSkin::setFocusColor(const QColor& v)
{
    if (v == focusColor_)
        return;
    focusColor_ = v;
    emit skinChanged();
    update();
}

void ButtonSkin::setMirrored(bool v)
{
    if (v == mirrored_)
        return;
    mirrored_ = v;
    emit skinChanged();
    update();
}

void ButtonSkin::paint(QPainter* p)
{
    // Frame 3 reads up to column 25*3+24 = 99, so a narrower skin (or a null one, width 0) is not
    // drawn.
    if (skin_.width() < 101)
        return;
    const int f = frame_;
    const int w = static_cast<int>(width());
    // The height is the template's, not the item's.
    const int h = skin_.height();
    // Left cap with the ball, right cap, and the one body column stretched between.
    p->save();
    if (mirrored_) {
        // Flipping x about the item's width swaps the caps, putting the ball at the right.
        p->translate(w, 0);
        p->scale(-1, 1);
    }
    // The middle column runs up to the right cap's second column, as on the widget button.
    p->drawImage(QPoint(0, 0), skin_, QRect(25 * f, 0, 17, h));
    p->drawImage(QPoint(w - 10, 0), skin_, QRect(25 * f + 15, 0, 10, h));
    // The middle column is stretched only when there is room between the caps. For example, w=60
    // with frame 2 puts source column 66 over x 17 to 50.
    if (w > 26)
        p->drawImage(QRect(17, 0, w - 26, h), skin_, QRect(25 * f + 16, 0, 1, h));
    p->restore();
    // The focus frame is drawn after restore, so it is never mirrored.
    if (!focusRect_.isEmpty()) {
        p->setPen(QPen(focusColor_, 1, Qt::DotLine));
        p->setBrush(Qt::NoBrush);
        // The rectangle is shrunk by one pixel so the 1-pixel outline stays inside focusRect.
        p->drawRect(focusRect_.toAlignedRect().adjusted(0, 0, -1, -1));
    }
}

} // namespace hbqml
