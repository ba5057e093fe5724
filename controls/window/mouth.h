// SPDX-License-Identifier: MIT
#pragma once

// The character's mouth while it speaks: one picture per mouth shape and where it goes on
// the frame, read from the resource file's optional SPEECH storage (per animation, or the
// default set), drawn over the frame of the assistant window in the shape the speaker
// reports. A file without mouth shapes shows no mouth. Also the character's own voice.

#include "animationloader.h"
#include "controls/character/mouthset.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <array>

namespace hbctl {

class frmAssi;
struct CharacterParts;

// Gives the assistant window the mouth of the animation just loaded; without a window, the
// shared character's.
void SetWindowMouth(const MouthSet& set);
void SetWindowMouth(frmAssi* window, const MouthSet& set);
// The mouth set of the animation that plays (empty: none).
MouthSet WindowMouth();
// While speaking the window draws shape v of its set over the frame; otherwise no mouth.
void ShowWindowMouth(bool speaking, speech::Viseme v);
void ShowWindowMouth(frmAssi* window, bool speaking, speech::Viseme v);

CharacterVoice ReadCharacterVoice();
CharacterVoice ReadCharacterVoice(const CharacterParts& parts);
// Whether the open resource file gives its character a voice or a mouth.
bool CharacterSpeaks();
bool CharacterSpeaks(const CharacterParts& parts);

// The layer over the frame that draws the mouth; a child of the window's picture box that
// lets the mouse through.
class MouthOverlay : public QWidget {
    Q_OBJECT

public:
    explicit MouthOverlay(QWidget* pictureBox);
    void setSet(const MouthSet& set);
    const MouthSet& Set() const { return set_; }
    speech::Viseme Shown() const { return shown_; }
    bool Speaking() const { return speaking_; }
    void Show(bool speaking, speech::Viseme v);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MouthSet set_;
    speech::Viseme shown_ = speech::Viseme::Rest;
    bool speaking_ = false;
};

} // namespace hbctl
