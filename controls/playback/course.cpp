// SPDX-License-Identifier: MIT
#include "course.h"

#include "platform/numeric.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace hbctl {

namespace {

// Blanks at both ends, as the course writes them (tabs are part of a name).
QString TrimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

// Display times are whole milliseconds from 0 to 65535; anything outside is clamped.
std::int32_t ShowTimeOf(const QString& text)
{
    const double value = platform::Val(text);
    if (!std::isfinite(value))
        return value > 0 ? 65535 : 0;
    const double clamped = std::clamp(value, 0.0, 65535.0);
    return static_cast<std::int32_t>(platform::RoundHalfEven(clamped));
}

} // namespace

std::vector<BitmapsDef> ParseCourse(const QString& course, const QString& defaultTime,
                                    const std::function<QString(const QString&)>& readWave)
{
    // Splitting once gives the same fields as walking them one by one, in linear time.
    const QStringList items = course.split(QLatin1Char(','));
    std::vector<BitmapsDef> parsed;
    parsed.reserve(static_cast<size_t>(items.size()));
    QHash<QString, QString> sounds; // a sound used twice is read once and shared
    for (const QString& item : items) {
        const qsizetype semi = item.indexOf(QLatin1Char(';'));
        const QString first = semi < 0 ? item : item.left(semi);
        if (first.startsWith(QLatin1Char('*'))) {
            const QString wave = TrimBlanks(first.mid(1));
            QString data;
            if (!wave.isEmpty()) {
                const auto it = sounds.constFind(wave);
                data = it != sounds.constEnd() ? *it : sounds.insert(wave, readWave(wave)).value();
            }
            parsed.push_back({data, 0, true});
        } else {
            QString time;
            if (semi >= 0) {
                const qsizetype next = item.indexOf(QLatin1Char(';'), semi + 1);
                time = item.mid(semi + 1, next < 0 ? -1 : next - semi - 1);
            }
            if (time.isEmpty())
                time = defaultTime.isEmpty() ? QStringLiteral("100") : defaultTime;
            parsed.push_back({first, ShowTimeOf(time), false});
        }
    }
    return parsed;
}

} // namespace hbctl
