#pragma once

// A picture box: a child window that shows an auto-redraw surface and reports the mouse
// with button and shift codes and coordinates in its scale units.

#include "surface.h"

#include <QWidget>

namespace platform {

class PictureBox : public QWidget {
    Q_OBJECT

public:
    explicit PictureBox(QWidget* parent = nullptr);

    Surface& surface() { return surface_; }
    const Surface& surface() const { return surface_; }

    // Sizes the widget to its background picture whenever the picture changes.
    bool AutoSize() const { return autoSize_; }
    void setAutoSize(bool on);
    // Sets the background picture and clears to it.
    void setPicture(const QImage& picture);

    // Shows what was drawn on the surface since the last refresh.
    void Refresh();

signals:
    void MouseDown(int Button, int Shift, float x, float y);
    void MouseUp(int Button, int Shift, float x, float y);
    void MouseMove(int Button, int Shift, float x, float y);
    void Click();
    void DblClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Surface surface_;
    bool autoSize_ = false;
    bool pressedInside_ = false;
};

// Button codes: 1 left, 2 right, 4 middle; shift codes: 1 Shift, 2 Ctrl, 4 Alt.
int ButtonCode(Qt::MouseButtons buttons);
int ShiftCode(Qt::KeyboardModifiers modifiers);

} // namespace platform
