// SPDX-License-Identifier: MIT
#pragma once

// A push button. In the graphical style it shows a picture (another one while pressed)
// whose mask colour is see-through.

#include "colour.h"
#include "control.h"

#include <QImage>

namespace platform {

class CommandButton : public Control {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)

public:
    explicit CommandButton(QWidget* parent = nullptr);

    const QString& Caption() const { return caption_; }
    void setCaption(const QString& caption);
    bool Graphical() const { return graphical_; }
    void setGraphical(bool on);
    void setPicture(const QImage& picture);
    void setDownPicture(const QImage& picture);
    Colour MaskColor() const { return mask_; }
    void setMaskColor(Colour c);
    bool UseMaskColor() const { return useMask_; }
    void setUseMaskColor(bool on);
    bool IsPressed() const { return down_; }
    // A press from the keyboard or an assistive tool: raises Click, as the Space key does.
    void Press();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QImage Masked(const QImage& picture) const;
    void SetDown(bool down);

    QString caption_;
    bool graphical_ = false;
    QImage picture_;
    QImage downPicture_;
    Colour mask_ = syscolour::ButtonFace;
    bool useMask_ = false;
    bool down_ = false;
};

} // namespace platform
