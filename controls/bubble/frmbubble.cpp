// SPDX-License-Identifier: MIT
#include "frmbubble.h"

#include "helpbubble.h"
#include "helpbutton.h"
#include "mirror.h"
#include "resources.h"

#include "platform/colour.h"
#include "platform/geometry.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/linecontrol.h"

namespace hbctl {

namespace {

QPointer<frmBubble>& Current()
{
    static QPointer<frmBubble> form;
    return form;
}

} // namespace

std::int16_t& BubbleAnswer()
{
    static std::int16_t answer = 0;
    return answer;
}

frmBubble* frmBubble::Instance()
{
    QPointer<frmBubble>& form = Current();
    // A form that has unloaded is on its way out; the next message gets a fresh one.
    if (!form || (!form->IsLoaded() && !form->IsUnloading())) {
        form = new frmBubble;
    }
    form->Load();
    return form;
}

frmBubble* frmBubble::Create() { return new frmBubble; }

frmBubble* frmBubble::Existing()
{
    frmBubble* form = Current().data();
    // One that has unloaded only waits to be deleted.
    return form && (form->IsLoaded() || form->IsUnloading()) ? form : nullptr;
}

frmBubble::frmBubble()
{
    setObjectName(QStringLiteral("frmBubble"));
    setWindowTitle(QStringLiteral("Form1"));
    setBorderStyle(BorderStyle::None);
    setShowInTaskbar(false);
    setDeleteOnUnload(true);
    platform::MoveTo(this, 0, 0, 5325, 3465);

    Bubble_ = new HelpBubble(this);
    Bubble_->setObjectName(QStringLiteral("Bubble"));
    platform::MoveTo(Bubble_, 0, 0, 5025, 3210);
    Bubble_->setTriangleHeight(400);

    MsgIcon_ = new platform::Image(Bubble_);
    MsgIcon_->setObjectName(QStringLiteral("MsgIcon"));
    try {
        MsgIcon_->setPicture(LoadResIcon(600).Image());
    } catch (...) {
        // the icon is a design setting; the assistant sets the one it needs
    }
    platform::MoveTo(MsgIcon_, 240, 675, 480, 480);

    MsgText_ = new platform::Label(Bubble_);
    MsgText_->setObjectName(QStringLiteral("MsgText"));
    MsgText_->setBackStyle(platform::Label::BackStyle::Transparent);
    MsgText_->setCaption(QStringLiteral("Label1"));
    platform::MoveTo(MsgText_, 780, 735, 3375, 690);

    MsgLine_ = new platform::LineControl(Bubble_);
    MsgLine_->setObjectName(QStringLiteral("MsgLine"));
    MsgLine_->SetPoints(240, 1875, 4200, 1875);

    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    const int left[3] = {180, 1485, 3090};
    const int top[3] = {1980, 1980, 1965};
    const int width[3] = {1260, 1515, 1260};
    for (int i = 0; i < 3; ++i) {
        auto* button = new HelpButton(Bubble_);
        button->setObjectName(QStringLiteral("Button"));
        button->setProperty("Index", i);
        button->setBackColor(platform::syscolour::ButtonFace);
        button->setFont(font);
        platform::MoveTo(button, left[i], top[i], width[i], 330);
        connect(button, &HelpButton::Click, this, [this, i] { Answer(i); });
        Button_[i] = button;
    }
    setTabOrder(Button_[0], Button_[1]);
    setTabOrder(Button_[1], Button_[2]);

    connect(Bubble_, &HelpBubble::ShowRoundedForm, this, &frmBubble::LayoutContents);
}

HelpButton* frmBubble::Button(int index) const
{
    return index >= 0 && index < 3 ? Button_[index] : nullptr;
}

// Puts icon, text, line and buttons at the top left of the bubble's visible area, clear of
// the corner radius.
void frmBubble::LayoutContents()
{
    const int radius = Bubble_->Radius();
    MsgIcon_->setTop(Bubble_->TopVisible() + radius);
    MsgIcon_->setLeft(Bubble_->LeftVisible() + radius);
    MsgText_->setTop(MsgIcon_->Top());
    if (MsgIcon_->Height() != 0)
        MsgText_->setLeft(MsgIcon_->Left() + MsgIcon_->Width() + 100);
    else
        MsgText_->setLeft(MsgIcon_->Left());
    const int bottom = MsgIcon_->Height() > MsgText_->Height() ? MsgIcon_->Top() + MsgIcon_->Height()
                                                               : MsgText_->Top() + MsgText_->Height();
    MsgLine_->SetPoints(MsgIcon_->Left(), bottom + 100, MsgText_->Left() + MsgText_->Width(), bottom + 100);
    for (HelpButton* button : Button_)
        platform::SetTop(button, MsgLine_->Y1() + 100);
    MirrorContents();
}

// Right to left, icon and text change places under the line, which spans the same width
// as before: the icon ends where the line ends, the text starts where it starts and keeps
// to the right of its box.
void frmBubble::MirrorContents()
{
    const bool mirrored = IsMirrored(this);
    const auto alignment = mirrored ? platform::Label::Alignment::Right : platform::Label::Alignment::Left;
    if (MsgText_->alignment() != alignment)
        MsgText_->setAlignment(alignment);
    if (!mirrored)
        return;
    const double span = MsgLine_->X1() + MsgLine_->X2();
    MsgIcon_->setLeft(MirroredLeft(MsgIcon_->Left(), MsgIcon_->Width(), span));
    MsgText_->setLeft(MirroredLeft(MsgText_->Left(), MsgText_->Width(), span));
}

void frmBubble::Answer(int index)
{
    BubbleAnswer() = static_cast<std::int16_t>(index + 1);
    QPointer<frmBubble> self(this);
    Unload();
    if (self)
        emit AssistantUnloadRequested();
}

} // namespace hbctl
