// SPDX-License-Identifier: MIT
// HelpAssistent's private part: its hold on its character's windows, their events, the
// transitions, and the choice of the character (shared or its own).
#include "helpassistent_p.h"

#include "controls/bubble/accessible.h"
#include "controls/bubble/bubblekeys.h"
#include "controls/bubble/frmbubble.h"
#include "controls/bubble/helpbubble.h"
#include "controls/common/funktionen.h"
#include "controls/engine/characterengine.h"
#include "controls/window/formanimation.h"
#include "controls/window/frmassi.h"
#include "controls/window/frmstorage.h"
#include "storage/resourcecheck.h"
#include "storage/storage.h"
#include "listening.h"
#include "speech.h"
#include "platform/commandbutton.h"
#include "platform/events.h"
#include "platform/form.h"
#include "platform/geometry.h"
#include "platform/picturebox.h"
#include "platform/screen.h"
#include "platform/timer.h"
#include "shared/textroutines.h"

#include <QEvent>
#include <QTimer>

namespace hbctl {

EventHook::EventHook(QObject* target, Handler handler, QObject* parent)
    : QObject(parent), target_(target), handler_(std::move(handler))
{
    if (target_)
        target_->installEventFilter(this);
}

EventHook::~EventHook()
{
    if (target_)
        target_->removeEventFilter(this);
}

bool EventHook::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == target_)
        handler_(watched, event);
    return false;
}

frmAssi* LoadedWindow(const CharacterEngine& engine)
{
    frmAssi* w = engine.ExistingWindow();
    return w && IsFormLoaded(w) ? w : nullptr;
}

bool IsLoadedForm(QWidget* form)
{
    if (!form)
        return false;
    if (auto* f = qobject_cast<platform::Form*>(form))
        return f->IsLoaded();
    return true; // a plain window lives until it is closed or deleted
}

void UnloadForm(QWidget* form)
{
    if (!form)
        return;
    if (auto* f = qobject_cast<platform::Form*>(form))
        f->Unload();
    else
        form->close();
}

} // namespace hbctl

using hbctl::IsLoadedForm;
using hbctl::UnloadForm;

hbctl::frmAssi* HelpAssistent::Private::LoadedWindow() const { return hbctl::LoadedWindow(*engine); }

void HelpAssistent::Private::Drop(QList<QMetaObject::Connection>& links)
{
    for (const auto& c : links)
        QObject::disconnect(c);
    links.clear();
}

void HelpAssistent::Private::SetAssistent(hbctl::frmAssi* w)
{
    Drop(assistLinks);
    MyAssistent = w;
    if (!w)
        return;
    assistLinks << QObject::connect(w, &platform::Form::Loaded, q, [this, w] { OnAssistLoad(w); });
    assistLinks << QObject::connect(w, &platform::Form::Unloading, q, [this, w](bool& cancel) { OnAssistUnload(w, cancel); });
}

void HelpAssistent::Private::SetPicture(platform::PictureBox* p)
{
    Drop(pictureLinks);
    MyAssistentPicture = p;
    if (!p)
        return;
    pictureLinks << QObject::connect(p, &platform::Control::MouseDown, q, [this](int b, int s, float x, float y) {
        if (!WindowModal())
            emit q->AssistMouseDown(b, s, x, y);
    });
    pictureLinks << QObject::connect(p, &platform::Control::MouseUp, q, [this](int b, int s, float x, float y) {
        if (!WindowModal())
            emit q->AssistMouseUp(b, s, x, y);
    });
    pictureLinks << QObject::connect(p, &platform::Control::MouseMove, q, [this](int b, int s, float x, float y) {
        if (!WindowModal())
            emit q->AssistMouseMove(b, s, x, y);
    });
    pictureLinks << QObject::connect(p, &platform::Control::DblClick, q, [this] {
        if (!WindowModal())
            emit q->AssistDblClick();
    });
}

void HelpAssistent::Private::SetTimer(platform::Timer* t)
{
    Drop(timerLinks);
    MyAssistentTimer = t;
    if (t)
        timerLinks << QObject::connect(t, &platform::Timer::Tick, q, [this] { OnTimerTick(); });
}

