// SPDX-License-Identifier: MIT
#pragma once

// A picture box: a child window that shows an auto-redraw surface. Mouse coordinates
// are reported in twips.

#include "control.h"
#include "surface.h"

namespace platform {

class PictureBox : public Control {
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

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Surface surface_;
    bool autoSize_ = false;
};

} // namespace platform
