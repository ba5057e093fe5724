#include "picturebox.h"

#include <QMouseEvent>
#include <QPainter>

namespace platform {

int ButtonCode(Qt::MouseButtons buttons)
{
    int code = 0;
    if (buttons & Qt::LeftButton)
        code |= 1;
    if (buttons & Qt::RightButton)
        code |= 2;
    if (buttons & Qt::MiddleButton)
        code |= 4;
    return code;
}

int ShiftCode(Qt::KeyboardModifiers modifiers)
{
    int code = 0;
    if (modifiers & Qt::ShiftModifier)
        code |= 1;
    if (modifiers & Qt::ControlModifier)
        code |= 2;
    if (modifiers & Qt::AltModifier)
        code |= 4;
    return code;
}

PictureBox::PictureBox(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

void PictureBox::setAutoSize(bool on)
{
    autoSize_ = on;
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
    p.fillRect(rect(), ToQColor(surface_.BackColor()));
    p.drawImage(0, 0, img);
}

void PictureBox::resizeEvent(QResizeEvent* event)
{
    // The persistent bitmap follows the box, keeping what was drawn.
    surface_.ResizePx(event->size().width(), event->size().height());
    QWidget::resizeEvent(event);
}

void PictureBox::mousePressEvent(QMouseEvent* event)
{
    pressedInside_ = true;
    const QPointF p = event->position();
    emit MouseDown(ButtonCode(event->button()), ShiftCode(event->modifiers()),
                   static_cast<float>(surface_.FromPxX(static_cast<int>(p.x()))),
                   static_cast<float>(surface_.FromPxY(static_cast<int>(p.y()))));
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    emit MouseUp(ButtonCode(event->button()), ShiftCode(event->modifiers()),
                 static_cast<float>(surface_.FromPxX(static_cast<int>(p.x()))),
                 static_cast<float>(surface_.FromPxY(static_cast<int>(p.y()))));
    if (pressedInside_ && rect().contains(p.toPoint()))
        emit Click();
    pressedInside_ = false;
}

void PictureBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    emit MouseMove(ButtonCode(event->buttons()), ShiftCode(event->modifiers()),
                   static_cast<float>(surface_.FromPxX(static_cast<int>(p.x()))),
                   static_cast<float>(surface_.FromPxY(static_cast<int>(p.y()))));
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    emit DblClick();
}

} // namespace platform
