// SPDX-License-Identifier: MIT
#pragma once

// The zoom before a bubble appears: an outlined rounded rectangle grows from the middle
// of a window's area over a snapshot of the screen, on the zoom window frmAniForm.

#include "platform/propertybag.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace hbctl {

// One rounded rectangle of the zoom, in pixels relative to the area: right and bottom
// exclusive, with the width and height of the corner ellipse.
struct ZoomRect {
    int left = 0, top = 0, right = 0, bottom = 0, ellipseW = 0, ellipseH = 0;
    bool operator==(const ZoomRect&) const = default;
};

// The rectangles drawn for an area of width x height twips.
std::vector<ZoomRect> ZoomRects(double widthTw, double heightTw, int steps, int tppx, int tppy, int radiusXTw,
                                int radiusYTw);

class HelpAnimation : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int AnimateSteps READ AnimateSteps WRITE setAnimateSteps)
    Q_PROPERTY(int RoundRadiusX READ RoundRadiusX WRITE setRoundRadiusX)
    Q_PROPERTY(int RoundRadiusY READ RoundRadiusY WRITE setRoundRadiusY)
    Q_PROPERTY(quint32 LineColor READ LineColor WRITE setLineColor)

public:
    explicit HelpAnimation(QWidget* parent = nullptr);
    ~HelpAnimation() override;

    int AnimateSteps() const { return steps_; }
    // Values below 1 or above 100 become 10; the value must fit 16 bits.
    void setAnimateSteps(int steps);
    int RoundRadiusX() const { return radiusX_; }
    void setRoundRadiusX(int twips);
    int RoundRadiusY() const { return radiusY_; }
    void setRoundRadiusY(int twips);
    quint32 LineColor() const { return lineColor_; }
    void setLineColor(quint32 colour);

    // Plays the zoom over the area of the window (twips, outer frame). Blocks for the
    // few steps it draws; processes no events meanwhile.
    void Animate(QWidget* MyForm);
    // Centres the window on the screen.
    void CentreOnWindows(QWidget* MyForm);

    void ReadProperties(const platform::PropertyBag& bag);
    void WriteProperties(platform::PropertyBag& bag) const;

    // Pause after each drawn step, so that the zoom can be seen.
    static void setStepPauseMs(int ms);
    // Tests look at the zoom while it runs: called after each step is on the screen.
    static void setStepObserver(std::function<void(int step)> observer);

signals:
    void PropertyChanged(const QString& name);

private:
    int steps_ = 10;
    int radiusX_ = 150;
    int radiusY_ = 150;
    quint32 lineColor_ = 0;
};

} // namespace hbctl