void HelpAssistent::Private::SetBubble(QWidget* form)
{
    Drop(bubbleLinks);
    bubbleHook.reset();
    MyBubble = form;
    if (!form)
        return;
    if (auto* builtIn = qobject_cast<hbctl::frmBubble*>(form)) {
        // Outlives the form's unload, which comes before the request.
        QObject::disconnect(answerLink);
        answerLink = QObject::connect(builtIn, &hbctl::frmBubble::AssistantUnloadRequested, q,
                                      [this] { RequestAssistUnload(); });
    }
    if (auto* f = qobject_cast<platform::Form*>(form)) {
        bubbleLinks << QObject::connect(f, &platform::Form::Loaded, q, [this, f] { OnBubbleLoad(f); });
        bubbleLinks << QObject::connect(f, &platform::Form::Unloading, q, [this, f](bool&) { OnBubbleUnload(f); });
        return;
    }
    // A plain window unloads when it is closed or deleted.
    QPointer<QWidget> plain(form);
    bubbleLinks << QObject::connect(form, &QObject::destroyed, q, [this] { OnPlainBubbleGone(nullptr); });
    bubbleHook = std::make_unique<EventHook>(form, [this, plain](QObject*, QEvent* e) {
        if (e->type() != QEvent::Close)
            return;
        // Whether the window accepts the close is known only after it has handled it.
        QTimer::singleShot(0, q, [this, plain] {
            if (plain && !plain->isVisible())
                OnPlainBubbleGone(plain);
        });
    }, nullptr);
}

void HelpAssistent::Private::SetParentForm(QWidget* form)
{
    parentHook.reset();
    MyParent = form;
    if (!form)
        return;
    parentHook = std::make_unique<EventHook>(form->window(), [this](QObject*, QEvent* e) {
        if (e->type() == QEvent::WindowActivate)
            OnParentActivate();
    }, nullptr);
}

bool HelpAssistent::Private::WindowModal() const
{
    hbctl::frmAssi* w = engine->ExistingWindow();
    return w && w->Modal();
}

void HelpAssistent::Private::OnAssistLoad(hbctl::frmAssi* w)
{
    SetPicture(w->Picture1());
    SetTimer(w->Timer1());
    emit q->AssistIsVisible();
}

void HelpAssistent::Private::OnAssistUnload(hbctl::frmAssi* w, bool& cancel)
{
    QPointer<hbctl::frmAssi> window(w);
    QPointer<HelpAssistent> self(q);
    w->CMDClose()->setEnabled(true);
    w->setModal(false);
    ModalWait = false; // ends a message call that waits for a modal bubble
    if (w->CloseStop()) {
        cancel = true;
        return;
    }
    if (!quitting)
        PlayCloseTransition(w);
    // A host handler of the close may have deleted the control: the window unloads all
    // the same, with nobody to tell.
    if (!self)
        return;
    SetAssistent(nullptr);
    SetPicture(nullptr);
    SetTimer(nullptr);
    platform::DoEvents();
    if (!self)
        return;
    if (window)
        platform::SetOwner(window, SavedAssistOwner);
    emit q->AssistIsHide();
}

void HelpAssistent::Private::OnTimerTick()
{
    static const QString marks[3] = {QStringLiteral("$$ANIMATIONEND"), QStringLiteral("$$STOPSOUND"),
                                     QStringLiteral("$$BEGINSOUND")};
    QPointer<HelpAssistent> self(q);
    for (int i = 0; i < 3 && self; ++i) {
        if (!MyAssistentTimer || !MyAssistentTimer->Tag().contains(marks[i], Qt::CaseSensitive))
            continue;
        ClearTimerMark(MyAssistentTimer, marks[i]);
        // A handler may delete the control: the loop looks at self before the next mark.
        if (i == 0)
            emit q->AnimationEnd();
        else if (i == 1)
            emit q->SoundStop();
        else
            emit q->SoundBegin();
    }
}

void HelpAssistent::Private::ClearTimerMark(platform::Timer* t, const QString& mark)
{
    if (t)
        t->setTag(shared::ReplaceText(t->Tag(), mark, QString(), shared::kIgnoringCase));
}

void HelpAssistent::Private::OnParentActivate()
{
    // Clicking into the host form hides the assistant's bubble; it stays loaded.
    if (MyBubble && MyBubble->isVisible()) {
        MyBubble->setVisible(false);
        platform::DoEvents();
    }
}

