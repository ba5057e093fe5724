// SPDX-License-Identifier: MIT
#include "wordbubble.h"

#include "bubbleoutline.h"
#include "mirror.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>

namespace hbctl {

using wordlook::kMaxTextWidth;
using wordlook::kPad;
using wordlook::kRadius;
using wordlook::kTail;
// The header repeats the shared look's limit, and the build fails if the two ever differ.
static_assert(WordBubble::kMaxShown == wordlook::kMaxShown);

// A frameless tool-tip window that shows without being activated and lets mouse events pass
// through it. It starts with a pale yellow back and a black line and text until setLook changes
// them.
WordBubble::WordBubble()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      back_(255, 255, 192), line_(Qt::black), textColour_(Qt::black)
{
    setObjectName(QStringLiteral("WordBubble"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    Relayout();
}

void WordBubble::setLook(const QColor& back, const QColor& line, const QFont& font, const QColor& text)
{
    back_ = back;
    line_ = line;
    font_ = font;
    textColour_ = text;
    Relayout();
}

void WordBubble::setText(const QString& text)
{
    // Past kMaxShown characters only the last kMaxShown are kept, behind an ellipsis. A
    // 300-character text shows U+2026 followed by its characters 21 to 300. An unchanged result
    // skips the relayout.
    QString shown = text.size() > kMaxShown ? QChar(0x2026) + text.right(kMaxShown) : text;
    if (shown == shown_)
        return;
    shown_ = shown;
    Relayout();
}

void WordBubble::PointAt(const QRect& body)
{
    body_ = body;
    Relayout();
}

void WordBubble::Relayout()
{
    const QFontMetrics fm(font_);
    // Word-wrapped at most kMaxTextWidth wide. An empty text is measured as one space, so the
    // bubble keeps some width.
    const QRect text = fm.boundingRect(QRect(0, 0, kMaxTextWidth, 100000), Qt::TextWordWrap, shown_.isEmpty() ? QStringLiteral(" ") : shown_);
    // At least twice the corner radius wide so both rounded corners fit, plus the padding on each
    // side.
    const int w = std::max(text.width(), 2 * kRadius) + 2 * kPad;
    const int h = std::max(text.height(), fm.height()) + 2 * kPad;
    const QScreen* screen = body_.isValid() ? QGuiApplication::screenAt(body_.center()) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all, the area is a 65536-pixel square at the origin, so the clamps below
    // still have bounds.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
    // Above the body's upper middle; below it when the screen ends above.
    const QPoint tip(body_.isValid() ? body_.center().x() : 0, body_.isValid() ? body_.top() + body_.height() / 6 : 0);
    below_ = tip.y() - kTail - h < area.top();
    // The tail a third of the way in from the side where the text starts.
    mirrored_ = IsRightToLeftMessage(shown_);
    // The tail's distance from the bubble's left edge is a third of the width, or two thirds when
    // mirrored. For w 300 that is 100, or 200 mirrored.
    const int toTail = mirrored_ ? w - w / 3 : w / 3;
    // Kept inside the area horizontally. The max keeps the range valid for a bubble wider than the
    // area, which then starts at the area's left edge.
    const int left = std::clamp(tip.x() - toTail, area.left(), std::max(area.left(), area.right() + 1 - w));
    const int top = below_ ? body_.bottom() - body_.height() / 6 : tip.y() - kTail - h;
    // The tail stays clear of both rounded corners, even when the clamped left edge has moved the
    // bubble away from the tip.
    tailX_ = std::clamp(tip.x() - left, kRadius + kTail / 2, std::max(kRadius + kTail / 2, w - kRadius - kTail / 2));
    // Below the body, the tail takes the top kTail pixels, so the text moves down by that much.
    textRect_ = QRect(kPad, (below_ ? kTail : 0) + kPad, w - 2 * kPad, h - 2 * kPad);
    setGeometry(left, top, w, h + kTail);
    // Shaped, so that nothing of a box shows on a desktop without a compositor either.
    setMask(QRegion(Outline().toFillPolygon().toPolygon()).united(QRegion(textRect_)));
    update();
}

QPainterPath WordBubble::Outline() const
{
    return WordBubbleOutline(QSizeF(width(), height()), kRadius, kTail, tailX_, below_);
}

void WordBubble::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(line_, 1));
    p.setBrush(back_);
    p.drawPath(Outline());
    p.setFont(font_);
    p.setPen(textColour_);
    if (mirrored_) {
        // Shaped in the text's own direction, kept to the right.
        p.setLayoutDirection(shown_.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        // AlignAbsolute makes AlignRight mean the right edge whatever direction the painter was
        // given.
        p.drawText(textRect_, Qt::TextWordWrap | Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop, shown_);
        return;
    }
    p.drawText(textRect_, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, shown_);
}

} // namespace hbctl
