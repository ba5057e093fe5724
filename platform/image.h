// SPDX-License-Identifier: MIT
#pragma once

// An image control: shows a picture, sized to it unless the picture is stretched.

#include "control.h"

#include <QImage>

namespace platform {

class Image : public Control {
    Q_OBJECT

public:
    explicit Image(QWidget* parent = nullptr);

    const QImage& Picture() const { return picture_; }
    // Without stretching the control takes the picture's size; an empty picture keeps it.
    void setPicture(const QImage& picture);
    bool Stretch() const { return stretch_; }
    void setStretch(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    bool stretch_ = false;
};

} // namespace platform
