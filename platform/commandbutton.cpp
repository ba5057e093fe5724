// SPDX-License-Identifier: MIT
#include "commandbutton.h"

#include "picture.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace platform {

CommandButton::CommandButton(QWidget* parent) : Control(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void CommandButton::setCaption(const QString& caption) { caption_ = caption; update(); }
void CommandButton::setGraphical(bool on) { graphical_ = on; update(); }
void CommandButton::setPicture(const QImage& picture) { picture_ = picture; update(); }
void CommandButton::setDownPicture(const QImage& picture) { downPicture_ = picture; update(); }
void CommandButton::setMaskColor(Colour c) { mask_ = c; update(); }
void CommandButton::setUseMaskColor(bool on) { useMask_ = on; update(); }

QImage CommandButton::Masked(const QImage& picture) const
{
    if (!useMask_ || picture.isNull())
        return picture;
    return KeyedTransparent(picture, ToPixel(mask_));
}

void CommandButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.state |= down_ ? QStyle::State_Sunken : QStyle::State_Raised;
    if (!graphical_)
        opt.text = caption_;
    style()->drawControl(graphical_ ? QStyle::CE_PushButtonBevel : QStyle::CE_PushButton, &opt, &p, this);
    if (graphical_) {
        const QImage& source = down_ && !downPicture_.isNull() ? downPicture_ : picture_;
        const QImage shown = Masked(source);
        if (!shown.isNull()) {
            QPoint at((width() - shown.width()) / 2, (height() - shown.height()) / 2);
            if (down_)
                at += QPoint(1, 1);
            if (!isEnabled())
                p.setOpacity(0.4);
            p.drawImage(at, shown);
        }
    }
}

void CommandButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        down_ = true;
        update();
    }
    Control::mousePressEvent(event);
}

void CommandButton::mouseReleaseEvent(QMouseEvent* event)
{
    down_ = false;
    update();
    Control::mouseReleaseEvent(event);
}

void CommandButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        down_ = true;
        update();
        return;
    }
    Control::keyPressEvent(event);
}

void CommandButton::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && down_) {
        down_ = false;
        update();
        emit Click();
        return;
    }
    Control::keyReleaseEvent(event);
}

} // namespace platform
