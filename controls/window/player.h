// SPDX-License-Identifier: MIT
#pragma once

// The player: on every tick of the window's timer it plays the next item of the course
// (a frame of the strip or a sound) and moves the course on. It paints into the window's
// picture box and reports through the timer's tag ($$BEGINSOUND, $$STOPSOUND,
// $$ANIMATIONEND), which the assistant control reads.

#include "platform/picture.h"

#include <QImage>

class QObject;

namespace platform {
class PictureBox;
class Timer;
} // namespace platform

namespace hbctl {

struct CharacterParts;

class Player {
public:
    // `owner` holds the player; a step ends at once when events processed inside it
    // delete the owner.
    // The course list and sound output are those of `parts` (the shared character's when none).
    Player(QObject* owner, platform::PictureBox* picture, platform::Timer* timer, CharacterParts* parts = nullptr);

    // Forgets the strip and the course position, as a freshly loaded window has them.
    void Reset();
    const platform::Picture& Bitmap() const { return bitmap_; }
    void setBitmap(const platform::Picture& picture);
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
    CharacterParts* parts_;
    platform::PictureBox* picture_;
    platform::Timer* timer_;
    platform::Picture bitmap_;
    QImage strip_; // the strip in the pixel format the copy wants, made once per picture
    int last_ = 0;
    int frameLeft_ = -1;
    int width_ = 0;
    int height_ = 0;
};

} // namespace hbctl
