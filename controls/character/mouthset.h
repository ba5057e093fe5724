// SPDX-License-Identifier: MIT
#pragma once

// A character's mouth while it speaks and its own voice, as its resource file gives them:
// one picture per mouth shape and where it goes on the frame, read from the file's
// optional SPEECH storage (per animation, or the default set), and SPEECH\Voice, Rate and
// Pitch. How a front end draws the mouth is its own affair.

#include "animationsource.h"
#include "speech/visemes.h"

#include <QImage>
#include <QPoint>
#include <QString>

#include <array>

namespace hbctl {

// One set of mouth shapes: a picture per viseme (null where the file has none) and the
// top-left corner of the mouth on the frame, in pixels.
struct MouthSet {
    std::array<QImage, speech::kVisemeCount> shapes;
    QPoint position;
    bool IsEmpty() const;
    // The picture of shape v; the rest shape stands in for a missing one.
    QImage Shape(speech::Viseme v) const;
};

// Reads the set for animation `name`: SPEECH\ANIMATIONS\name when the file has it, else
// SPEECH\MOUTH; a set is there when it has a Position. Pictures without alpha see through
// where they have their top-left pixel's colour. Empty when the file has neither.
MouthSet ReadMouthSet(const QString& name, AnimationSource& source);

// The character's voice settings from SPEECH\Voice, Rate and Pitch of the open resource
// file; empty text and 0 where it gives none or no file is open.
struct CharacterVoice {
    QString voice;
    int rate = 0;
    int pitch = 0;
};
CharacterVoice ReadCharacterVoice(AnimationSource& source);

} // namespace hbctl
