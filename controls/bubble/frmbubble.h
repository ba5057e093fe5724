// SPDX-License-Identifier: MIT
#pragma once

// The library's own message bubble: an icon, a word-wrapped text, a separator line and up
// to three buttons on a bubble control. One instance for the process's shared character
// (a character of its own has another), loaded for a message and deleted after it has
// unloaded; the pressed button's number is left in BubbleAnswer.

#include "platform/form.h"

#include <QPointer>

#include <cstdint>

class HelpBubble;
class HelpButton;

namespace platform {
class Image;
class Label;
class LineControl;
} // namespace platform

namespace hbctl {

// The answer of the last message: 1, 2 or 3 for the first, second or third button.
std::int16_t& BubbleAnswer();

class frmBubble : public platform::Form {
    Q_OBJECT
    Q_PROPERTY(QString ID READ ID)

public:
    // The process's instance, created and loaded when there is none.
    static frmBubble* Instance();
    // The loaded instance, if any; never creates one.
    static frmBubble* Existing();
    // A new, unloaded form for a character of its own; Instance() never hands it out.
    static frmBubble* Create();

    // Tells this form from a host's bubble form.
    QString ID() const { return QStringLiteral("1234567890BUBBLE"); }
    // Called by the assistant window after it has changed the bubble's style.
    Q_INVOKABLE void ThisResizing() {}

    HelpBubble* Bubble() const { return Bubble_; }
    platform::Image* MsgIcon() const { return MsgIcon_; }
    platform::Label* MsgText() const { return MsgText_; }
    platform::LineControl* MsgLine() const { return MsgLine_; }
    // Buttons 0, 1 and 2; nullptr for any other index.
    HelpButton* Button(int index) const;

signals:
    // A button was pressed and this form has unloaded: the assistant window is asked to
    // unload (it may refuse). The assistant connects here when it loads the form.
    void AssistantUnloadRequested();

private:
    frmBubble();
    void LayoutContents();
    void MirrorContents();
    void Answer(int index);

    HelpBubble* Bubble_ = nullptr;
    platform::Image* MsgIcon_ = nullptr;
    platform::Label* MsgText_ = nullptr;
    platform::LineControl* MsgLine_ = nullptr;
    HelpButton* Button_[3] = {};
};

} // namespace hbctl
