// SPDX-License-Identifier: MIT
#include "commandbutton.h"

#include "accessible.h"
#include "picture.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace platform {

// StrongFocus lets both Tab and a click give the button focus, so the Space key reaches it.
CommandButton::CommandButton(QWidget* parent) : Control(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void CommandButton::setCaption(const QString& caption)
{
    // An unchanged caption returns here: no repaint and no name-change notice for assistive tools.
    if (caption == caption_)
        return;
    caption_ = caption;
    update();
    a11y::NameChanged(this);
}

// Emits Click directly; the button does not go down and up first.
void CommandButton::Press() { emit Click(); }

// A repeated value is a no-op. A change repaints the button and reports the pressed state to
// assistive tools.
void CommandButton::SetDown(bool down)
{
    if (down == down_)
        return;
    down_ = down;
    update();
    QAccessible::State pressed;
    pressed.pressed = true;
    a11y::StateChanged(this, pressed);
}

bool CommandButton::event(QEvent* event)
{
    // The base class handles the event first, and its result is returned unchanged.
    const bool done = Control::event(event);
    // A button without a caption is named by its tooltip.
    if (event->type() == QEvent::ToolTipChange && caption_.isEmpty())
        a11y::NameChanged(this);
    return done;
}
void CommandButton::setGraphical(bool on) { graphical_ = on; update(); }
void CommandButton::setPicture(const QImage& picture) { picture_ = picture; update(); }
void CommandButton::setDownPicture(const QImage& picture) { downPicture_ = picture; update(); }
void CommandButton::setMaskColor(Colour c) { mask_ = c; update(); }
void CommandButton::setUseMaskColor(bool on) { useMask_ = on; update(); }

// The mask colour applies only while UseMaskColor is on. It is resolved to a pixel, and that pixel
// is keyed transparent.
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
    // The graphical style draws only the bevel, without text; the picture is drawn over it.
    style()->drawControl(graphical_ ? QStyle::CE_PushButtonBevel : QStyle::CE_PushButton, &opt, &p, this);
    if (graphical_) {
        // The down picture is used only while pressed and only if one is set; otherwise the normal
        // picture is shown.
        const QImage& source = down_ && !downPicture_.isNull() ? downPicture_ : picture_;
        const QImage shown = Masked(source);
        if (!shown.isNull()) {
            // The picture is centred, and shifted 1,1 while pressed so it looks pushed in.
            QPoint at((width() - shown.width()) / 2, (height() - shown.height()) / 2);
            if (down_)
                at += QPoint(1, 1);
            // A disabled button draws its picture at 40% opacity.
            if (!isEnabled())
                p.setOpacity(0.4);
            p.drawImage(at, shown);
        }
    }
}

void CommandButton::mousePressEvent(QMouseEvent* event)
{
    // Only the left button shows the button down, but every button reaches Control for MouseDown.
    if (event->button() == Qt::LeftButton)
        SetDown(true);
    Control::mousePressEvent(event);
}

void CommandButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Any release clears the down state. Control decides whether a Click follows.
    SetDown(false);
    Control::mouseReleaseEvent(event);
}

void CommandButton::keyPressEvent(QKeyEvent* event)
{
    // A Space press only shows the button down and is consumed. Auto-repeat is ignored, so holding
    // Space does not press again.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        SetDown(true);
        return;
    }
    Control::keyPressEvent(event);
}

void CommandButton::keyReleaseEvent(QKeyEvent* event)
{
    // Clicks only if this button went down, so a Space released without a matching press does
    // nothing.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && down_) {
        SetDown(false);
        Press();
        return;
    }
    Control::keyReleaseEvent(event);
}

} // namespace platform