QString HelpAssistent::Private::BubbleNameOf(const QObject* form)
{
    const QVariant id = form->property("ID");
    if (!id.isValid())
        return form->objectName();
    return QString(); // the built-in bubble, or a form that calls itself one
}

HelpAssistent::Private::Private(HelpAssistent* owner)
    : q(owner), engine(&hbctl::CharacterEngine::Shared()), speech(std::make_unique<hbctl::AssistantSpeech>(*this)),
      listening(std::make_unique<hbctl::AssistantListening>(owner))
{
}

HelpAssistent::Private::~Private() = default;

void HelpAssistent::Private::OnBubbleLoad(QWidget* form)
{
    speech->BubbleLoaded(form); // Speech: read aloud when it shows, with BubbleSpeak
    bubbleNameSeen = BubbleNameOf(form);
    emit q->BubbleIsVisible(bubbleNameSeen);
}

void HelpAssistent::Private::OnBubbleUnload(QWidget* form)
{
    speech->BubbleGone(); // Speech: a closed bubble stops reading
    // Events run from here on: host handlers may delete the control.
    QPointer<HelpAssistent> self(q);
    QPointer<QWidget> bubble(form);
    const QString name = BubbleNameOf(form);
    QPointer<QWidget> remembered;
    if (hbctl::frmAssi* w = engine->ExistingWindow()) {
        remembered = w->ThisBubbleForm();
        w->setThisBubbleForm(nullptr);
    }
    if (bubble)
        bubble->setVisible(false);
    platform::DoEvents();
    if (!self)
        return;
    if (remembered && qobject_cast<hbctl::frmBubble*>(remembered.data())) {
        if (bubble)
            platform::SetOwner(bubble, SavedBubbleOwner);
        if (MyBubble == form)
            SetBubble(nullptr);
        platform::DoEvents();
    } else if (CloseWithBubble) {
        if (bubble) {
            bubble->setVisible(false);
            platform::SetOwner(bubble, SavedBubbleOwner);
        }
        if (MyBubble == form)
            SetBubble(nullptr);
        platform::DoEvents();
        if (!self)
            return;
        RequestAssistUnload();
    }
    if (!self)
        return;
    platform::DoEvents();
    if (self)
        emit q->BubbleIsHide(name);
}

void HelpAssistent::Private::OnPlainBubbleGone(QWidget* form)
{
    speech->BubbleGone();
    // Once per close or deletion: the hooks go first.
    Drop(bubbleLinks);
    bubbleHook.reset();
    if (form) {
        OnBubbleUnload(form);
        return;
    }
    // Deleted: only the name seen when it came is left of it.
    QPointer<HelpAssistent> self(q);
    const QString name = bubbleNameSeen;
    if (CloseWithBubble)
        RequestAssistUnload(); // AssistIsHide: the host may delete the control
    if (self)
        emit q->BubbleIsHide(name);
}

void HelpAssistent::Private::RequestAssistUnload()
{
    if (hbctl::frmAssi* w = engine->ExistingWindow(); w && w->IsLoaded())
        w->Unload();
}

void HelpAssistent::Private::Transition(hbctl::frmAssi* w, Animations animation, QWidget* object, Directions direction, int action)
{
    hbctl::FormAnimation* fx = w->FormAnimation1();
    switch (static_cast<int>(animation)) {
    case anObject: fx->ActionObjectForm(w, object, action); break;
    case anTray: fx->ActionTrayForm(w, action); break;
    case anDirection: fx->ActionDirectionForm(w, static_cast<int>(direction), action); break;
    case anForm: fx->ActionParentForm(w, object, action); break;
    case anMousePointer: fx->ActionMouseForm(w, action); break;
    default: break; // anNo and any other value: no transition
    }
}

void HelpAssistent::Private::PlayOpenTransition(hbctl::frmAssi* w)
{
    // A transition that cannot run (no object to fly from) leaves the window to be
    // shown plainly by the caller.
    try {
        Transition(w, openAnimation, openObject, openDirection, hbctl::FormAnimation::ShowAction);
    } catch (const std::exception&) {
    }
}

