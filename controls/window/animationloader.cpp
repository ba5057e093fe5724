// SPDX-License-Identifier: MIT
#include "animationloader.h"

#include "controls/playback/bitmapsdefs.h"
#include "controls/playback/course.h"
#include "controls/character/courseplay.h"
#include "frmassi.h"
#include "frmstorage.h"
#include "mouth.h"
#include "playersnapshot.h"

#include "platform/numeric.h"
#include "platform/screen.h"
#include "platform/timer.h"
#include "shared/textroutines.h"
#include "storage/streamreaders.h"


#include <algorithm>
#include <cmath>
#include <vector>

namespace hbctl {

namespace {

// Example: 32 px at 15 twips per pixel gives 480 twips.
int ToTwips(double px, int tpp) { return static_cast<int>(platform::RoundHalfEven(px * tpp)); }

} // namespace

// frmAssi::Existing may give no window; the overload below then returns false.
bool LoadAnimation(const QString& name) { return LoadAnimation(frmAssi::Existing(), name); }

bool LoadAnimation(const QString& name, AnimationSource& source)
{
    return LoadAnimation(frmAssi::Existing(), name, source);
}

bool LoadAnimation(frmAssi* window, const QString& name)
{
    if (!window)
        return false;
    // Asking never loads the storage form: without it no file is open.
    frmStorage* holder = window->Parts().Storage();
    // Without the storage form or its open file there is nothing to read, so the animation in
    // progress carries on.
    if (!holder || !holder->IsLoaded())
        return false;
    StorageSource source(holder->Storage1());
    return LoadAnimation(window, name, source);
}

// Every read and check comes before the timer stops, so a missing bitmap, course or frame size
// returns false with the current animation and list untouched.
bool LoadAnimation(frmAssi* window, const QString& name, AnimationSource& source)
{
    if (!window || !window->IsLoaded())
        return false;
    const QString animations = QStringLiteral("ANIMATIONS");

    // Keys are "<name>\Bitmap", "<name>\Course" and "<name>\DefaultTime" in the ANIMATIONS
    // section.
    const QString bitmapName = source.ReadText(animations, name + QStringLiteral("\\Bitmap"));
    if (bitmapName.isEmpty())
        return false;
    platform::Picture strip;
    if (!source.ReadPicture(QStringLiteral("BITMAPS"), bitmapName, strip) || strip.IsEmpty())
        return false;
    // The strip drawn at twice the size, for high-density screens; one of another size is not it.
    // Only read where it is drawn: it is stored compressed, and decoding it costs several ms.
    platform::Picture strip2x;
    // On a normal-density screen the 2x strip is never read; a read that fails, or a strip not
    // exactly twice the size, leaves an empty picture and the 1x strip is used.
    if (window->devicePixelRatioF() > 1.0 &&
        (!source.ReadPicture(QStringLiteral("BITMAPS2X"), bitmapName, strip2x) ||
         strip2x.Image().size() != strip.Image().size() * 2))
        strip2x = platform::Picture();
    const QString course = source.ReadText(animations, name + QStringLiteral("\\Course"));
    if (course.isEmpty())
        return false;
    const QString defaultTime = source.ReadText(animations, name + QStringLiteral("\\DefaultTime"));
    const double hPx = FrameSidePx(source, QStringLiteral("Height"));
    const double wPx = FrameSidePx(source, QStringLiteral("Width"));
    // The pixel product is bounded so that a corrupt size cannot ask for a huge frame.
    if (hPx <= 0 || wPx <= 0 || hPx * wPx > kMaxFramePixels)
        return false;
    const int h = ToTwips(hPx, platform::Screen::TwipsPerPixelY());
    const int w = ToTwips(wPx, platform::Screen::TwipsPerPixelX());
    // Rounding can still give 0 twips for a side below about half a twip.
    if (h <= 0 || w <= 0)
        return false;

    // The course is read in full before the player stops: the list is rebuilt in one go.
    std::vector<BitmapsDef> parsed = ParseCourse(course, defaultTime, [&source](const QString& wave) {
        return source.ReadData(QStringLiteral("WAVS"), wave);
    });

    platform::Timer* timer = window->Timer1();
    // Stopped before any state changes, so no tick plays a half-built list.
    timer->setEnabled(false);
    // The end of the previous animation must not be reported for this one.
    timer->setTag(shared::ReplaceText(timer->Tag(), QStringLiteral("$$ANIMATIONEND"), QString(), shared::kIgnoringCase));
    QPointer<frmAssi> alive(window);
    // Slots may close or unload the window; after that nothing may be set on it.
    emit window->AnimationBegin();
    if (!alive || !alive->IsLoaded())
        return false;

    window->setAnimatorHeight(h);
    window->setAnimatorWidth(w);
    // The new course starts at its first item.
    window->setAnimatorLast(1);
    window->setAnimatorBitmap2x(strip2x.Image());
    window->setAnimatorBitmap(strip);

    BitmapsDefs& list = window->Parts().courses;
    // Clear changes the list's generation, so a step still running inside events stops instead of
    // moving this new course on; items are added without keys.
    list.Clear();
    list.Reserve(static_cast<int>(parsed.size()));
    for (BitmapsDef& item : parsed)
        list.Add(item.NrOrWave, item.ShowTime, item.IsWave);

    // Speech: the animation's own mouth shapes, or the file's default ones.
    SetWindowMouth(window, ReadMouthSet(name, source));

    // The first tick comes after 1 ms and the first item then sets its own interval.
    timer->setEnabled(true);
    timer->setInterval(1);
    return true;
}

PlayerSnapshot TakeSnapshot(frmAssi* window)
{
    // A snapshot with valid false tells RestoreSnapshot to do nothing.
    PlayerSnapshot s;
    if (!window || !window->IsLoaded())
        return s;
    s.valid = true;
    s.strip = window->AnimatorBitmap();
    s.strip2x = window->AnimatorBitmap2x();
    s.widthTw = window->AnimatorWidth();
    s.heightTw = window->AnimatorHeight();
    s.last = window->AnimatorLast();
    s.intervalMs = window->Timer1()->Interval();
    s.running = window->Timer1()->Enabled();
    BitmapsDefs& list = window->Parts().courses;
    s.course.reserve(static_cast<size_t>(list.Count()));
    for (int i = 1; i <= list.Count(); ++i)
        s.course.push_back(list.Item(i));
    s.mouth = window->Parts().mouth;
    return s;
}

// Rebuilds the player state in the same order as LoadAnimation, but from memory and without
// emitting AnimationBegin.
bool RestoreSnapshot(frmAssi* window, const PlayerSnapshot& snapshot)
{
    if (!window || !window->IsLoaded() || !snapshot.valid)
        return false;
    platform::Timer* timer = window->Timer1();
    timer->setEnabled(false);
    timer->setTag(shared::ReplaceText(timer->Tag(), QStringLiteral("$$ANIMATIONEND"), QString(), shared::kIgnoringCase));
    window->setAnimatorHeight(snapshot.heightTw);
    window->setAnimatorWidth(snapshot.widthTw);
    window->setAnimatorBitmap2x(snapshot.strip2x);
    window->setAnimatorBitmap(snapshot.strip);
    window->setAnimatorLast(snapshot.last);
    BitmapsDefs& list = window->Parts().courses;
    list.Clear();
    list.Reserve(static_cast<int>(snapshot.course.size()));
    for (const BitmapsDef& item : snapshot.course)
        list.Add(item.NrOrWave, item.ShowTime, item.IsWave);
    SetWindowMouth(window, snapshot.mouth);
    if (snapshot.running) {
        // The stored interval is not reapplied: the item played after 1 ms sets its own.
        timer->setInterval(1);
        timer->setEnabled(true);
    } else {
        // A course that had ended stands on its last frame again, without ending twice.
        window->ShowCourseFrame(snapshot.last);
    }
    return true;
}

bool SizeFromFile(frmAssi* window)
{
    if (!window)
        return false;
    frmStorage* holder = window->Parts().Storage();
    if (!holder || !holder->IsLoaded())
        return false;
    StorageSource source(holder->Storage1());
    // Reads the size from the window's own character file, not from a given source.
    return SizeFromFile(window, source);
}

bool SizeFromFile(frmAssi* window, AnimationSource& source)
{
    // Only a window without any frame size is given one, so the size of a loaded animation is
    // never overwritten.
    if (!window || window->AnimatorWidth() > 0 || window->AnimatorHeight() > 0)
        return false;
    const double hPx = FrameSidePx(source, QStringLiteral("Height"));
    const double wPx = FrameSidePx(source, QStringLiteral("Width"));
    // The same limits as LoadAnimation, so a size accepted here is one an animation of this file
    // would also get.
    if (hPx <= 0 || wPx <= 0 || hPx * wPx > kMaxFramePixels)
        return false;
    window->setAnimatorHeight(ToTwips(hPx, platform::Screen::TwipsPerPixelY()));
    window->setAnimatorWidth(ToTwips(wPx, platform::Screen::TwipsPerPixelX()));
    return true;
}

} // namespace hbctl
