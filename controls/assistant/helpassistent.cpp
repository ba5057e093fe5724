// SPDX-License-Identifier: MIT
// HelpAssistent: its settings, and the assistant window's lifecycle as the host calls it.
// The saved settings are in settings.cpp, the messages in messages.cpp.
#include "helpassistent_p.h"
#include "speakshow.h"

#include "controls/bubble/frmbubble.h"
#include "controls/bubble/helpbubble.h"
#include "controls/bubble/helpbutton.h"
#include "controls/common/aboutbox.h"
#include "controls/common/controlface.h"
#include "controls/common/funktionen.h"
#include "controls/engine/characterengine.h"
#include "controls/window/frmassi.h"
#include "controls/window/frmstorage.h"
#include "speech.h"
#include "platform/animaterects.h"
#include "platform/error.h"
#include "platform/events.h"
#include "platform/form.h"
#include "platform/geometry.h"
#include "platform/label.h"
#include "platform/linecontrol.h"
#include "platform/numeric.h"
#include "platform/screen.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>

#include <type_traits>
#include <vector>

using hbctl::IsLoadedForm;
using hbctl::UnloadForm;

HelpAssistent::HelpAssistent(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>(this))
{
    // A newly placed control takes the host form's font for all its fonts.
    d->ApplyDefaults(parent ? parent->font() : font());
    d->picture = hbctl::LibraryIcon();
    setFixedSize(platform::Screen::ToPixelsX(hbctl::kControlSizeTw), platform::Screen::ToPixelsY(hbctl::kControlSizeTw));
    d->SetUpLife();
    platform::OnQuitRequest(this, [this] { d->OnQuitRequest(); });
    // The talking animation and the word bubble follow this control's speech.
    hbctl::SpeakShow::Of(this);
    // Last: the values a new control starts with raise no change signal.
    d->changes.Follow(this);
    // The window's state moves with these events; the file's details with the file members.
    d->changes.CheckOn(this,
                       {QStringLiteral("AssistVisible"), QStringLiteral("AssistModal"), QStringLiteral("AssistLeft"),
                        QStringLiteral("AssistTop"), QStringLiteral("AssistHeight"), QStringLiteral("AssistWidth"),
                        QStringLiteral("BubbleForm"), QStringLiteral("Idling")},
                       &HelpAssistent::AssistIsVisible, &HelpAssistent::AssistIsHide, &HelpAssistent::AssistIsMove,
                       &HelpAssistent::AssistMouseUp, &HelpAssistent::BubbleIsVisible, &HelpAssistent::BubbleIsHide,
                       &HelpAssistent::IdleBegin, &HelpAssistent::IdleEnd, &HelpAssistent::RequestComplete);
    // Listening also begins and ends with the push-to-talk key and a failing helper.
    d->changes.CheckOn(this, {QStringLiteral("Listen")}, &HelpAssistent::ListenBegin, &HelpAssistent::ListenEnd,
                       &HelpAssistent::ListenError);
}

HelpAssistent::~HelpAssistent()
{
    d->changes.Stop();
    // Termination: no more events from the shared windows, and the process's resource
    // file is closed with the hidden form that holds it.
    const QPointer<QWidget> bubble = d->MyBubble;
    const QPointer<hbctl::frmAssi> window = d->MyAssistent;
    d->SetAssistent(nullptr);
    d->SetPicture(nullptr);
    d->SetTimer(nullptr);
    d->SetBubble(nullptr);
    d->SetParentForm(nullptr);
    QObject::disconnect(d->answerLink);
    // Deleted while one of its calls opens the assistant or waits for a message (from a
    // host handler): what the call put on the screen goes with the control, at once.
    if (d->callsUnderWay > 0)
        Private::TakeDown(window, bubble);
    d->openObject = nullptr;
    d->closeObject = nullptr;
    // A character of its own goes with the control (its engine, below); the others keep
    // theirs running.
    if (!d->engine->IsShared())
        return;
    try {
        if (hbctl::frmStorage* f = hbctl::frmStorage::Existing())
            f->Unload();
    } catch (const std::exception&) {
    }
}

void HelpAssistent::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(rect(), d->picture);
}

void HelpAssistent::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The control keeps its fixed size whatever the host asks for.
    const QSize fixed(platform::Screen::ToPixelsX(hbctl::kControlSizeTw), platform::Screen::ToPixelsY(hbctl::kControlSizeTw));
    if (event->size() != fixed)
        resize(fixed);
}

// ---- settings ---------------------------------------------------------------------------

