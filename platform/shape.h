// SPDX-License-Identifier: MIT
#pragma once

// A rectangle shape: filled and/or outlined; it takes no mouse input.

#include "colour.h"
#include "control.h"

namespace platform {

class Shape : public Control {
    Q_OBJECT

public:
    explicit Shape(QWidget* parent = nullptr);

    Colour FillColor() const { return fill_; }
    void setFillColor(Colour c);
    // Solid (0) or transparent (1) fill.
    int FillStyle() const { return fillStyle_; }
    void setFillStyle(int style);
    Colour BorderColor() const { return border_; }
    void setBorderColor(Colour c);
    // 0: no border line; 1: solid; 2 dash, 3 dot, 4 dash-dot, 5 dash-dot-dot, 6 inside solid.
    int BorderStyle() const { return borderStyle_; }
    void setBorderStyle(int style);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Colour fill_ = Rgb(0, 0, 0);
    int fillStyle_ = 1;
    Colour border_ = syscolour::WindowText;
    int borderStyle_ = 1;
};

} // namespace platform
