// SPDX-License-Identifier: MIT
#include "player.h"

#include "bitmapsdefs.h"
#include "characterparts.h"
#include "controls/common/funktionen.h"
#include "platform/events.h"
#include "platform/numeric.h"
#include "platform/picturebox.h"
#include "platform/screen.h"
#include "platform/surface.h"
#include "platform/timer.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace hbctl {

// A null parts pointer falls back to the shared character's parts; owner_ is watched in Step() to
// notice deletion during events.
Player::Player(QObject* owner, platform::PictureBox* picture, platform::Timer* timer, CharacterParts* parts)
    : owner_(owner), parts_(parts ? parts : CharacterParts::Shared().get()), picture_(picture), timer_(timer)
{
}

void Player::Reset()
{
    bitmap_ = platform::Picture();
    strip_ = QImage();
    last_ = 0;
    // -1 means no frame is drawn.
    frameLeft_ = -1;
    width_ = 0;
    height_ = 0;
}

void Player::setBitmap(const platform::Picture& picture)
{
    bitmap_ = picture;
    const QImage& image = picture.Image();
    // The strip is converted to RGB32 once here, not on every frame copy; a null image stays null.
    strip_ = image.isNull() || image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
}

void Player::PaintFrame(double number)
{
    platform::Surface& s = picture_->surface();
    // The surface follows the box even while the window is hidden (no resize events then).
    s.ResizePx(picture_->width(), picture_->height());
    s.Cls();
    const int tppx = platform::Screen::TwipsPerPixelX();
    const int w = platform::Screen::ToPixelsX(width_);
    const int h = platform::Screen::ToPixelsY(height_);
    // Frames left of the strip (number below 1) or right of it show only the background.
    const double left = static_cast<double>(width_) * (number - 1.0) / tppx;
    frameLeft_ = -1;
    // isfinite rejects a non-finite value from Val, and left must start inside the strip.
    if (w > 0 && h > 0 && !strip_.isNull() && std::isfinite(left) && left >= 0 && left < strip_.width()) {
        const int sx = static_cast<int>(platform::RoundHalfEven(left));
        s.CopyFromPx(strip_, sx, 0, w, h, 0, 0);
        // Records the strip x of the drawn frame; it stays -1 when only the background shows.
        frameLeft_ = sx;
    }
    picture_->update();
}

void Player::ShowCourseFrame(int index)
{
    BitmapsDefs& list = parts_->courses;
    // Walks back from index, capped at the count, to the nearest picture entry; if every entry up
    // to there is a wave, nothing is painted.
    for (int i = std::min(index, list.Count()); i >= 1; --i)
        if (!list.Item(i).IsWave) {
            PaintFrame(platform::Val(list.Item(i).NrOrWave));
            return;
        }
}

bool Player::Step()
{
    BitmapsDefs& list = parts_->courses;
    if (list.Count() == 0) {
        timer_->setEnabled(false);
        return false;
    }
    // An out-of-range position, e.g. after the course shrank, restarts at 1.
    if (last_ < 1 || last_ > list.Count())
        last_ = 1;
    // The entry is copied before events run, since the list may be replaced meanwhile.
    const BitmapsDef item = list.Item(last_);
    const std::uint64_t generation = list.Generation();
    QPointer<QObject> self(owner_);
    // Events run inside the step; a new animation loaded meanwhile owns the player then,
    // and this step must not move its course on.
    auto stillOurs = [&] { return self && list.Generation() == generation; };

    platform::DoEvents();
    if (!stillOurs())
        return false;
    const CharacterParts& parts = *parts_;
    if (item.IsWave) {
        // A sound entry takes a 1 ms interval so the next entry follows at once; a tag is appended
        // only when StopSound or PlayWave reports success.
        timer_->setInterval(1);
        if (item.NrOrWave.isEmpty()) {
            if (parts.StopSound())
                timer_->setTag(timer_->Tag() + QStringLiteral("$$STOPSOUND"));
        } else if (parts.PlayWave(item.NrOrWave)) {
            timer_->setTag(timer_->Tag() + QStringLiteral("$$BEGINSOUND"));
        }
        if (!stillOurs())
            return false;
    } else {
        timer_->setInterval(std::clamp(item.ShowTime, 0, 65535));
        platform::DoEvents();
        if (!stillOurs())
            return false;
        PaintFrame(platform::Val(item.NrOrWave));
        platform::DoEvents();
        if (!stillOurs())
            return false;
    }

    // At the end of the course an entry with a non-zero show time loops to 1; a zero one stops the
    // timer, tags $$ANIMATIONEND and is the only path returning true.
    if (last_ + 1 <= list.Count())
        ++last_;
    else if (item.ShowTime != 0)
        last_ = 1;
    else {
        timer_->setEnabled(false);
        timer_->setTag(timer_->Tag() + QStringLiteral("$$ANIMATIONEND"));
        return true;
    }
    return false;
}

} // namespace hbctl
