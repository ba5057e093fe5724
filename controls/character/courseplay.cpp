// SPDX-License-Identifier: MIT
#include "courseplay.h"

#include "animationsource.h"
#include "controls/playback/bitmapsdefs.h"
#include "platform/numeric.h"

#include <algorithm>
#include <cmath>

namespace hbctl {

double FrameSidePx(AnimationSource& source, const QString& stream)
{
    const double value = platform::Val(source.ReadText(QStringLiteral("INFO"), stream));
    if (!std::isfinite(value) || value <= 0 || value > kMaxFrameSidePx)
        return 0;
    return value;
}

QString DirectionAnimation(const QString& prefix, double dx, double dy)
{
    if (dx == 0 && dy == 0)
        return QString();
    if (std::abs(dx) >= std::abs(dy))
        return prefix + (dx > 0 ? QStringLiteral("Right") : QStringLiteral("Left"));
    return prefix + (dy > 0 ? QStringLiteral("Down") : QStringLiteral("Up"));
}

int PassWithoutEndMs(BitmapsDefs& list)
{
    const int n = list.Count();
    qint64 ms = 0;
    for (int i = 1; i <= n; ++i) {
        const BitmapsDef& item = list.Item(i);
        if (item.IsWave) {
            ms += 1; // a sound item holds the player for a millisecond
            continue;
        }
        // A frame shown for 0 ms ends the course: with AnimationEnd when it is the last
        // item, by halting on it without a word when it stands in the middle.
        if (item.ShowTime == 0)
            return i == n ? -1 : static_cast<int>(ms);
        ms += item.ShowTime;
    }
    if (n == 0 || list.Item(n).IsWave)
        return -1;
    return static_cast<int>(std::min<qint64>(ms, qint64{24} * 3600 * 1000));
}

} // namespace hbctl