void HelpAssistent::Private::PlayCloseTransition(hbctl::frmAssi* w)
{
    QPointer<hbctl::frmAssi> window(w);
    QPointer<HelpAssistent> self(q);
    if (const double sleep = closeSleep; sleep != 0) {
        emit q->AssistBeforeHide();
        if (!self)
            return;
        // Each call sleeps until the next event or second; the host stays responsive. A
        // quit asked for meanwhile ends the sleep.
        bool over = quitting || hbctl::WaitSeconds(sleep);
        while (!over)
            over = hbctl::WaitSeconds(0);
    }
    if (!self || !window || quitting)
        return;
    try {
        Transition(window, closeAnimation, closeObject, closeDirection, hbctl::FormAnimation::HideAction);
    } catch (const std::exception&) {
    }
}

void HelpAssistent::Private::AttachToParent(hbctl::frmAssi* w, QWidget* parentForm)
{
    SavedAssistOwner = platform::OwnerOf(w);
    platform::SetOwner(w, parentForm ? parentForm->window() : nullptr);
    if (parentForm) {
        // An owned window goes away with its owner.
        QPointer<hbctl::frmAssi> window(w);
        QObject::connect(parentForm->window(), &QObject::destroyed, w, [window] {
            // So does the bubble that the assistant window owns, first, as on a close.
            QPointer<QWidget> bubble = window ? window->ThisBubbleForm() : nullptr;
            if (bubble && platform::OwnerOf(bubble) == window && IsLoadedForm(bubble)) {
                window->setCloseStop(false);
                try {
                    UnloadForm(bubble);
                } catch (const std::exception&) {
                }
            }
            if (window && window->IsLoaded()) {
                window->setCloseStop(false);
                window->Unload();
            }
        });
    }
}

void HelpAssistent::Private::AttachBubble(hbctl::frmAssi* w, QWidget* form)
{
    SavedBubbleOwner = platform::OwnerOf(form);
    platform::SetOwner(form, w);
}

bool HelpAssistent::Private::DismissBubble()
{
    QPointer<HelpAssistent> self(q);
    hbctl::frmAssi* w = LoadedWindow(); // events run: the control may be gone after it
    if (!self || !w || w->Modal())
        return false;
    if (!MyBubble)
        return true;
    if (MyBubble->isVisible()) {
        MyBubble->setVisible(false);
        platform::DoEvents();
    }
    return true;
}

void HelpAssistent::Private::ApplyTitle()
{
    QPointer<HelpAssistent> self(q);
    if (hbctl::frmAssi* w = LoadedWindow(); w && self) {
        w->setTitelFont(titleFont);
        w->setTitel(title);
    }
}

void HelpAssistent::Private::ApplyFloating()
{
    if (hbctl::frmAssi* w = LoadedWindow())
        w->setFloating(floating);
}

void HelpAssistent::Private::ApplyBubbleAnimation()
{
    QPointer<HelpAssistent> self(q);
    if (hbctl::frmAssi* w = LoadedWindow(); w && self) {
        w->setBubbleAnimation(bubbleAnimation);
        w->setBubbleAniSteps(bubbleAnimationSteps);
        w->setBubbleAniRadiusX(bubbleAnimationRadiusX);
        w->setBubbleAniRadiusY(bubbleAnimationRadiusY);
        w->setBubbleAniLineColor(bubbleAnimationLineColor);
    }
}

void HelpAssistent::Private::ApplyOwnWindow()
{
    if (ownEngine)
        ownEngine->setName(q->objectName());
    if (ownWindow == !engine->IsShared())
        return;
    // The character on the screen stays the control's until its window has closed.
    if ((MyAssistent && MyAssistent->IsLoaded()) || callsUnderWay > 0)
        return;
    hbctl::CharacterEngine* old = engine;
    if (ownWindow) {
        ownEngine = std::make_unique<hbctl::CharacterEngine>();
        ownEngine->setName(q->objectName());
        engine = ownEngine.get();
        // The character the control had open comes along; the shared file stays to the others.
        hbctl::frmStorage* had = old->ExistingStorage();
        bool open = false;
        try {
            open = !openedFile.isEmpty() && had && had->IsLoaded() && had->Storage1().Opened();
        } catch (const std::exception&) {
        }
        if (open) {
            try {
                engine->Storage()->Storage1().Open(openedFile);
            } catch (const std::exception& e) {
                resourceError = storage::OpenFailureReason(openedFile, e);
            }
        }
    } else {
        engine = &hbctl::CharacterEngine::Shared();
        ownEngine.reset(); // its window is closed; its file closes with it
    }
}
