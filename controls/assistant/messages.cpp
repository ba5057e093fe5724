// SPDX-License-Identifier: MIT
// HelpAssistent's messages: the built-in message bubble and the host's own bubble forms,
// the one routine that brings either up beside the assistant, and the modal wait for the
// answer. Their layout is in messagelayout.cpp.
#include "helpassistent_p.h"

#include "controls/bubble/accessible.h"
#include "controls/bubble/bubblekeys.h"
#include "controls/bubble/frmbubble.h"
#include "controls/bubble/helpbubble.h"
#include "controls/bubble/helpbutton.h"
#include "controls/bubble/mirror.h"
#include "controls/engine/characterengine.h"
#include "controls/window/frmassi.h"
#include "platform/error.h"
#include "platform/events.h"
#include "platform/form.h"
#include "platform/geometry.h"
#include "platform/label.h"
#include "platform/linecontrol.h"
#include "platform/screen.h"

using hbctl::IsLoadedForm;
using hbctl::UnloadForm;

void HelpAssistent::Private::CentreWithBubble(hbctl::frmAssi* w, QWidget* bubble)
{
    const double left = platform::Screen::Width() / 2.0 - (w->Width() + platform::WidthOf(bubble)) / 2.0;
    // A mirrored bubble stands on the assistant's left: the pair is centred the other way round.
    w->setLeft(hbctl::IsMirrored(bubble) ? hbctl::MirroredLeft(left, w->Width(), platform::Screen::Width()) : left);
    w->setTop(platform::Screen::Height() / 2.0 - (w->Height() + platform::HeightOf(bubble)) / 2.0);
}

bool HelpAssistent::Private::ModalLoop(QWidget* parentForm)
{
    QPointer<QWidget> parent(parentForm);
    QPointer<HelpAssistent> self(q);
    const QPointer<QWidget> focus = hbctl::FocusOf(parentForm);
    if (parent)
        parent->setEnabled(false);
    ModalWait = true;
    // A host handler may delete the control; then the wait ends with it.
    platform::WaitUntil([this, &self] { return !self || !ModalWait; });
    if (self)
        ModalWait = false;
    if (parent) {
        parent->setEnabled(true);
        // The user answered from the keyboard in the bubble and goes on typing in the host.
        hbctl::GiveFocusBack(parent, focus);
    }
    return self != nullptr;
}

bool HelpAssistent::Private::Present(const Message& m)
{
    // Host handlers run all through this (the events it raises, and any while events are
    // processed): each step looks again at what they may have deleted. `m` is the caller's.
    QPointer<HelpAssistent> self(q);
    const QPointer<QWidget> parent(m.parentForm);
    ApplyOwnWindow();
    CallUnderWay call(*this);
    const bool wasOpen = LoadedWindow() != nullptr;
    if (!self)
        return false;
    quitting = false;
    if (m.modal) {
        // A modal message ends idling; the count starts again once it has been answered.
        idle->Activity();
        if (!self)
            return false;
    }
    QPointer<hbctl::frmAssi> w;
    QPointer<QWidget> form;
    if (wasOpen) {
        CloseWithBubble = false;
        try {
            if (MyBubble && MyBubble != m.userForm && IsLoadedForm(MyBubble))
                UnloadForm(MyBubble);
        } catch (const std::exception&) {
        }
        if (!self)
            return false;
        CloseWithBubble = true;
        w = engine->Window();
        SetAssistent(w);
        form = m.loadBubble();
        if (!self)
            return false;
        if (w)
            w->setCloseStop(m.durable.isValid() ? m.durable.toBool() : true);
    } else {
        if (m.hostForm)
            CloseWithBubble = true;
        w = engine->Window();
        SetAssistent(w);
        w->Load();
        if (!self)
            return false;
        if (!w || !w->IsLoaded() || (m.hostForm && !m.userForm))
            return true;
        form = m.loadBubble();
        if (!self)
            return false;
        if (w)
            w->setCloseStop(m.durable.isValid() ? m.durable.toBool() : false);
    }
    // Host handlers ran above; what they closed ends the message.
    if (!w || !w->IsLoaded() || !form || (!m.hostForm && !IsLoadedForm(form)))
        return true;

    w->setThisBubbleForm(form);
    ApplyBubbleAnimation();
    if (!self)
        return false;
    if (!w || !form)
        return true;
    HelpBubble* bubble = m.layOut(form);
    bubble->setAutoSize(true);
    bubble->MakeRoundedForm();
    bubble->Refresh();
    if (!self)
        return false;
    if (!m.hostForm)
        platform::DoEvents();
    if (!self)
        return false;
    if (!w || !form || (!m.hostForm && !w->IsLoaded()))
        return true;

    w->setModal(m.modal);
    ApplyTitle();
    if (!self)
        return false;
    if (!w || !form)
        return true;
    if (!wasOpen)
        CentreWithBubble(w, form);
    w->setFirstShow(true);
    if (!wasOpen) {
        SetParentForm(parent);
        PlayOpenTransition(w);
        if (!self)
            return false;
        if (!w || !w->IsLoaded())
            return true;
        AttachToParent(w, parent);
        w->Show();
    }
    platform::DoEvents();
    platform::DoEvents();
    if (!self)
        return false;

    if ((m.modal || m.display) && w && form && w->ThisBubbleForm() == form) {
        w->MovingForm();
        if (!self)
            return false;
        if (w && form) {
            AttachBubble(w, form);
            w->CheckTop();
            if (!self)
                return false;
        }
        if (form && (w || m.hostForm) && IsLoadedForm(form)) {
            if (auto* f = qobject_cast<platform::Form*>(form.data()))
                f->Show();
            else
                form->show();
            if (!self)
                return false;
            if (form) {
                hbctl::InstallEscape(form);
                // A modal bubble must be answerable from the keyboard; a modeless one leaves
                // the focus where the user is typing.
                if (m.modal)
                    hbctl::TakeFocus(form);
                hbctl::a11y::Announce(form);
            }
        }
    }
    // The button press asks the assistant window to unload, which ends the wait.
    if (m.modal && w && w->IsLoaded()) {
        if (!ModalLoop(parent))
            return false;
        idle->Activity();
        return self != nullptr;
    }
    return true;
}

