// SPDX-License-Identifier: MIT
#include "mouth.h"

#include "characterparts.h"
#include "frmassi.h"
#include "frmstorage.h"

#include "platform/numeric.h"
#include "platform/picturebox.h"
#include "storage/streamreaders.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace hbctl {

namespace {

const QString kSpeech = QStringLiteral("SPEECH");
const QString kOverlayName = QStringLiteral("Mouth");

// The shared character's mouth set of the animation that plays; it outlives the window,
// which is remade on every open.
MouthSet& CurrentSet() { return CharacterParts::Shared()->mouth; }

// Finds the picture box's direct child named by kOverlayName; when create is set and there is
// none, makes one and hands it the window's current mouth set. Returns null for a missing or
// unloaded window or one without a picture box.
MouthOverlay* Overlay(frmAssi* window, bool create)
{
    if (!window || !window->IsLoaded() || !window->Picture1())
        return nullptr;
    auto* overlay = window->Picture1()->findChild<MouthOverlay*>(kOverlayName, Qt::FindDirectChildrenOnly);
    if (!overlay && create) {
        overlay = new MouthOverlay(window->Picture1());
        overlay->setSet(window->Parts().mouth);
    }
    return overlay;
}

} // namespace

// With an open assistant window the set goes to that window's parts; only without one does the
// shared character's set change here.
void SetWindowMouth(const MouthSet& set)
{
    if (frmAssi* window = frmAssi::Existing())
        return SetWindowMouth(window, set);
    CurrentSet() = set;
}

// The window must not be null. The parts always take the set, so an overlay made later starts from
// it; only an existing overlay is updated, none is made here.
void SetWindowMouth(frmAssi* window, const MouthSet& set)
{
    window->Parts().mouth = set;
    if (MouthOverlay* overlay = Overlay(window, false))
        overlay->setSet(set);
}

MouthSet WindowMouth() { return CurrentSet(); }

void ShowWindowMouth(bool speaking, speech::Viseme v) { ShowWindowMouth(frmAssi::Existing(), speaking, v); }

void ShowWindowMouth(frmAssi* window, bool speaking, speech::Viseme v)
{
    // Nothing is made for a character without a mouth, or when it stops speaking.
    if (!window)
        return;
    // An overlay is created only while speaking with a non-empty mouth; a stop reaches an existing
    // overlay, which then hides, and makes none.
    if (MouthOverlay* overlay = Overlay(window, speaking && !window->Parts().mouth.IsEmpty()))
        overlay->Show(speaking, v);
}

bool CharacterSpeaks() { return CharacterSpeaks(*CharacterParts::Shared()); }

// True when the voice names a voice, sets a non-zero rate or pitch, or the SPEECH storage has a
// non-empty MOUTH\Position text; false without a loaded storage form.
bool CharacterSpeaks(const CharacterParts& parts)
{
    frmStorage* holder = parts.Storage();
    if (!holder || !holder->IsLoaded())
        return false;
    StorageSource source(holder->Storage1());
    const CharacterVoice v = ReadCharacterVoice(source);
    return !v.voice.isEmpty() || v.rate != 0 || v.pitch != 0 ||
           !source.ReadText(kSpeech, QStringLiteral("MOUTH\\Position")).isEmpty();
}

CharacterVoice ReadCharacterVoice() { return ReadCharacterVoice(*CharacterParts::Shared()); }

CharacterVoice ReadCharacterVoice(const CharacterParts& parts)
{
    frmStorage* holder = parts.Storage();
    // A missing or unloaded storage form gives a default-constructed voice.
    if (!holder || !holder->IsLoaded())
        return {};
    StorageSource source(holder->Storage1());
    return ReadCharacterVoice(source);
}

// ---- the overlay ---------------------------------------------------------------------------

MouthOverlay::MouthOverlay(QWidget* pictureBox) : QWidget(pictureBox)
{
    // Overlay() finds the layer by this name.
    setObjectName(kOverlayName);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(pictureBox->rect());
    // The filter lets the layer follow every resize of the picture box.
    pictureBox->installEventFilter(this);
    // Stays hidden until Show() reports speaking with a non-empty set.
    hide();
}

void MouthOverlay::setSet(const MouthSet& set)
{
    set_ = set;
    // Visibility is recomputed so that a set swapped mid-speech shows or hides the layer at once.
    setVisible(speaking_ && !set_.IsEmpty());
    update();
}

void MouthOverlay::Show(bool speaking, speech::Viseme v)
{
    // A repeated state returns early, sparing the raise and the repaint.
    if (speaking == speaking_ && v == shown_)
        return;
    speaking_ = speaking;
    shown_ = v;
    setVisible(speaking_ && !set_.IsEmpty());
    raise();
    update();
}

void MouthOverlay::paintEvent(QPaintEvent*)
{
    // A null shape paints nothing, and with no system background the frame beneath stays visible.
    const QImage shape = set_.Shape(shown_);
    if (shape.isNull())
        return;
    QPainter p(this);
    p.drawImage(set_.position, shape);
}

bool MouthOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The base result is returned, so the resize still reaches the picture box.
    return QWidget::eventFilter(watched, event);
}

} // namespace hbctl
