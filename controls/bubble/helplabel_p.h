// SPDX-License-Identifier: MIT
#pragma once

// The link label's state, for the library's own tests and tools.

#include "helplabel.h"

#include "controls/common/changefollower.h"
#include "controls/common/privateof.h"

#include "platform/picture.h"
#include "platform/surface.h"

namespace platform {
class Label;
class Shape;
} // namespace platform

class Q_DECL_HIDDEN HelpLabel::Private {
public:
    explicit Private(HelpLabel* owner);
    static Private* Of(HelpLabel* label) { return label->d.get(); }

    // Loads the style's bright, dark and medium icons; throws when one is missing.
    void LoadIcons();
    void Repaint(bool cleaning);
    void DrawCaption();
    void PlaceFocus();
    // Right to left: the left edge of the caption's box of that width, mirrored.
    double MirroredCaptionLeft(double boxWidth) const;
    // The focus rectangle's left edge beside the caption's box.
    double FocusLeft() const;
    void Flash();
    void ReleaseCapture();
    void Changed(const char* name) { changes.Mark(name); }
    // The icon for the state: 0 bright (pressed), 1 dark (normal), 2 medium (highlighted).
    int IconIndex() const { return !hover ? 1 : pressed ? 0 : 2; }

    HelpLabel* q;
    hbctl::ChangeFollower changes;
    platform::Surface surface;
    // The surface at the screen's device pixel ratio when that is above 1: the icons
    // scaled smoothly, the caption drawn at device resolution. Null at 1x.
    QImage sharp;
    qint64 sharpKey = 0; // the surface's cache key that `sharp` shows
    platform::Label* Label1 = nullptr;
    platform::Shape* Shape1 = nullptr;
    int style = 0;
    platform::Picture icons[3];
    QImage iconArea; // pixels any of the three icons may cover
    int mousePointer = 0;
    QImage mouseIcon;

    bool hover = false;
    bool pressed = false;
    bool focused = false;
    bool pressedInside = false;
};