#define HB_SIMPLE_SETTER(Name, member, Type)                                                                   \
    void HelpAssistent::set##Name(Type value)                                                                  \
    {                                                                                                          \
        d->member = value;                                                                                     \
        emit PropertyChanged(QStringLiteral(#Name));                                                           \
    }

VelmoraHintbox::ButtonTyps HelpAssistent::BubbleDefaultButton() const { return d->bubbleDefaultButton; }
void HelpAssistent::setBubbleDefaultButton(ButtonTyps value)
{
    // A default button beyond the number of buttons becomes the first one.
    d->bubbleDefaultButton = static_cast<int>(value) > static_cast<int>(d->bubbleButtons) ? meOne : value;
    emit PropertyChanged(QStringLiteral("BubbleDefaultButton"));
}

quint32 HelpAssistent::BubbleFocusColor() const { return d->bubbleFocusColor; }
HB_SIMPLE_SETTER(BubbleFocusColor, bubbleFocusColor, quint32)

VelmoraHintbox::ButtonTyps HelpAssistent::BubbleButtons() const { return d->bubbleButtons; }
void HelpAssistent::setBubbleButtons(ButtonTyps value)
{
    d->bubbleButtons = value;
    const bool defaultGone = static_cast<int>(d->bubbleButtons) < static_cast<int>(d->bubbleDefaultButton);
    if (defaultGone)
        d->bubbleDefaultButton = meOne;
    // The host's handler of the first report may delete the control.
    QPointer<HelpAssistent> self(this);
    emit PropertyChanged(QStringLiteral("BubbleButtons"));
    if (defaultGone && self)
        emit PropertyChanged(QStringLiteral("BubbleDefaultButton"));
}

QString HelpAssistent::AssistTitle() const { return d->title; }
void HelpAssistent::setAssistTitle(const QString& value)
{
    d->title = value;
    QPointer<HelpAssistent> self(this);
    emit PropertyChanged(QStringLiteral("AssistTitle"));
    if (self)
        d->ApplyTitle();
}

bool HelpAssistent::MoveAnimation() const { return d->moveAnimation; }
HB_SIMPLE_SETTER(MoveAnimation, moveAnimation, bool)
bool HelpAssistent::MoveOnlyDesktop() const { return d->moveOnlyDesktop; }
HB_SIMPLE_SETTER(MoveOnlyDesktop, moveOnlyDesktop, bool)
VelmoraHintbox::Animations HelpAssistent::AssistOpenAnimation() const { return d->openAnimation; }
HB_SIMPLE_SETTER(AssistOpenAnimation, openAnimation, VelmoraHintbox::Animations)
VelmoraHintbox::Directions HelpAssistent::AssistOpenDirection() const { return d->openDirection; }
HB_SIMPLE_SETTER(AssistOpenDirection, openDirection, VelmoraHintbox::Directions)
QWidget* HelpAssistent::AssistOpenObject() const { return d->openObject; }
void HelpAssistent::setAssistOpenObject(QWidget* value)
{
    d->openObject = value;
    // Not saved, so no PropertyChanged; its change signal all the same.
    d->changes.Check(QStringLiteral("AssistOpenObject"));
}
VelmoraHintbox::Animations HelpAssistent::AssistCloseAnimation() const { return d->closeAnimation; }
HB_SIMPLE_SETTER(AssistCloseAnimation, closeAnimation, VelmoraHintbox::Animations)
VelmoraHintbox::Directions HelpAssistent::AssistCloseDirection() const { return d->closeDirection; }
HB_SIMPLE_SETTER(AssistCloseDirection, closeDirection, VelmoraHintbox::Directions)
QWidget* HelpAssistent::AssistCloseObject() const { return d->closeObject; }
void HelpAssistent::setAssistCloseObject(QWidget* value)
{
    d->closeObject = value;
    d->changes.Check(QStringLiteral("AssistCloseObject"));
}
quint32 HelpAssistent::BubbleRectangleColor() const { return d->bubbleRectangleColor; }
HB_SIMPLE_SETTER(BubbleRectangleColor, bubbleRectangleColor, quint32)
QFont HelpAssistent::BubbleFont() const { return d->bubbleFont; }
HB_SIMPLE_SETTER(BubbleFont, bubbleFont, const QFont&)
quint32 HelpAssistent::BubbleFontColor() const { return d->bubbleFontColor; }
HB_SIMPLE_SETTER(BubbleFontColor, bubbleFontColor, quint32)
quint32 HelpAssistent::BubbleLineColor() const { return d->bubbleLineColor; }
HB_SIMPLE_SETTER(BubbleLineColor, bubbleLineColor, quint32)
VelmoraHintbox::MessageIcons HelpAssistent::BubbleIcon() const { return d->bubbleIcon; }
HB_SIMPLE_SETTER(BubbleIcon, bubbleIcon, VelmoraHintbox::MessageIcons)
quint32 HelpAssistent::BubbleBackColor() const { return d->bubbleBackColor; }
HB_SIMPLE_SETTER(BubbleBackColor, bubbleBackColor, quint32)

#define HB_BUTTON_SETTINGS(n)                                                                                  \
    QString HelpAssistent::BubbleBtn##n##Caption() const { return d->buttons[n - 1].caption; }                 \
    HB_SIMPLE_SETTER(BubbleBtn##n##Caption, buttons[n - 1].caption, const QString&)                            \
    QFont HelpAssistent::BubbleBtn##n##Font() const { return d->buttons[n - 1].font; }                         \
    HB_SIMPLE_SETTER(BubbleBtn##n##Font, buttons[n - 1].font, const QFont&)                                    \
    quint32 HelpAssistent::BubbleBtn##n##FontColor() const { return d->buttons[n - 1].fontColor; }             \
    HB_SIMPLE_SETTER(BubbleBtn##n##FontColor, buttons[n - 1].fontColor, quint32)                               \
    quint32 HelpAssistent::BubbleBtn##n##Color() const { return d->buttons[n - 1].color; }                     \
    HB_SIMPLE_SETTER(BubbleBtn##n##Color, buttons[n - 1].color, quint32)                                       \
    VelmoraHintbox::AligmentTyp HelpAssistent::BubbleBtn##n##Aligment() const { return d->buttons[n - 1].alignment; } \
    HB_SIMPLE_SETTER(BubbleBtn##n##Aligment, buttons[n - 1].alignment, VelmoraHintbox::AligmentTyp)

HB_BUTTON_SETTINGS(1)
HB_BUTTON_SETTINGS(2)
HB_BUTTON_SETTINGS(3)

double HelpAssistent::AssistCloseSleep() const { return d->closeSleep; }
void HelpAssistent::setAssistCloseSleep(double seconds)
{
    // Only 0 to 5 seconds are taken; anything else is ignored without an error.
    if (!(seconds >= 0 && seconds <= 5))
        return;
    d->closeSleep = seconds;
    emit PropertyChanged(QStringLiteral("AssistCloseSleep"));
}

// The bubble-zoom settings go to an open assistant window at once.
#define HB_ZOOM_SETTER(Name, member, Type, convert)                                                            \
    void HelpAssistent::set##Name(Type value)                                                                  \
    {                                                                                                          \
        d->member = convert(value);                                                                            \
        d->ApplyBubbleAnimation();                                                                             \
        emit PropertyChanged(QStringLiteral(#Name));                                                           \
    }
#define HB_AS_IS(v) (v)

bool HelpAssistent::BubbleAnimation() const { return d->bubbleAnimation; }
HB_ZOOM_SETTER(BubbleAnimation, bubbleAnimation, bool, HB_AS_IS)
int HelpAssistent::BubbleAnimationSteps() const { return d->bubbleAnimationSteps; }
// 16 bits: a value that does not fit raises Error 6 before anything changes.
HB_ZOOM_SETTER(BubbleAnimationSteps, bubbleAnimationSteps, int, platform::ToInt16)
int HelpAssistent::BubbleAnimationRadiusX() const { return d->bubbleAnimationRadiusX; }
HB_ZOOM_SETTER(BubbleAnimationRadiusX, bubbleAnimationRadiusX, int, HB_AS_IS)
int HelpAssistent::BubbleAnimationRadiusY() const { return d->bubbleAnimationRadiusY; }
HB_ZOOM_SETTER(BubbleAnimationRadiusY, bubbleAnimationRadiusY, int, HB_AS_IS)
quint32 HelpAssistent::BubbleAnimationLineColor() const { return d->bubbleAnimationLineColor; }
HB_ZOOM_SETTER(BubbleAnimationLineColor, bubbleAnimationLineColor, quint32, HB_AS_IS)
bool HelpAssistent::Floating() const { return d->floating; }
void HelpAssistent::setFloating(bool value)
{
    d->floating = value;
    d->ApplyFloating();
    emit PropertyChanged(QStringLiteral("Floating"));
}

QString HelpAssistent::SpeakAnimation() const { return d->speakAnimation; }
HB_SIMPLE_SETTER(SpeakAnimation, speakAnimation, const QString&)
bool HelpAssistent::SpeakBubble() const { return d->speakBubble; }
HB_SIMPLE_SETTER(SpeakBubble, speakBubble, bool)

bool HelpAssistent::OwnWindow() const { return d->ownWindow; }
void HelpAssistent::setOwnWindow(bool value)
{
    d->ownWindow = value;
    QPointer<HelpAssistent> self(this);
    emit PropertyChanged(QStringLiteral("OwnWindow"));
    if (self)
        d->ApplyOwnWindow();
}

QFont HelpAssistent::AssistTitleFont() const { return d->titleFont; }
HB_SIMPLE_SETTER(AssistTitleFont, titleFont, const QFont&)

void HelpAssistent::ShowAboutBox()
{
    hbctl::ShowAboutBox(this);
}

// ---- read-only properties -------------------------------------------------------------------

bool HelpAssistent::AssistVisible() const { return d->LoadedWindow() != nullptr; }

bool HelpAssistent::AssistModal() const
{
    hbctl::frmAssi* w = d->LoadedWindow();
    return w && w->Modal();
}

float HelpAssistent::AssistLeft() const
{
    hbctl::frmAssi* w = d->LoadedWindow();
    return w ? static_cast<float>(w->Left()) : 0.0f;
}

float HelpAssistent::AssistTop() const
{
    hbctl::frmAssi* w = d->LoadedWindow();
    return w ? static_cast<float>(w->Top()) : 0.0f;
}

float HelpAssistent::AssistHeight() const
{
    hbctl::frmAssi* w = d->LoadedWindow();
    return w ? static_cast<float>(w->Height()) : 0.0f;
}

float HelpAssistent::AssistWidth() const
{
    hbctl::frmAssi* w = d->LoadedWindow();
    return w ? static_cast<float>(w->Width()) : 0.0f;
}

QVariant HelpAssistent::BubbleForm() const
{
    hbctl::frmAssi* w = d->LoadedWindow();
    QWidget* form = w ? w->ThisBubbleForm() : nullptr;
    if (!form || qobject_cast<hbctl::frmBubble*>(form))
        return QString();
    return QVariant::fromValue<QObject*>(form);
}

// ---- lifecycle --------------------------------------------------------------------------------

bool HelpAssistent::AssistOpen(QWidget* ParentForm, int x, int y)
{
    d->ApplyOwnWindow();
    if (d->LoadedWindow())
        return false;
    // Host handlers run from here on (AssistIsVisible, and anything while events are
    // processed): they may delete the control, its parent form or the window.
    QPointer<HelpAssistent> self(this);
    QPointer<QWidget> parent(ParentForm);
    Private::CallUnderWay call(*d);
    d->quitting = false;
    QPointer<hbctl::frmAssi> w = d->engine->Window();
    auto gone = [&] { return !self || !w || !w->IsLoaded(); };
    d->SetAssistent(w);
    w->Load(); // AssistIsVisible, before the window is placed, titled and shown
    if (gone())
        return false;
    w->setLeft(x);
    w->setTop(y);
    d->ApplyBubbleAnimation();
    if (gone())
        return false;
    w->setCloseStop(true);
    w->setModal(false);
    d->ApplyTitle();
    d->ApplyFloating();
    if (gone())
        return false;
    d->SetParentForm(parent);
    w->setThisBubbleForm(nullptr);
    d->PlayOpenTransition(w);
    if (gone())
        return false;
    d->AttachToParent(w, parent);
    w->Show();
    return true;
}

bool HelpAssistent::AssistClose()
{
    QPointer<HelpAssistent> self(this);
    if (!d->DismissBubble())
        return false;
    if (!self)
        return true;
    try {
        QPointer<hbctl::frmAssi> w = d->engine->ExistingWindow();
        if (w)
            w->setCloseStop(false);
        if (d->MyBubble && IsLoadedForm(d->MyBubble))
            UnloadForm(d->MyBubble); // BubbleIsHide: the host may delete the control
        if (w && w->IsLoaded())
            w->Unload();
    } catch (const std::exception&) {
    }
    return true;
}

bool HelpAssistent::AssistMove(int& x, int& y)
{
    QPointer<HelpAssistent> self(this);
    if (!d->DismissBubble() || !self)
        return false;
    QPointer<hbctl::frmAssi> w = d->LoadedWindow();
    if (!w || !self)
        return false;
    const platform::RectPx r0 = platform::WindowRect(w);
    qint64 nx = x;
    qint64 ny = y;
    if (d->moveOnlyDesktop) {
        Private::ClampToDesktop(r0, nx, ny);
        x = static_cast<int>(nx);
        y = static_cast<int>(ny);
        if (w->Left() == x && w->Top() == y)
            return false;
    }
    const qint64 left = platform::RoundHalfEven(static_cast<double>(nx) / platform::Screen::TwipsPerPixelX());
    const qint64 top = platform::RoundHalfEven(static_cast<double>(ny) / platform::Screen::TwipsPerPixelY());
    const platform::RectPx t = {static_cast<int>(left), static_cast<int>(top), static_cast<int>(left + r0.width()),
                                static_cast<int>(top + r0.height())};
    emit AssistBeforeMove();
    if (!self || !w)
        return false;
    if (d->moveAnimation) {
        platform::AnimateRects(r0, t);
        platform::DoEvents();
        if (!self || !w)
            return false;
    }
    w->Move(static_cast<double>(nx), static_cast<double>(ny));
    emit AssistIsMove();
    return true;
}

void HelpAssistent::AssistDestroy()
{
    // Ends a close sleep in progress: the shared countdown runs out at once.
    hbctl::WaitSeconds(-1);
    // Events run below, and host handlers with them.
    QPointer<HelpAssistent> self(this);
    const QPointer<hbctl::frmAssi> w = d->MyAssistent;
    if (w && hbctl::IsFormLoaded(w) && self && w)
        w->Unload(); // refused while CloseStop; ends a modal wait all the same
    if (!self)
        return;
    d->SetAssistent(nullptr);
    try {
        if (d->MyBubble && IsLoadedForm(d->MyBubble))
            UnloadForm(d->MyBubble);
    } catch (const std::exception&) {
    }
    if (!self)
        return;
    d->SetBubble(nullptr);
    d->SetParentForm(nullptr);
    CloseResource();
}

void HelpAssistent::CentreWindows(QWidget* MyForm)
{
    hbctl::CentreForm(MyForm);
}

void HelpAssistent::AssistPopupMenu(QMenu* Menu, const QVariant& Flags, const QVariant& x, const QVariant& y,
                                    const QVariant& DefaultMenu)
{
    hbctl::frmAssi* w = d->LoadedWindow();
    if (!w || !Menu)
        return;
    // x and y are twips in the window's client area; an omitted one is the mouse's.
    QPoint at = QCursor::pos();
    const QWidget* client = w->findChild<QWidget*>(QStringLiteral("Client"));
    const QPoint origin = (client ? client : static_cast<QWidget*>(w))->mapToGlobal(QPoint(0, 0));
    if (x.isValid())
        at.setX(origin.x() + platform::Screen::ToPixelsX(x.toDouble()));
    if (y.isValid())
        at.setY(origin.y() + platform::Screen::ToPixelsY(y.toDouble()));
    if (DefaultMenu.isValid())
        if (auto* action = qobject_cast<QAction*>(DefaultMenu.value<QObject*>()))
            Menu->setDefaultAction(action);
    const int flags = Flags.isValid() ? Flags.toInt() : 0;
    const int width = Menu->sizeHint().width();
    if (flags & hbctl::kMenuRightAlign)
        at.rx() -= width;
    else if (flags & hbctl::kMenuCenterAlign)
        at.rx() -= width / 2;
    Menu->exec(at);
}

// ---- the host quits ---------------------------------------------------------------------------

void HelpAssistent::Private::OnQuitRequest()
{
    // Every window is asked to close next; the assistant window would refuse (CloseStop)
    // and stop the quit. It goes now, as a close of the control would take it, but
    // without a close sleep or transition: then the control lets go as AssistDestroy does.
    QPointer<HelpAssistent> self(q);
    hbctl::WaitSeconds(-1);
    // Stays set until the control opens the assistant again: a close under way skips what
    // is left of its sleep and its transition too.
    quitting = true;
    const QPointer<hbctl::frmAssi> w = MyAssistent;
    if (w && w->IsLoaded()) {
        w->setCloseStop(false);
        try {
            if (MyBubble && IsLoadedForm(MyBubble))
                UnloadForm(MyBubble);
        } catch (const std::exception&) {
        }
        if (self && w && w->IsLoaded())
            w->Unload();
        if (!self)
            return;
    }
    q->AssistDestroy();
}

void HelpAssistent::Private::TakeDown(const QPointer<hbctl::frmAssi>& window, const QPointer<QWidget>& bubble)
{
    // Nobody listens any more: the windows unload without the control's handlers.
    try {
        if (bubble && IsLoadedForm(bubble))
            UnloadForm(bubble);
    } catch (const std::exception&) {
    }
    if (window && window->IsLoaded()) {
        window->setCloseStop(false);
        window->setModal(false);
        window->Unload();
    }
}
