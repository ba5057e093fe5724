// SPDX-License-Identifier: MIT
#pragma once

// The bubble button's state, for the library's own tests and tools.

#include "helpbutton.h"

#include "bmptrans.h"

#include "controls/common/changefollower.h"
#include "controls/common/privateof.h"

#include "platform/picture.h"
#include "platform/surface.h"

namespace platform {
class Label;
class Shape;
} // namespace platform

class Q_DECL_HIDDEN HelpButton::Private {
public:
    explicit Private(HelpButton* owner);
    static Private* Of(HelpButton* button) { return button->d.get(); }

    // The state frame: 0 highlighted, 1 pressed, 2 normal, 3 disabled.
    int Frame(bool force) const;
    void BuildSkin();
    void Repaint(bool force);
    void PlaceFocus();
    void DrawCaption();
    // The pressed flash, then Click.
    void Flash();
    void ReleaseCapture();
    void SetAccessKey(QChar key);
    void Changed(const char* name) { changes.Mark(name); }
    void ChangedAndRefresh(const char* name);

    HelpButton* q;
    hbctl::ChangeFollower changes;
    platform::Surface surface;
    // The surface at the screen's device pixel ratio when that is above 1: the art scaled
    // smoothly, the caption drawn at device resolution. Null at 1x.
    QImage sharp;
    qint64 sharpKey = 0; // the surface's cache key that `sharp` shows
    platform::Label* Label1 = nullptr;
    platform::Shape* Shape1 = nullptr;
    hbctl::BMPTrans* BMPTrans1 = nullptr;
    platform::Picture skin;

    quint32 buttonColor = 0x00C0FFFF;
    quint32 borderColor = 0x00C0C0C0;
    quint32 hightLightColor1 = 0x00FFFFFF;
    quint32 hightLightColor2 = 0x00808080;
    quint32 fontColor = 0;
    quint32 fontGrayColor = 0x00808080;
    int alignment = 0;
    bool enable = true;
    bool autoRefresh = false;
    int mousePointer = 0;
    QImage mouseIcon;

    bool hover = false;
    bool pressed = false;
    bool focused = false;
    bool ready = false;

    QChar accessKey;
    int accessKeyShortcut = 0;
    bool repainting = false;
    bool pressedInside = false;
};
