// SPDX-License-Identifier: MIT
#pragma once

// A line between two points of its container (twips). It takes no mouse input, so what
// lies under it gets the clicks.

#include "colour.h"

#include <QWidget>

namespace platform {

class LineControl : public QWidget {
    Q_OBJECT

public:
    explicit LineControl(QWidget* parent = nullptr);

    int X1() const { return x1_; }
    int Y1() const { return y1_; }
    int X2() const { return x2_; }
    int Y2() const { return y2_; }
    void setX1(double twips);
    void setY1(double twips);
    void setX2(double twips);
    void setY2(double twips);
    void SetPoints(double x1, double y1, double x2, double y2);

    Colour BorderColor() const { return colour_; }
    void setBorderColor(Colour c);
    int BorderWidth() const { return width_; }
    void setBorderWidth(int px);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Place();

    int x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    Colour colour_ = Rgb(0, 0, 0);
    int width_ = 1;
};

} // namespace platform
