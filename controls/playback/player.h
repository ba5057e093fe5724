// SPDX-License-Identifier: MIT
#pragma once

// The player: on every tick of its clock it plays the next item of the course (a frame of
// the strip or a sound) and moves the course on. It shows frames through its view and
// reports through the clock's tag ($$BEGINSOUND, $$STOPSOUND, $$ANIMATIONEND), which the
// assistant control reads. It needs no widget: the view, the clock and the sound output
// are interfaces (controls/engine/).

#include <QImage>

class QObject;

namespace hbctl {

class AnimationView;
class BitmapsDefs;
class Clock;
class SoundOutput;

class Player {
public:
    // `owner` holds the player; a step ends at once when events processed inside it
    // delete the owner. The course list and the sound output are the character's.
    Player(QObject* owner, AnimationView& view, Clock& clock, BitmapsDefs& courses, SoundOutput& sound);

    // Forgets the strip and the course position, as a freshly loaded window has them.
    void Reset();
    const QImage& Strip() const { return strip_; }
    void setStrip(const QImage& strip);
    // The course item that the next tick plays (from 1). Courses may be longer than 16 bits
    // count, so this keeps 32 bits.
    int Last() const { return last_; }
    void setLast(int index) { last_ = index; }
    // A frame's size in twips.
    int Width() const { return width_; }
    void setWidth(int twips) { width_ = twips; }
    int Height() const { return height_; }
    void setHeight(int twips) { height_ = twips; }

    // Where in the strip the frame shown now begins (pixels); -1 when none is shown.
    int FrameLeftPx() const { return frameLeft_; }

    // Shows the frame of the course item `index` or of the last frame item before it,
    // without moving the course on.
    void ShowCourseFrame(int index);

    // One tick; True when it ended a course that does not repeat.
    bool Step();

private:
    void PaintFrame(double number);

    QObject* owner_;
    AnimationView& view_;
    Clock& clock_;
    BitmapsDefs& courses_;
    SoundOutput& sound_;
    QImage strip_; // in the pixel format the copy wants, made once per picture
    int last_ = 0;
    int frameLeft_ = -1;
    int width_ = 0;
    int height_ = 0;
};

} // namespace hbctl