// ---- messages ---------------------------------------------------------------------------------

short HelpAssistent::AssistMessage(QWidget* ParentForm, const QString& Text, const QVariant& Durable)
{
    Private::Message m = d->BuiltInMessage(Text);
    m.parentForm = ParentForm;
    m.durable = Durable;
    d->Present(m); // the control may be gone when it returns: only the process's answer is read
    return hbctl::BubbleAnswer();
}

void HelpAssistent::Private::ShowThought(const QString& text)
{
    Message m = BuiltInMessage(text);
    m.parentForm = q->window();
    // Its buttons close the bubble only, and nothing waits for them.
    m.durable = true;
    m.modal = false;
    Present(m);
}

HelpAssistent::Private::Message HelpAssistent::Private::BuiltInMessage(const QString& text)
{
    Message m;
    m.loadBubble = [this]() -> QWidget* {
        hbctl::frmBubble* form = engine->MessageBubble();
        SetBubble(form);
        OnBubbleLoad(form);
        return form;
    };
    m.layOut = [this, text](QWidget* shown) {
        auto* form = static_cast<hbctl::frmBubble*>(shown);
        // A right-to-left text, or application, gets the whole bubble mirrored.
        const bool mirrored = hbctl::IsRightToLeftMessage(text);
        if (form->isRightToLeft() != mirrored)
            form->setLayoutDirection(mirrored ? Qt::RightToLeft : Qt::LeftToRight);
        HelpBubble* bubble = form->Bubble();
        bubble->setBackColor(bubbleBackColor);
        bubble->setRectangleColor(bubbleRectangleColor);
        form->MsgText()->setLabelFont(bubbleFont);
        form->MsgText()->setForeColor(bubbleFontColor);
        form->MsgLine()->setBorderColor(bubbleLineColor);

        SetMessageIcon(form);
        form->MsgText()->setCaption(WrapMessageText(form, text));
        PlaceMessageText(form);
        Private::PlaceMessageLine(form);
        LayoutMessageButtons(form);

        HelpButton* first = form->Button(0);
        form->setHeight(platform::TopOf(first) + platform::HeightOf(first) + 100);
        form->setWidth(form->MsgLine()->X1() + form->MsgLine()->X2());
        return bubble;
    };
    return m;
}

void HelpAssistent::AssistUserMessage(QWidget* ParentForm, QWidget* UserForm, bool Modal, const QVariant& Durable,
                                      bool Display)
{
    if (!UserForm)
        throw platform::Error(91, QStringLiteral("Object variable not set: no bubble form was given"));
    Private::Message m;
    m.parentForm = ParentForm;
    m.durable = Durable;
    m.modal = Modal;
    m.display = Display;
    m.hostForm = true;
    m.userForm = UserForm;
    // Loads the host's form; a window that is there already counts as loading now.
    m.loadBubble = [this, user = m.userForm]() -> QWidget* {
        // Gone when a host handler of the previous bubble's unload deleted it.
        if (!user)
            return nullptr;
        d->SetBubble(user);
        auto* userForm = qobject_cast<platform::Form*>(user.data());
        if (userForm && !userForm->IsLoaded())
            userForm->Load(); // BubbleIsVisible through the form's Load
        else
            d->OnBubbleLoad(user);
        return user.data();
    };
    m.layOut = [](QWidget* form) {
        auto* bubble = form->findChild<HelpBubble*>(QStringLiteral("Bubble"));
        if (!bubble)
            throw platform::Error(438, QStringLiteral("The bubble form \"%1\" has no HelpBubble control named \"Bubble\"")
                                           .arg(form->objectName()));
        return bubble;
    };
    if (!d->Present(m))
        return;
    d->ModalWait = false;
}
