// SPDX-License-Identifier: MIT
#pragma once

// Base of the toolkit's child controls: a widget whose position and size are read and set
// in twips, relative to its container, and which reports the mouse with button codes
// (1 left, 2 right, 4 middle), shift codes (1 Shift, 2 Ctrl, 4 Alt) and coordinates in twips.

#include <QWidget>

namespace platform {

class Control : public QWidget {
    Q_OBJECT

public:
    explicit Control(QWidget* parent = nullptr);

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void setLeft(double twips);
    void setTop(double twips);
    void setWidth(double twips);
    void setHeight(double twips);
    void Move(double left, double top, double width = -1, double height = -1);

    bool Visible() const { return isVisibleTo(parentWidget()); }
    void setVisibleFlag(bool on) { setVisible(on); }

signals:
    void MouseDown(int Button, int Shift, float x, float y);
    void MouseUp(int Button, int Shift, float x, float y);
    void MouseMove(int Button, int Shift, float x, float y);
    void Click();
    void DblClick();

protected:
    // Mouse handling that raises the signals above; subclasses that draw may call it.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool pressedInside_ = false;
};

// Button codes: 1 left, 2 right, 4 middle; shift codes: 1 Shift, 2 Ctrl, 4 Alt.
int ButtonCode(Qt::MouseButtons buttons);
int ShiftCode(Qt::KeyboardModifiers modifiers);

} // namespace platform
