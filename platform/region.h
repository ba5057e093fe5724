// SPDX-License-Identifier: MIT
#pragma once

// Window regions with the pixel rules of the system's region calls, so that a shape
// built from rectangles, rounded rectangles and polygons covers exactly the pixels the
// stored layouts were designed for. Coordinates are pixels; right and bottom are
// exclusive. The result is a QRegion for QWidget::setMask.

#include <QPoint>
#include <QRect>
#include <QRegion>

#include <span>

class QWidget;

namespace platform {

class Region {
public:
    enum class FillMode { Alternate = 1, Winding = 2 };
    enum class CombineMode { And = 1, Or = 2, Xor = 3, Diff = 4, Copy = 5 };

    Region() = default;
    explicit Region(QRegion region) : region_(std::move(region)) {}

    // CreateRectRgn: the pixels left <= x < right, top <= y < bottom (corners in any order).
    static Region FromRect(int left, int top, int right, int bottom);
    // CreateRoundRectRgn: like the rectangle but one pixel narrower and lower (the system
    // leaves out the last column and row), with corners cut by an ellipse of the given
    // full width and height; ellipses below 2 pixels give a plain rectangle.
    static Region FromRoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
    // CreatePolygonRgn: the pixels whose top-left point lies inside the polygon, left and
    // top edges included, right and bottom edges left out. The polygon closes itself.
    static Region FromPolygon(std::span<const QPoint> points, FillMode mode);

    // CombineRgn into this region.
    void Combine(const Region& other, CombineMode mode);

    bool IsEmpty() const { return region_.isEmpty(); }
    bool Contains(int x, int y) const { return region_.contains(QPoint(x, y)); }
    QRect BoundingRect() const { return region_.boundingRect(); }
    const QRegion& ToQRegion() const { return region_; }

    // The largest coordinate a region keeps; the window system has no larger windows.
    static constexpr int kLimit = 32767;

private:
    QRegion region_;
};

// SetWindowRgn: shapes the top-level window that holds the widget; without a region the
// window gets its full rectangle back.
void SetWindowRegion(QWidget* widget, const Region* region);

} // namespace platform
