// SPDX-License-Identifier: MIT
#include "region.h"

#include "screen.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {

int Clamp(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, -Region::kLimit, Region::kLimit));
}

// Rows of spans, top to bottom, become a banded rectangle list; equal neighbouring rows
// are merged so that large shapes stay a handful of rectangles.
class RowBuilder {
public:
    void Add(int y, int left, int right)
    {
        if (right <= left)
            return;
        if (!rects_.empty()) {
            QRect& last = rects_.back();
            if (last.left() == left && last.right() == right - 1 && last.bottom() == y - 1 && bandSingle_) {
                last.setBottom(y);
                return;
            }
        }
        bandSingle_ = true;
        rects_.emplace_back(QPoint(left, y), QPoint(right - 1, y));
    }
    // A row with several spans is added span by span and never merged.
    void AddRow(int y, const std::vector<std::pair<int, int>>& spans)
    {
        if (spans.size() == 1) {
            Add(y, spans.front().first, spans.front().second);
            return;
        }
        for (const auto& [l, r] : spans)
            if (r > l)
                rects_.emplace_back(QPoint(l, y), QPoint(r - 1, y));
        bandSingle_ = false;
    }
    QRegion Build() const
    {
        QRegion region;
        if (!rects_.empty())
            region.setRects(rects_.data(), static_cast<int>(rects_.size()));
        return region;
    }

private:
    std::vector<QRect> rects_;
    bool bandSingle_ = true;
};

} // namespace

Region Region::FromRect(int left, int top, int right, int bottom)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    left = Clamp(left);
    right = Clamp(right);
    top = Clamp(top);
    bottom = Clamp(bottom);
    if (right <= left || bottom <= top)
        return {};
    return Region(QRegion(left, top, right - left, bottom - top));
}

Region Region::FromRoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    left = Clamp(left);
    top = Clamp(top);
    right = Clamp(static_cast<long long>(right) - 1);
    bottom = Clamp(static_cast<long long>(bottom) - 1);
    const int width = right - left;
    const int height = bottom - top;
    if (width <= 0 || height <= 0)
        return {};
    const int ew = static_cast<int>(std::min<long long>(width, std::llabs(ellipseWidth)));
    const int eh = static_cast<int>(std::min<long long>(height, std::llabs(ellipseHeight)));
    if (ew < 2 || eh < 2)
        return FromRect(left, top, right, bottom);

    // Each corner row is cut where the ellipse crosses the row's pixel centres.
    const double a = ew / 2.0;
    const double b = eh / 2.0;
    const int half = eh / 2;
    std::vector<int> inset(static_cast<size_t>(half));
    for (int i = 0; i < half; ++i) {
        const double t = (i + 0.5 - b) / b;
        const double dx = a * std::sqrt(std::max(0.0, 1.0 - t * t));
        inset[static_cast<size_t>(i)] = std::clamp(static_cast<int>(std::ceil(a - dx - 0.5)), 0, ew / 2);
    }
    RowBuilder rows;
    for (int i = 0; i < half; ++i)
        rows.Add(top + i, left + inset[static_cast<size_t>(i)], right - inset[static_cast<size_t>(i)]);
    for (int y = top + half; y < bottom - half; ++y)
        rows.Add(y, left, right);
    for (int i = half - 1; i >= 0; --i)
        rows.Add(bottom - 1 - i, left + inset[static_cast<size_t>(i)], right - inset[static_cast<size_t>(i)]);
    return Region(rows.Build());
}

Region Region::FromPolygon(std::span<const QPoint> points, FillMode mode)
{
    if (points.size() < 3)
        return {};
    int ymin = points.front().y(), ymax = ymin;
    for (const QPoint& p : points) {
        ymin = std::min(ymin, p.y());
        ymax = std::max(ymax, p.y());
    }
    ymin = Clamp(ymin);
    ymax = Clamp(ymax);

    struct Crossing {
        double x;
        int dir;
    };
    std::vector<Crossing> crossings;
    std::vector<std::pair<int, int>> spans;
    RowBuilder rows;
    const size_t n = points.size();
    // Each row is sampled at its top-left points: an edge counts on the rows from its
    // upper end (included) to its lower end (left out).
    for (int y = ymin; y < ymax; ++y) {
        crossings.clear();
        for (size_t i = 0; i < n; ++i) {
            const QPoint& p0 = points[i];
            const QPoint& p1 = points[(i + 1) % n];
            if (p0.y() == p1.y())
                continue;
            const bool down = p1.y() > p0.y();
            const int y0 = down ? p0.y() : p1.y();
            const int y1 = down ? p1.y() : p0.y();
            if (y < y0 || y >= y1)
                continue;
            const double x = p0.x() + static_cast<double>(y - p0.y()) * (p1.x() - p0.x()) / (p1.y() - p0.y());
            crossings.push_back({x, down ? 1 : -1});
        }
        std::sort(crossings.begin(), crossings.end(), [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
        spans.clear();
        int count = 0;
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            count += mode == FillMode::Winding ? crossings[i].dir : 1;
            const bool inside = mode == FillMode::Winding ? count != 0 : (count & 1) != 0;
            if (!inside)
                continue;
            const int l = Clamp(static_cast<long long>(std::ceil(std::clamp(crossings[i].x, -1e9, 1e9))));
            const int r = Clamp(static_cast<long long>(std::ceil(std::clamp(crossings[i + 1].x, -1e9, 1e9))));
            if (r <= l)
                continue;
            if (!spans.empty() && spans.back().second >= l)
                spans.back().second = std::max(spans.back().second, r);
            else
                spans.emplace_back(l, r);
        }
        if (!spans.empty())
            rows.AddRow(y, spans);
    }
    return Region(rows.Build());
}

void Region::Combine(const Region& other, CombineMode mode)
{
    switch (mode) {
    case CombineMode::And: region_ &= other.region_; break;
    case CombineMode::Or: region_ |= other.region_; break;
    case CombineMode::Xor: region_ ^= other.region_; break;
    case CombineMode::Diff: region_ -= other.region_; break;
    case CombineMode::Copy: region_ = other.region_; break;
    }
}

void SetWindowRegion(QWidget* widget, const Region* region)
{
    if (!widget)
        return;
    QWidget* window = widget->window();
    if (!region) {
        window->clearMask();
        return;
    }
    // Where the compositor takes a mask as the input region only (Wayland), the window is
    // shaped by being transparent outside it; that has to be known before it is created.
    if (!Screen::PlacesWindows() && window->isWindow() && !window->testAttribute(Qt::WA_WState_Created))
        window->setAttribute(Qt::WA_TranslucentBackground);
    // An empty region hides the whole window; the toolkit would read an empty mask as
    // "no mask", so the mask is a pixel outside the window instead.
    window->setMask(region->IsEmpty() ? QRegion(-1, -1, 1, 1) : region->ToQRegion());
}

} // namespace platform
