// SPDX-License-Identifier: MIT
#include "player.h"

#include "bitmapsdefs.h"
#include "animationview.h"
#include "clock.h"
#include "soundoutput.h"
#include "platform/events.h"
#include "platform/numeric.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace hbctl {

// Only references are kept, so the view, clock, course list and sound output must outlive the
// player; the owner is watched through a QPointer in Step only.
Player::Player(QObject* owner, AnimationView& view, Clock& clock, BitmapsDefs& courses, SoundOutput& sound)
    : owner_(owner), view_(view), clock_(clock), courses_(courses), sound_(sound)
{
}

void Player::Reset()
{
    // A null strip and a size of 0 leave PaintFrame with no region; position 0 makes the next Step
    // start at item 1.
    strip_ = QImage();
    last_ = 0;
    frameLeft_ = -1;
    width_ = 0;
    height_ = 0;
}

void Player::setStrip(const QImage& image)
{
    // Converting once here spares every frame copy a format conversion; a null image stays null.
    strip_ = image.isNull() || image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
}

void Player::PaintFrame(double number)
{
    const int tppx = view_.TwipsPerPixelX();
    // Twips to pixels, e.g. a width of 1440 twips at 15 twips per pixel gives 96.
    const int w = static_cast<int>(platform::RoundHalfEven(static_cast<double>(width_) / tppx));
    const int h = static_cast<int>(platform::RoundHalfEven(static_cast<double>(height_) / view_.TwipsPerPixelY()));
    // Frames left of the strip (number below 1) or right of it show only the background.
    const double left = static_cast<double>(width_) * (number - 1.0) / tppx;
    QRect region;
    if (w > 0 && h > 0 && !strip_.isNull() && std::isfinite(left) && left >= 0 && left < strip_.width())
        region = QRect(static_cast<int>(platform::RoundHalfEven(left)), 0, w, h);
    frameLeft_ = region.isEmpty() ? -1 : region.x();
    view_.ShowFrame(strip_, region);
}

void Player::ShowCourseFrame(int index)
{
    // Walks back from `index`, capped at Count, to the nearest frame item; sound items are
    // skipped, so nothing is played again, and an index below 1 paints nothing.
    for (int i = std::min(index, courses_.Count()); i >= 1; --i)
        if (!courses_.Item(i).IsWave) {
            PaintFrame(platform::Val(courses_.Item(i).NrOrWave));
            return;
        }
}

bool Player::Step()
{
    BitmapsDefs& list = courses_;
    if (list.Count() == 0) {
        clock_.setEnabled(false);
        return false;
    }
    // 0 after Reset, or a position beyond a list that has shrunk, restarts the course at 1.
    if (last_ < 1 || last_ > list.Count())
        last_ = 1;
    // Copied, not referenced: the events below may rebuild the list.
    const BitmapsDef item = list.Item(last_);
    const std::uint64_t generation = list.Generation();
    QPointer<QObject> self(owner_);
    // Events run inside the step; a new animation loaded meanwhile owns the player then,
    // and this step must not move its course on.
    auto stillOurs = [&] { return self && list.Generation() == generation; };

    platform::DoEvents();
    if (!stillOurs())
        return false;
    if (item.IsWave) {
        // A sound item holds for 1 ms, so the next item follows almost at once.
        clock_.setInterval(1);
        if (item.NrOrWave.isEmpty()) {
            if (sound_.Stop())
                clock_.setTag(clock_.Tag() + QStringLiteral("$$STOPSOUND"));
        } else if (sound_.Play(item.NrOrWave)) {
            clock_.setTag(clock_.Tag() + QStringLiteral("$$BEGINSOUND"));
        }
        if (!stillOurs())
            return false;
    } else {
        // A show time of 0 sets interval 0, which stops the ticks until a new course restarts
        // them.
        clock_.setInterval(std::clamp(item.ShowTime, 0, 65535));
        platform::DoEvents();
        if (!stillOurs())
            return false;
        PaintFrame(platform::Val(item.NrOrWave));
        platform::DoEvents();
        if (!stillOurs())
            return false;
    }

    // After the last item the course repeats only when that item has a non-zero time; a closing
    // sound (time 0) or a frame written "n;0" ends it, e.g. "1,2" repeats with the default 100 ms,
    // "1,2;0" ends once item 2 is shown.
    if (last_ + 1 <= list.Count())
        ++last_;
    else if (item.ShowTime != 0)
        last_ = 1;
    else {
        clock_.setEnabled(false);
        clock_.setTag(clock_.Tag() + QStringLiteral("$$ANIMATIONEND"));
        return true;
    }
    return false;
}

} // namespace hbctl
