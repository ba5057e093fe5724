// SPDX-License-Identifier: MIT
// HelpAssistent: its settings and how they are saved, and the assistant window's
// lifecycle and messages as the host calls them.
#include "helpassistent_p.h"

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
}

HelpAssistent::~HelpAssistent()
{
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
void HelpAssistent::setAssistOpenObject(QWidget* value) { d->openObject = value; }
VelmoraHintbox::Animations HelpAssistent::AssistCloseAnimation() const { return d->closeAnimation; }
HB_SIMPLE_SETTER(AssistCloseAnimation, closeAnimation, VelmoraHintbox::Animations)
VelmoraHintbox::Directions HelpAssistent::AssistCloseDirection() const { return d->closeDirection; }
HB_SIMPLE_SETTER(AssistCloseDirection, closeDirection, VelmoraHintbox::Directions)
QWidget* HelpAssistent::AssistCloseObject() const { return d->closeObject; }
void HelpAssistent::setAssistCloseObject(QWidget* value) { d->closeObject = value; }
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

// ---- persistence --------------------------------------------------------------------------

// One saved setting: its key, its place in the control and its default (a font's default
// is the host form's font). Numbers are saved as 32-bit integers unless the default is 16 bits.
struct HelpAssistent::Private::Setting {
    QString key;
    QVariant fallback; // none for a font
    bool translated = false; // a text the user reads: its default is in the user's language
    std::function<QVariant(const Private&)> get;
    std::function<void(Private&, const QVariant&)> set;
};

namespace {

QVariant Int16(int v) { return QVariant::fromValue<short>(static_cast<short>(v)); }
QVariant Int32(quint32 v) { return QVariant::fromValue<int>(static_cast<int>(v)); }
const QVariant kAmbient;

} // namespace

// In the order they are saved.
const std::vector<HelpAssistent::Private::Setting>& HelpAssistent::Private::Settings()
{
    auto Field = [](const QString& key, const QVariant& fallback, auto member) {
        using T = std::remove_reference_t<decltype(member(std::declval<Private&>()))>;
        Setting s{key, fallback, false, {}, {}};
        s.get = [member, sixteen = fallback.metaType().id() == QMetaType::Short](const Private& p) -> QVariant {
            const T value = member(const_cast<Private&>(p));
            if constexpr (std::is_enum_v<T> || (std::is_integral_v<T> && !std::is_same_v<T, bool>)) {
                if (sixteen)
                    return QVariant::fromValue<short>(static_cast<short>(value));
                return QVariant::fromValue<int>(static_cast<int>(value));
            } else {
                return QVariant::fromValue(value);
            }
        };
        s.set = [member](Private& p, const QVariant& v) {
            if constexpr (std::is_enum_v<T> || (std::is_integral_v<T> && !std::is_same_v<T, bool>))
                member(p) = static_cast<T>(v.toLongLong());
            else if constexpr (std::is_same_v<T, bool>)
                member(p) = v.toBool();
            else if constexpr (std::is_same_v<T, double>)
                member(p) = v.toDouble();
            else if constexpr (std::is_same_v<T, QString>)
                member(p) = v.toString();
            else
                member(p) = v.value<T>();
        };
        return s;
    };
    static const std::vector<Setting> table = [&] {
        std::vector<Setting> t = {
            Field(QStringLiteral("AssistTitleFont"), kAmbient, [](auto& p) -> auto& { return p.titleFont; }),
            Field(QStringLiteral("AssistOpenAnimation"), Int32(anNo), [](auto& p) -> auto& { return p.openAnimation; }),
            Field(QStringLiteral("AssistOpenDirection"), Int32(diMidCenter), [](auto& p) -> auto& { return p.openDirection; }),
            Field(QStringLiteral("AssistCloseAnimation"), Int32(anNo), [](auto& p) -> auto& { return p.closeAnimation; }),
            Field(QStringLiteral("AssistCloseDirection"), Int32(diMidCenter), [](auto& p) -> auto& { return p.closeDirection; }),
            Field(QStringLiteral("AssistCloseSleep"), 0.0, [](auto& p) -> auto& { return p.closeSleep; }),
            Field(QStringLiteral("MoveAnimation"), true, [](auto& p) -> auto& { return p.moveAnimation; }),
            Field(QStringLiteral("MoveOnlyDesktop"), true, [](auto& p) -> auto& { return p.moveOnlyDesktop; }),
            Field(QStringLiteral("BubbleAnimation"), true, [](auto& p) -> auto& { return p.bubbleAnimation; }),
            Field(QStringLiteral("BubbleAnimationSteps"), Int16(10), [](auto& p) -> auto& { return p.bubbleAnimationSteps; }),
            Field(QStringLiteral("BubbleAnimationRadiusX"), Int32(150), [](auto& p) -> auto& { return p.bubbleAnimationRadiusX; }),
            Field(QStringLiteral("BubbleAnimationRadiusY"), Int32(150), [](auto& p) -> auto& { return p.bubbleAnimationRadiusY; }),
            Field(QStringLiteral("BubbleAnimationLineColor"), Int32(0), [](auto& p) -> auto& { return p.bubbleAnimationLineColor; }),
            Field(QStringLiteral("AssistTitle"), QString::fromLatin1(hbctl::kDefaultTitle), [](auto& p) -> auto& { return p.title; }),
            Field(QStringLiteral("BubbleRectangleColor"), Int32(0), [](auto& p) -> auto& { return p.bubbleRectangleColor; }),
            Field(QStringLiteral("BubbleFont"), kAmbient, [](auto& p) -> auto& { return p.bubbleFont; }),
            Field(QStringLiteral("BubbleFontColor"), Int32(0), [](auto& p) -> auto& { return p.bubbleFontColor; }),
            Field(QStringLiteral("BubbleLineColor"), Int32(0), [](auto& p) -> auto& { return p.bubbleLineColor; }),
            Field(QStringLiteral("BubbleIcon"), Int32(msNone), [](auto& p) -> auto& { return p.bubbleIcon; }),
            Field(QStringLiteral("BubbleBackColor"), Int32(hbctl::kPaleYellow), [](auto& p) -> auto& { return p.bubbleBackColor; }),
            Field(QStringLiteral("BubbleDefaultButton"), Int32(meOne), [](auto& p) -> auto& { return p.bubbleDefaultButton; }),
            Field(QStringLiteral("BubbleFocusColor"), Int32(0), [](auto& p) -> auto& { return p.bubbleFocusColor; }),
            Field(QStringLiteral("BubbleButtons"), Int32(meOne), [](auto& p) -> auto& { return p.bubbleButtons; }),
        };
        // The three buttons' settings, grouped by setting.
        const char* captions[] = {QT_TRANSLATE_NOOP("HelpAssistent", "Ok"), QT_TRANSLATE_NOOP("HelpAssistent", "No"),
                                  QT_TRANSLATE_NOOP("HelpAssistent", "Cancel")};
        auto key = [](const char* what, int i) { return QStringLiteral("BubbleBtn%1%2").arg(i + 1).arg(QLatin1String(what)); };
        for (int i = 0; i < 3; ++i) {
            t.push_back(Field(key("Caption", i), QString::fromLatin1(captions[i]), [i](auto& p) -> auto& { return p.buttons[i].caption; }));
            t.back().translated = true;
        }
        for (int i = 0; i < 3; ++i)
            t.push_back(Field(key("Font", i), kAmbient, [i](auto& p) -> auto& { return p.buttons[i].font; }));
        for (int i = 0; i < 3; ++i)
            t.push_back(Field(key("FontColor", i), Int32(0), [i](auto& p) -> auto& { return p.buttons[i].fontColor; }));
        for (int i = 0; i < 3; ++i)
            t.push_back(Field(key("Color", i), Int32(hbctl::kPaleYellow), [i](auto& p) -> auto& { return p.buttons[i].color; }));
        for (int i = 0; i < 3; ++i)
            t.push_back(Field(key("Aligment", i), Int32(alToMiddle), [i](auto& p) -> auto& { return p.buttons[i].alignment; }));
        t.push_back(Field(QStringLiteral("IdleSeconds"), Int32(0), [](auto& p) -> auto& { return p.idleSeconds; }));
        // Speech
        t.push_back(Field(QStringLiteral("SpeechEnabled"), true, [](auto& p) -> auto& { return p.speech->enabled; }));
        t.push_back(Field(QStringLiteral("SpeechVoice"), QString(), [](auto& p) -> auto& { return p.speech->voice; }));
        t.push_back(Field(QStringLiteral("SpeechRate"), Int32(0), [](auto& p) -> auto& { return p.speech->rate; }));
        t.push_back(Field(QStringLiteral("SpeechPitch"), Int32(0), [](auto& p) -> auto& { return p.speech->pitch; }));
        t.push_back(Field(QStringLiteral("SpeechVolume"), Int32(100), [](auto& p) -> auto& { return p.speech->volume; }));
        t.push_back(Field(QStringLiteral("BubbleSpeak"), false, [](auto& p) -> auto& { return p.speech->bubbleSpeak; }));
        t.push_back(Field(QStringLiteral("OwnWindow"), false, [](auto& p) -> auto& { return p.ownWindow; }));
        return t;
    }();
    return table;
}


// A setting's default now: the host form's font for a font, a caption in the language of the
// translators the host has installed (the table is built once, the language may change).
QVariant HelpAssistent::Private::DefaultOf(const Setting& s, const QFont& ambient)
{
    if (!s.fallback.isValid())
        return QVariant(ambient);
    if (s.translated)
        return QCoreApplication::translate("HelpAssistent", s.fallback.toString().toLatin1().constData());
    return s.fallback;
}

void HelpAssistent::Private::ApplyDefaults(const QFont& ambient)
{
    for (const Private::Setting& s : Private::Settings())
        s.set(*this, DefaultOf(s, ambient));
}

void HelpAssistent::WriteProperties(platform::PropertyBag& bag) const
{
    const QFont ambient = parentWidget() ? parentWidget()->font() : font();
    for (const Private::Setting& s : Private::Settings())
        bag.WriteProperty(s.key, s.get(*d), Private::DefaultOf(s, ambient));
}

void HelpAssistent::ReadProperties(const platform::PropertyBag& bag)
{
    // Reading sets the fields directly: no side effects, no validation.
    const QFont ambient = parentWidget() ? parentWidget()->font() : font();
    for (const Private::Setting& s : Private::Settings()) {
        if (!s.fallback.isValid()) {
            const QVariant v = bag.ReadProperty(s.key);
            s.set(*d, v.metaType().id() == QMetaType::QFont ? v : QVariant(ambient));
        } else {
            s.set(*d, bag.ReadProperty(s.key, Private::DefaultOf(s, ambient)));
        }
    }
    // The control shows the character the form was saved with.
    d->ApplyOwnWindow();
}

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

// ---- messages ---------------------------------------------------------------------------------

short HelpAssistent::AssistMessage(QWidget* ParentForm, const QString& Text, const QVariant& Durable)
{
    Private::Message m = d->BuiltInMessage(Text);
    m.parentForm = ParentForm;
    m.durable = Durable;
    d->Present(m); // the control may be gone when it returns: only the process's answer is read
    return hbctl::BubbleAnswer();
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
