// SPDX-License-Identifier: MIT
#include "mirror.h"

#include <QGuiApplication>

#include <algorithm>
#include <vector>

namespace hbctl {

bool IsRightToLeftMessage(const QString& text)
{
    return QGuiApplication::layoutDirection() == Qt::RightToLeft || text.isRightToLeft();
}

QImage MirroredPicture(const QImage& picture)
{
    return picture.mirrored(true, false);
}

QRegion MirroredRegion(const QRegion& region, int widthPx)
{
    std::vector<QRect> rects;
    rects.reserve(static_cast<size_t>(region.rectCount()));
    for (const QRect& r : region)
        rects.emplace_back(widthPx - r.left() - r.width(), r.top(), r.width(), r.height());
    // A region's rectangles come in bands, left to right in each; flipped, each band runs
    // right to left and is turned round to stay in the order a region needs.
    for (auto band = rects.begin(); band != rects.end();) {
        auto end = band;
        while (end != rects.end() && end->top() == band->top() && end->height() == band->height())
            ++end;
        std::reverse(band, end);
        band = end;
    }
    QRegion mirrored;
    if (!rects.empty())
        mirrored.setRects(rects.data(), static_cast<int>(rects.size()));
    return mirrored;
}

} // namespace hbctl
