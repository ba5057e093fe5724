// SPDX-License-Identifier: MIT
#pragma once

// The bubble controls draw into a surface of whole screen pixels at 1x. On a screen with a
// higher device pixel ratio they paint a second image: the art of the surface scaled
// smoothly once, and the caption drawn again over it at device resolution.

#include <QImage>
#include <QtMath>

namespace hbctl {

// The surface scaled to the ratio, for drawing in the surface's own coordinates; null at 1x.
inline QImage ScaledForDevice(const QImage& surface, double ratio)
{
    if (surface.isNull() || ratio <= 1.0)
        return {};
    const QSize size(qCeil(surface.width() * ratio), qCeil(surface.height() * ratio));
    QImage out = surface.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    out.setDevicePixelRatio(ratio);
    return out;
}

// Whether `sharp` is the device image of `surface` at this ratio, made when the surface's
// drawing had the cache key `key` (any later drawing into the surface changes the key).
inline bool MatchesDevice(const QImage& surface, const QImage& sharp, qint64 key, double ratio)
{
    return ratio > 1.0 && !sharp.isNull() && sharp.devicePixelRatio() == ratio && surface.cacheKey() == key &&
           sharp.width() == qCeil(surface.width() * ratio) && sharp.height() == qCeil(surface.height() * ratio);
}

// What to paint: the device image when it belongs to the surface as it is, else the surface.
inline const QImage& ForDevice(const QImage& surface, const QImage& sharp, qint64 key, double ratio)
{
    return MatchesDevice(surface, sharp, key, ratio) ? sharp : surface;
}

} // namespace hbctl
