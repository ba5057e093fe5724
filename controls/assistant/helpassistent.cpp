// SPDX-License-Identifier: MIT
#include "helpassistent.h"

#include "controls/common/aboutbox.h"
#include "controls/bubble/captionfont.h"
#include "controls/bubble/frmbubble.h"
#include "controls/bubble/helpbubble.h"
#include "controls/bubble/helpbutton.h"
#include "controls/bubble/resources.h"
#include "controls/window/animationloader.h"
#include "controls/window/formanimation.h"
#include "controls/window/frmassi.h"
#include "controls/window/frmstorage.h"
#include "controls/common/funktionen.h"
#include "platform/animaterects.h"
#include "platform/colour.h"
#include "platform/commandbutton.h"
#include "platform/error.h"
#include "platform/events.h"
#include "platform/form.h"
#include "platform/geometry.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/linecontrol.h"
#include "platform/metrics.h"
#include "platform/numeric.h"
#include "platform/picturebox.h"
#include "platform/screen.h"
#include "platform/timer.h"
#include "shared/textroutines.h"
#include "storage/resourcecheck.h"
#include "storage/storage.h"
#include "storage/streamreaders.h"

#include <QAction>
#include <QCursor>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>

#include <functional>

using namespace VelmoraHintbox;

namespace {

constexpr int kSizeTw = 480;          // the control's fixed size on the host form
constexpr quint32 kPaleYellow = 0xC0FFFF;
const QString kBuiltInId = QStringLiteral("1234567890BUBBLE");

// Settings of one bubble button of the built-in message bubble.
// Pixels from a bubble button's edge to where its caption may start: the ball and a gap.
constexpr int kButtonBallPx = 21;

struct ButtonSettings {
    QString caption;
    QFont font;
    quint32 fontColor = 0;
    quint32 color = kPaleYellow;
    AligmentTyp aligment = alToMiddle;
};

// Watches another object's events without being part of its class.
class EventHook : public QObject {
public:
    using Handler = std::function<void(QObject*, QEvent*)>;
    EventHook(QObject* target, Handler handler, QObject* parent) : QObject(parent), target_(target), handler_(std::move(handler))
    {
        if (target_)
            target_->installEventFilter(this);
    }
    ~EventHook() override
    {
        if (target_)
            target_->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == target_)
            handler_(watched, event);
        return false;
    }

private:
    QPointer<QObject> target_;
    Handler handler_;
};

hbctl::frmAssi* LoadedWindow()
{
    hbctl::frmAssi* w = hbctl::frmAssi::Existing();
    return w && hbctl::IsFormLoaded(w) ? w : nullptr;
}

bool IsLoadedForm(QWidget* form)
{
    if (!form)
        return false;
    if (auto* f = qobject_cast<platform::Form*>(form))
        return f->IsLoaded();
    return true; // a plain window lives until it is closed or deleted
}

// Unloads a bubble form: a form's unload, a plain window's close.
void UnloadForm(QWidget* form)
{
    if (!form)
        return;
    if (auto* f = qobject_cast<platform::Form*>(form))
        f->Unload();
    else
        form->close();
}

// "Blanks at both ends removed": spaces only.
QString TrimBlanks(const QString& text)
{
    qsizetype a = 0;
    qsizetype b = text.size();
    while (a < b && text[a] == QLatin1Char(' '))
        ++a;
    while (b > a && text[b - 1] == QLatin1Char(' '))
        --b;
    return text.mid(a, b - a);
}

} // namespace

// Hidden: a nested class would otherwise share the exported class's visibility.
struct Q_DECL_HIDDEN HelpAssistent::Private {
    explicit Private(HelpAssistent* owner) : q(owner) {}
    HelpAssistent* q;
    QString resourceError; // why the last OpenResource failed

    // Settings (public properties).
    QString title = QStringLiteral("DiveVud");
    QFont titleFont;
    Animations openAnimation = anNo;
    Directions openDirection = diMidCenter;
    QPointer<QWidget> openObject;
    Animations closeAnimation = anNo;
    Directions closeDirection = diMidCenter;
    QPointer<QWidget> closeObject;
    double closeSleep = 0;
    bool moveAnimation = true;
    bool moveOnlyDesktop = true;
    bool bubbleAnimation = true;
    int bubbleAnimationSteps = 10;
    int bubbleAnimationRadiusX = 150;
    int bubbleAnimationRadiusY = 150;
    quint32 bubbleAnimationLineColor = 0;
    quint32 bubbleRectangleColor = 0;
    QFont bubbleFont;
    quint32 bubbleFontColor = 0;
    quint32 bubbleLineColor = 0;
    MessageIcons bubbleIcon = msNone;
    quint32 bubbleBackColor = kPaleYellow;
    ButtonTyps bubbleDefaultButton = meOne;
    quint32 bubbleFocusColor = 0;
    ButtonTyps bubbleButtons = meOne;
    ButtonSettings buttons[3];

    QImage picture;

    // What the control holds of the process-wide windows, and whose events it receives.
    QPointer<hbctl::frmAssi> MyAssistent;
    QPointer<platform::PictureBox> MyAssistentPicture;
    QPointer<platform::Timer> MyAssistentTimer;
    QPointer<QWidget> MyBubble;
    QPointer<QWidget> MyParent;
    bool ModalWait = false;
    bool CloseWithBubble = false;
    QPointer<QWidget> SavedAssistOwner;
    QPointer<QWidget> SavedBubbleOwner;

    QList<QMetaObject::Connection> assistLinks, pictureLinks, timerLinks, bubbleLinks;
    QMetaObject::Connection answerLink; // the built-in bubble's request to unload the window
    std::unique_ptr<EventHook> bubbleHook, parentHook;
    QString bubbleNameSeen; // a plain bubble window's name, for when it is deleted

    // --- references and their event hooks -------------------------------------------------
    static void Drop(QList<QMetaObject::Connection>& links)
    {
        for (const auto& c : links)
            QObject::disconnect(c);
        links.clear();
    }

    void SetAssistent(hbctl::frmAssi* w)
    {
        Drop(assistLinks);
        MyAssistent = w;
        if (!w)
            return;
        assistLinks << QObject::connect(w, &platform::Form::Loaded, q, [this, w] { OnAssistLoad(w); });
        assistLinks << QObject::connect(w, &platform::Form::Unloading, q, [this, w](bool& cancel) { OnAssistUnload(w, cancel); });
    }

    void SetPicture(platform::PictureBox* p)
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

    void SetTimer(platform::Timer* t)
    {
        Drop(timerLinks);
        MyAssistentTimer = t;
        if (t)
            timerLinks << QObject::connect(t, &platform::Timer::Tick, q, [this] { OnTimerTick(); });
    }

    void SetBubble(QWidget* form)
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
                                          [] { RequestAssistUnload(); });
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

    void SetParentForm(QWidget* form)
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

    bool WindowModal() const
    {
        hbctl::frmAssi* w = hbctl::frmAssi::Existing();
        return w && w->Modal();
    }

    // --- handlers --------------------------------------------------------------------------
    void OnAssistLoad(hbctl::frmAssi* w)
    {
        SetPicture(w->Picture1());
        SetTimer(w->Timer1());
        emit q->AssistIsVisible();
    }

    void OnAssistUnload(hbctl::frmAssi* w, bool& cancel)
    {
        QPointer<hbctl::frmAssi> window(w);
        w->CMDClose()->setEnabled(true);
        w->setModal(false);
        ModalWait = false; // ends a message call that waits for a modal bubble
        if (w->CloseStop()) {
            cancel = true;
            return;
        }
        PlayCloseTransition(w);
        SetAssistent(nullptr);
        SetPicture(nullptr);
        SetTimer(nullptr);
        platform::DoEvents();
        if (window)
            platform::SetOwner(window, SavedAssistOwner);
        emit q->AssistIsHide();
    }

    void OnTimerTick()
    {
        static const QString marks[3] = {QStringLiteral("$$ANIMATIONEND"), QStringLiteral("$$STOPSOUND"),
                                         QStringLiteral("$$BEGINSOUND")};
        for (int i = 0; i < 3; ++i) {
            if (!MyAssistentTimer || !MyAssistentTimer->Tag().contains(marks[i], Qt::CaseSensitive))
                continue;
            ClearTimerMark(MyAssistentTimer, marks[i]);
            if (i == 0)
                emit q->AnimationEnd();
            else if (i == 1)
                emit q->SoundStop();
            else
                emit q->SoundBegin();
        }
    }

    static void ClearTimerMark(platform::Timer* t, const QString& mark)
    {
        if (t)
            t->setTag(shared::ReplaceText(t->Tag(), mark, QString(), QStringLiteral("alles")));
    }

    void OnParentActivate()
    {
        // Clicking into the host form hides the assistant's bubble; it stays loaded.
        if (MyBubble && MyBubble->isVisible()) {
            MyBubble->setVisible(false);
            platform::DoEvents();
        }
    }

    static QString BubbleNameOf(const QObject* form)
    {
        const QVariant id = form->property("ID");
        if (!id.isValid())
            return form->objectName();
        return QString(); // the built-in bubble, or a form that calls itself one
    }

    void OnBubbleLoad(QWidget* form)
    {
        bubbleNameSeen = BubbleNameOf(form);
        emit q->BubbleIsVisible(bubbleNameSeen);
    }

    void OnBubbleUnload(QWidget* form)
    {
        QPointer<QWidget> bubble(form);
        const QString name = BubbleNameOf(form);
        QPointer<QWidget> remembered;
        if (hbctl::frmAssi* w = hbctl::frmAssi::Existing()) {
            remembered = w->ThisBubbleForm();
            w->setThisBubbleForm(nullptr);
        }
        if (bubble)
            bubble->setVisible(false);
        platform::DoEvents();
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
            RequestAssistUnload();
        }
        platform::DoEvents();
        emit q->BubbleIsHide(name);
    }

    // A plain bubble window was closed (or deleted, then `form` is none).
    void OnPlainBubbleGone(QWidget* form)
    {
        // Once per close or deletion: the hooks go first.
        Drop(bubbleLinks);
        bubbleHook.reset();
        if (form) {
            OnBubbleUnload(form);
            return;
        }
        // Deleted: only the name seen when it came is left of it.
        if (CloseWithBubble)
            RequestAssistUnload();
        emit q->BubbleIsHide(bubbleNameSeen);
    }

    static void RequestAssistUnload()
    {
        if (hbctl::frmAssi* w = hbctl::frmAssi::Existing(); w && w->IsLoaded())
            w->Unload();
    }

    // --- transitions and owners ------------------------------------------------------------
    static void Transition(hbctl::frmAssi* w, Animations animation, QWidget* object, Directions direction, int action)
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

    void PlayOpenTransition(hbctl::frmAssi* w)
    {
        // A transition that cannot run (no object to fly from) leaves the window to be
        // shown plainly by the caller.
        try {
            Transition(w, openAnimation, openObject, openDirection, hbctl::FormAnimation::ShowAction);
        } catch (const std::exception&) {
        }
    }

    void PlayCloseTransition(hbctl::frmAssi* w)
    {
        QPointer<hbctl::frmAssi> window(w);
        if (closeSleep != 0) {
            emit q->AssistBeforeHide();
            // Each call sleeps until the next event or second; the host stays responsive.
            bool over = hbctl::WaitSeconds(closeSleep);
            while (!over)
                over = hbctl::WaitSeconds(0);
        }
        if (!window)
            return;
        try {
            Transition(window, closeAnimation, closeObject, closeDirection, hbctl::FormAnimation::HideAction);
        } catch (const std::exception&) {
        }
    }

    void AttachToParent(hbctl::frmAssi* w, QWidget* parentForm)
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

    void AttachBubble(hbctl::frmAssi* w, QWidget* form)
    {
        SavedBubbleOwner = platform::OwnerOf(form);
        platform::SetOwner(form, w);
    }

    bool DismissBubble()
    {
        hbctl::frmAssi* w = LoadedWindow();
        if (!w || w->Modal())
            return false;
        if (!MyBubble)
            return true;
        if (MyBubble->isVisible()) {
            MyBubble->setVisible(false);
            platform::DoEvents();
        }
        return true;
    }

    void ApplyTitle()
    {
        if (hbctl::frmAssi* w = LoadedWindow()) {
            w->setTitelFont(titleFont);
            w->setTitel(title);
        }
    }

    void ApplyBubbleAnimation()
    {
        if (hbctl::frmAssi* w = LoadedWindow()) {
            w->setBubbleAnimation(bubbleAnimation);
            w->setBubbleAniSteps(bubbleAnimationSteps);
            w->setBubbleAniRadiusX(bubbleAnimationRadiusX);
            w->setBubbleAniRadiusY(bubbleAnimationRadiusY);
            w->setBubbleAniLineColor(bubbleAnimationLineColor);
        }
    }

    // Assistant and bubble together in the middle of the screen.
    static void CentreWithBubble(hbctl::frmAssi* w, QWidget* bubble)
    {
        w->setLeft(platform::Screen::Width() / 2.0 - (w->Width() + platform::WidthOf(bubble)) / 2.0);
        w->setTop(platform::Screen::Height() / 2.0 - (w->Height() + platform::HeightOf(bubble)) / 2.0);
    }

    // --- the built-in message bubble -------------------------------------------------------
    QString WrapMessageText(hbctl::frmBubble* form, const QString& text) const;
    void SetMessageIcon(hbctl::frmBubble* form) const;
    void PlaceMessageText(hbctl::frmBubble* form) const;
    static void PlaceMessageLine(hbctl::frmBubble* form);
    void LayoutMessageButtons(hbctl::frmBubble* form) const;

    // Waits, sleeping until the next event, until an unload request of the assistant
    // window ends the message; the parent form is disabled meanwhile.
    // Returns False when the control was deleted during the wait: nothing of it may be
    // touched then.
    bool ModalLoop(QWidget* parentForm)
    {
        QPointer<QWidget> parent(parentForm);
        QPointer<HelpAssistent> self(q);
        if (parent)
            parent->setEnabled(false);
        ModalWait = true;
        // A host handler may delete the control; then the wait ends with it.
        platform::WaitUntil([this, &self] { return !self || !ModalWait; });
        if (self)
            ModalWait = false;
        if (parent)
            parent->setEnabled(true);
        return self != nullptr;
    }
};

HelpAssistent::HelpAssistent(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>(this))
{
    // A newly placed control takes the host form's font for all its fonts.
    const QFont ambient = parent ? parent->font() : font();
    d->titleFont = ambient;
    d->bubbleFont = ambient;
    const char* captions[] = {"Ok", "No", "Cancel"};
    for (int i = 0; i < 3; ++i) {
        d->buttons[i].caption = QString::fromLatin1(captions[i]);
        d->buttons[i].font = ambient;
    }
    d->picture = hbctl::LibraryIcon();
    setFixedSize(platform::Screen::ToPixelsX(kSizeTw), platform::Screen::ToPixelsY(kSizeTw));
}

HelpAssistent::~HelpAssistent()
{
    // Termination: no more events from the shared windows, and the process's resource
    // file is closed with the hidden form that holds it.
    d->SetAssistent(nullptr);
    d->SetPicture(nullptr);
    d->SetTimer(nullptr);
    d->SetBubble(nullptr);
    d->SetParentForm(nullptr);
    QObject::disconnect(d->answerLink);
    d->openObject = nullptr;
    d->closeObject = nullptr;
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
    const QSize fixed(platform::Screen::ToPixelsX(kSizeTw), platform::Screen::ToPixelsY(kSizeTw));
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
    emit PropertyChanged(QStringLiteral("BubbleButtons"));
    if (static_cast<int>(d->bubbleButtons) < static_cast<int>(d->bubbleDefaultButton)) {
        d->bubbleDefaultButton = meOne;
        emit PropertyChanged(QStringLiteral("BubbleDefaultButton"));
    }
}

QString HelpAssistent::AssistTitle() const { return d->title; }
void HelpAssistent::setAssistTitle(const QString& value)
{
    d->title = value;
    emit PropertyChanged(QStringLiteral("AssistTitle"));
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
    VelmoraHintbox::AligmentTyp HelpAssistent::BubbleBtn##n##Aligment() const { return d->buttons[n - 1].aligment; } \
    HB_SIMPLE_SETTER(BubbleBtn##n##Aligment, buttons[n - 1].aligment, VelmoraHintbox::AligmentTyp)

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
QFont HelpAssistent::AssistTitleFont() const { return d->titleFont; }
HB_SIMPLE_SETTER(AssistTitleFont, titleFont, const QFont&)

// ---- persistence --------------------------------------------------------------------------

namespace {

QVariant Int16(int v) { return QVariant::fromValue<short>(static_cast<short>(v)); }
QVariant Int32(quint32 v) { return QVariant::fromValue<int>(static_cast<int>(v)); }

} // namespace

void HelpAssistent::WriteProperties(platform::PropertyBag& bag) const
{
    const QFont ambient = parentWidget() ? parentWidget()->font() : font();
    bag.WriteProperty(QStringLiteral("AssistTitleFont"), d->titleFont, ambient);
    bag.WriteProperty(QStringLiteral("AssistOpenAnimation"), Int32(d->openAnimation), Int32(anNo));
    bag.WriteProperty(QStringLiteral("AssistOpenDirection"), Int32(d->openDirection), Int32(diMidCenter));
    bag.WriteProperty(QStringLiteral("AssistCloseAnimation"), Int32(d->closeAnimation), Int32(anNo));
    bag.WriteProperty(QStringLiteral("AssistCloseDirection"), Int32(d->closeDirection), Int32(diMidCenter));
    bag.WriteProperty(QStringLiteral("AssistCloseSleep"), d->closeSleep, 0.0);
    bag.WriteProperty(QStringLiteral("MoveAnimation"), d->moveAnimation, true);
    bag.WriteProperty(QStringLiteral("MoveOnlyDesktop"), d->moveOnlyDesktop, true);
    bag.WriteProperty(QStringLiteral("BubbleAnimation"), d->bubbleAnimation, true);
    bag.WriteProperty(QStringLiteral("BubbleAnimationSteps"), Int16(d->bubbleAnimationSteps), Int16(10));
    bag.WriteProperty(QStringLiteral("BubbleAnimationRadiusX"), Int32(static_cast<quint32>(d->bubbleAnimationRadiusX)), Int32(150));
    bag.WriteProperty(QStringLiteral("BubbleAnimationRadiusY"), Int32(static_cast<quint32>(d->bubbleAnimationRadiusY)), Int32(150));
    bag.WriteProperty(QStringLiteral("BubbleAnimationLineColor"), Int32(d->bubbleAnimationLineColor), Int32(0));
    bag.WriteProperty(QStringLiteral("AssistTitle"), d->title, QStringLiteral("DiveVud"));
    bag.WriteProperty(QStringLiteral("BubbleRectangleColor"), Int32(d->bubbleRectangleColor), Int32(0));
    bag.WriteProperty(QStringLiteral("BubbleFont"), d->bubbleFont, ambient);
    bag.WriteProperty(QStringLiteral("BubbleFontColor"), Int32(d->bubbleFontColor), Int32(0));
    bag.WriteProperty(QStringLiteral("BubbleLineColor"), Int32(d->bubbleLineColor), Int32(0));
    bag.WriteProperty(QStringLiteral("BubbleIcon"), Int32(d->bubbleIcon), Int32(msNone));
    bag.WriteProperty(QStringLiteral("BubbleBackColor"), Int32(d->bubbleBackColor), Int32(kPaleYellow));
    bag.WriteProperty(QStringLiteral("BubbleDefaultButton"), Int32(d->bubbleDefaultButton), Int32(meOne));
    bag.WriteProperty(QStringLiteral("BubbleFocusColor"), Int32(d->bubbleFocusColor), Int32(0));
    bag.WriteProperty(QStringLiteral("BubbleButtons"), Int32(d->bubbleButtons), Int32(meOne));
    const char* captions[] = {"Ok", "No", "Cancel"};
    for (int i = 0; i < 3; ++i)
        bag.WriteProperty(QStringLiteral("BubbleBtn%1Caption").arg(i + 1), d->buttons[i].caption,
                          QString::fromLatin1(captions[i]));
    for (int i = 0; i < 3; ++i)
        bag.WriteProperty(QStringLiteral("BubbleBtn%1Font").arg(i + 1), d->buttons[i].font, ambient);
    for (int i = 0; i < 3; ++i)
        bag.WriteProperty(QStringLiteral("BubbleBtn%1FontColor").arg(i + 1), Int32(d->buttons[i].fontColor), Int32(0));
    for (int i = 0; i < 3; ++i)
        bag.WriteProperty(QStringLiteral("BubbleBtn%1Color").arg(i + 1), Int32(d->buttons[i].color), Int32(kPaleYellow));
    for (int i = 0; i < 3; ++i)
        bag.WriteProperty(QStringLiteral("BubbleBtn%1Aligment").arg(i + 1), Int32(d->buttons[i].aligment),
                          Int32(alToMiddle));
}

void HelpAssistent::ReadProperties(const platform::PropertyBag& bag)
{
    // Reading sets the fields directly: no side effects, no validation.
    const QFont ambient = parentWidget() ? parentWidget()->font() : font();
    auto font = [&](const char* key) {
        const QVariant v = bag.ReadProperty(QString::fromLatin1(key));
        return v.metaType().id() == QMetaType::QFont ? v.value<QFont>() : ambient;
    };
    auto number = [&](const QString& key, qint64 def) { return bag.ReadProperty(key, def).toLongLong(); };
    auto u32 = [&](const QString& key, quint32 def) { return static_cast<quint32>(number(key, static_cast<qint32>(def))); };

    d->titleFont = font("AssistTitleFont");
    d->openAnimation = static_cast<Animations>(number(QStringLiteral("AssistOpenAnimation"), anNo));
    d->openDirection = static_cast<Directions>(number(QStringLiteral("AssistOpenDirection"), diMidCenter));
    d->closeAnimation = static_cast<Animations>(number(QStringLiteral("AssistCloseAnimation"), anNo));
    d->closeDirection = static_cast<Directions>(number(QStringLiteral("AssistCloseDirection"), diMidCenter));
    d->closeSleep = bag.ReadProperty(QStringLiteral("AssistCloseSleep"), 0.0).toDouble();
    d->moveAnimation = bag.ReadProperty(QStringLiteral("MoveAnimation"), true).toBool();
    d->moveOnlyDesktop = bag.ReadProperty(QStringLiteral("MoveOnlyDesktop"), true).toBool();
    d->bubbleAnimation = bag.ReadProperty(QStringLiteral("BubbleAnimation"), true).toBool();
    d->bubbleAnimationSteps = static_cast<int>(number(QStringLiteral("BubbleAnimationSteps"), 10));
    d->bubbleAnimationRadiusX = static_cast<int>(number(QStringLiteral("BubbleAnimationRadiusX"), 150));
    d->bubbleAnimationRadiusY = static_cast<int>(number(QStringLiteral("BubbleAnimationRadiusY"), 150));
    d->bubbleAnimationLineColor = u32(QStringLiteral("BubbleAnimationLineColor"), 0);
    d->title = bag.ReadProperty(QStringLiteral("AssistTitle"), QStringLiteral("DiveVud")).toString();
    d->bubbleRectangleColor = u32(QStringLiteral("BubbleRectangleColor"), 0);
    d->bubbleFont = font("BubbleFont");
    d->bubbleFontColor = u32(QStringLiteral("BubbleFontColor"), 0);
    d->bubbleLineColor = u32(QStringLiteral("BubbleLineColor"), 0);
    d->bubbleIcon = static_cast<MessageIcons>(number(QStringLiteral("BubbleIcon"), msNone));
    d->bubbleBackColor = u32(QStringLiteral("BubbleBackColor"), kPaleYellow);
    d->bubbleDefaultButton = static_cast<ButtonTyps>(number(QStringLiteral("BubbleDefaultButton"), meOne));
    d->bubbleFocusColor = u32(QStringLiteral("BubbleFocusColor"), 0);
    d->bubbleButtons = static_cast<ButtonTyps>(number(QStringLiteral("BubbleButtons"), meOne));
    const char* captions[] = {"Ok", "No", "Cancel"};
    for (int i = 0; i < 3; ++i)
        d->buttons[i].caption = bag.ReadProperty(QStringLiteral("BubbleBtn%1Caption").arg(i + 1),
                                                 QString::fromLatin1(captions[i])).toString();
    for (int i = 0; i < 3; ++i)
        d->buttons[i].font = font(QStringLiteral("BubbleBtn%1Font").arg(i + 1).toLatin1().constData());
    for (int i = 0; i < 3; ++i)
        d->buttons[i].fontColor = u32(QStringLiteral("BubbleBtn%1FontColor").arg(i + 1), 0);
    for (int i = 0; i < 3; ++i)
        d->buttons[i].color = u32(QStringLiteral("BubbleBtn%1Color").arg(i + 1), kPaleYellow);
    for (int i = 0; i < 3; ++i)
        d->buttons[i].aligment =
            static_cast<AligmentTyp>(number(QStringLiteral("BubbleBtn%1Aligment").arg(i + 1), alToMiddle));
}

void HelpAssistent::ShowAboutBox()
{
    hbctl::ShowAboutBox(this);
}

// ---- read-only properties -------------------------------------------------------------------

bool HelpAssistent::AssistVisible() const { return LoadedWindow() != nullptr; }

bool HelpAssistent::AssistModal() const
{
    hbctl::frmAssi* w = LoadedWindow();
    return w && w->Modal();
}

float HelpAssistent::AssistLeft() const
{
    hbctl::frmAssi* w = LoadedWindow();
    return w ? static_cast<float>(w->Left()) : 0.0f;
}

float HelpAssistent::AssistTop() const
{
    hbctl::frmAssi* w = LoadedWindow();
    return w ? static_cast<float>(w->Top()) : 0.0f;
}

float HelpAssistent::AssistHeight() const
{
    hbctl::frmAssi* w = LoadedWindow();
    return w ? static_cast<float>(w->Height()) : 0.0f;
}

float HelpAssistent::AssistWidth() const
{
    hbctl::frmAssi* w = LoadedWindow();
    return w ? static_cast<float>(w->Width()) : 0.0f;
}

QVariant HelpAssistent::BubbleForm() const
{
    hbctl::frmAssi* w = LoadedWindow();
    QWidget* form = w ? w->ThisBubbleForm() : nullptr;
    if (!form || qobject_cast<hbctl::frmBubble*>(form))
        return QString();
    return QVariant::fromValue<QObject*>(form);
}

// ---- lifecycle --------------------------------------------------------------------------------

bool HelpAssistent::AssistOpen(QWidget* ParentForm, int x, int y)
{
    if (LoadedWindow())
        return false;
    QPointer<hbctl::frmAssi> w = hbctl::frmAssi::Instance();
    d->SetAssistent(w);
    w->Load(); // AssistIsVisible, before the window is placed, titled and shown
    if (!w || !w->IsLoaded())
        return false;
    w->setLeft(x);
    w->setTop(y);
    d->ApplyBubbleAnimation();
    w->setCloseStop(true);
    w->setModal(false);
    d->ApplyTitle();
    d->SetParentForm(ParentForm);
    w->setThisBubbleForm(nullptr);
    d->PlayOpenTransition(w);
    if (!w || !w->IsLoaded())
        return false;
    d->AttachToParent(w, ParentForm);
    w->Show();
    return true;
}

bool HelpAssistent::AssistClose()
{
    if (!d->DismissBubble())
        return false;
    try {
        QPointer<hbctl::frmAssi> w = hbctl::frmAssi::Existing();
        if (w)
            w->setCloseStop(false);
        if (d->MyBubble && IsLoadedForm(d->MyBubble))
            UnloadForm(d->MyBubble);
        if (w && w->IsLoaded())
            w->Unload();
    } catch (const std::exception&) {
    }
    return true;
}

bool HelpAssistent::AssistMove(int& x, int& y)
{
    if (!d->DismissBubble())
        return false;
    QPointer<hbctl::frmAssi> w = LoadedWindow();
    if (!w)
        return false;
    const platform::RectPx r0 = platform::WindowRect(w);
    const qint64 wPx = r0.width();
    const qint64 hPx = r0.height();
    const int tppx = platform::Screen::TwipsPerPixelX();
    const int tppy = platform::Screen::TwipsPerPixelY();
    const qint64 screenW = platform::Screen::Width() / tppx;
    const qint64 screenH = platform::Screen::Height() / tppy;
    qint64 nx = x;
    qint64 ny = y;
    platform::RectPx t;
    auto target = [&] {
        const qint64 left = platform::RoundHalfEven(static_cast<double>(nx) / tppx);
        const qint64 top = platform::RoundHalfEven(static_cast<double>(ny) / tppy);
        t = {static_cast<int>(left), static_cast<int>(top), static_cast<int>(left + wPx), static_cast<int>(top + hPx)};
    };
    if (d->moveOnlyDesktop) {
        ny = std::max<qint64>(ny, 0);
        nx = std::max<qint64>(nx, 0);
        // Pull the window back until its bottom and right edges lie on the screen.
        for (;;) {
            target();
            if (t.bottom > screenH)
                ny -= (t.bottom - screenH) * tppy;
            else if (t.right > screenW)
                nx -= (t.right - screenW) * tppx;
            else
                break;
        }
        x = static_cast<int>(nx);
        y = static_cast<int>(ny);
        if (w->Left() == x && w->Top() == y)
            return false;
    } else {
        target();
    }
    emit AssistBeforeMove();
    if (!w)
        return false;
    if (d->moveAnimation) {
        platform::AnimateRects(r0, t);
        platform::DoEvents();
        if (!w)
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
    if (d->MyAssistent && hbctl::IsFormLoaded(d->MyAssistent))
        d->MyAssistent->Unload(); // refused while CloseStop; ends a modal wait all the same
    d->SetAssistent(nullptr);
    try {
        if (d->MyBubble && IsLoadedForm(d->MyBubble))
            UnloadForm(d->MyBubble);
    } catch (const std::exception&) {
    }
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
    hbctl::frmAssi* w = LoadedWindow();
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
    // Horizontal alignment flags: 4 centres the menu on x, 8 puts its right edge there.
    const int flags = Flags.isValid() ? Flags.toInt() : 0;
    const int width = Menu->sizeHint().width();
    if (flags & 8)
        at.rx() -= width;
    else if (flags & 4)
        at.rx() -= width / 2;
    Menu->exec(at);
}

// ---- messages ---------------------------------------------------------------------------------

QString HelpAssistent::Private::WrapMessageText(hbctl::frmBubble* form, const QString& text) const
{
    const double limit = platform::Screen::Width() / 3.0;
    platform::Label* label = form->MsgText();
    label->setHeight(20000);
    label->setWidth(20000);
    label->setLabelFont(bubbleFont);

    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QString(QChar(0)));
    normal.replace(QStringLiteral("\n\r"), QString(QChar(0)));
    normal.replace(QChar(0), QLatin1Char('\r'));

    // Measured in the bubble form's own font; a text with breaks is as wide as its widest line.
    const QFontMetrics metrics(form->font());
    const int tppx = platform::Screen::TwipsPerPixelX();
    auto width = [&](const QString& s) {
        int widest = 0;
        for (QString line : s.split(QLatin1Char('\r'))) {
            line.remove(QLatin1Char('\n'));
            widest = std::max(widest, metrics.horizontalAdvance(line));
        }
        return static_cast<double>(widest) * tppx;
    };
    auto breaks = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char(';');
    };

    // A word wider than the bubble can be on the screen's working area is broken where
    // it reaches that width (in the font the text is shown in), or the bubble is cut off.
    const platform::Image* icon = form->MsgIcon();
    const double textLeft = bubbleIcon != msNone ? icon->Left() + icon->Width() + 100.0 : icon->Left();
    const double widest = platform::Screen::WorkAreaPx().width() * static_cast<double>(tppx) - icon->Left() - textLeft;
    const QFontMetrics shown(label->font());
    auto tooWide = [&](const QString& s) {
        for (QString line : s.split(QLatin1Char('\r'))) {
            line.remove(QLatin1Char('\n'));
            if (static_cast<double>(shown.horizontalAdvance(line)) * tppx > widest)
                return true;
        }
        return false;
    };
    auto fits = [&](const QString& s) { return width(s) < limit && !tooWide(s); };

    QString rest = normal;
    QString line;
    QString result;
    qsizetype pos = 0; // rest is normal.mid(pos)
    auto endLine = [&] {
        result += line + QLatin1Char('\r');
        line.clear();
        if (fits(rest.mid(pos))) {
            result += rest.mid(pos);
            pos = rest.size();
        }
    };
    while (pos < rest.size()) {
        const QChar c = rest[pos++];
        if (!line.isEmpty() && tooWide(line + c)) {
            --pos; // c starts the next line
            endLine();
            continue;
        }
        if (width(line + c) < limit) {
            line += c;
            continue;
        }
        line += c;
        // On to the end of the word: at least one more character, up to and including
        // the next space or punctuation mark, unless the line would be too wide.
        while (pos < rest.size() && !tooWide(line + rest[pos])) {
            const QChar m = rest[pos++];
            line += m;
            if (breaks(m))
                break;
        }
        endLine();
    }
    if (result.isEmpty())
        return line;
    // A remainder that never reached the limit is kept, not dropped.
    return result + line;
}

void HelpAssistent::Private::SetMessageIcon(hbctl::frmBubble* form) const
{
    platform::Image* icon = form->MsgIcon();
    const int which = static_cast<int>(bubbleIcon);
    int resource = 0;
    switch (which) {
    case msCriticals: resource = 600; break;
    case msExclamations: resource = 601; break;
    case msInformations: resource = 602; break;
    case msQuestions: resource = 603; break;
    default: break;
    }
    if (which == msNone) {
        icon->setPicture(QImage());
        icon->setWidth(0);
        icon->setHeight(0);
    } else if (resource != 0) {
        try {
            icon->setPicture(hbctl::LoadResIcon(resource).Image());
        } catch (const std::exception&) {
        }
    }
    HelpBubble* bubble = form->Bubble();
    icon->setTop(bubble->TopVisible() + bubble->Radius());
    icon->setLeft(bubble->LeftVisible() + bubble->Radius());
}

void HelpAssistent::Private::PlaceMessageText(hbctl::frmBubble* form) const
{
    platform::Label* text = form->MsgText();
    platform::Image* icon = form->MsgIcon();
    text->setAutoSize(true);
    text->setAutoSize(false);
    if (text->Width() < 3000)
        text->setWidth(3000);
    // The buttons share the line's width; a caption must clear its button's ball on both
    // sides, or a centred "Cancel" is drawn over it.
    const int tppx = platform::Screen::TwipsPerPixelX();
    const int count = static_cast<int>(bubbleButtons);
    const int configured = count == 2 || count == 3 ? count : 1;
    double buttonWidth = 0;
    for (int k = 0; k < configured; ++k) {
        const QString caption = shared::ReplaceText(buttons[k].caption, QStringLiteral("|"), QString(),
                                                    QStringLiteral("alles"));
        const int captionPx = std::max(QFontMetrics(buttons[k].font).horizontalAdvance(caption),
                                       QFontMetrics(hbctl::CaptionFont(buttons[k].font)).horizontalAdvance(caption));
        buttonWidth = std::max(buttonWidth, (captionPx + 2.0 * kButtonBallPx) * tppx);
    }
    const double lineWidth = 3.0 * buttonWidth + 350.0;
    if (text->Width() < lineWidth)
        text->setWidth(lineWidth);
    text->setTop(icon->Top());
    text->setLeft(bubbleIcon != msNone ? icon->Left() + icon->Width() + 100 : icon->Left());
}

void HelpAssistent::Private::PlaceMessageLine(hbctl::frmBubble* form)
{
    platform::Label* text = form->MsgText();
    platform::Image* icon = form->MsgIcon();
    const int bottom = icon->Height() > text->Height() ? icon->Top() + icon->Height() : text->Top() + text->Height();
    form->MsgLine()->SetPoints(icon->Left(), bottom + 100, text->Left() + text->Width(), bottom + 100);
}

void HelpAssistent::Private::LayoutMessageButtons(hbctl::frmBubble* form) const
{
    platform::LineControl* line = form->MsgLine();
    const double x1 = line->X1();
    const double x2 = line->X2();
    const double centre = x1 + (x2 - x1) / 2.0;
    const double width = (x2 - x1 - 350.0) / 3.0;
    const int count = static_cast<int>(bubbleButtons);

    for (int k = 1; k <= 3; ++k) {
        if (k == 2 && count != 2 && count != 3)
            continue;
        if (k == 3 && count != 3)
            continue;
        HelpButton* b = form->Button(k - 1);
        const ButtonSettings& s = buttons[k - 1];
        b->setFontColor(s.fontColor);
        b->setFont(s.font);
        b->setCaption(s.caption);
        platform::SetTop(b, line->Y1() + 100);
        platform::SetWidth(b, width);
        b->setAutoRefresh(true);
        b->setBackColor(bubbleBackColor);
        b->setButtonColor(s.color);
        b->setAligment(static_cast<int>(s.aligment));
        b->setFocusColor(bubbleFocusColor);
    }

    HelpButton* b0 = form->Button(0);
    HelpButton* b1 = form->Button(1);
    HelpButton* b2 = form->Button(2);
    const double w0 = platform::WidthOf(b0);
    const double w1 = platform::WidthOf(b1);
    switch (count) {
    case 1:
        b1->setVisible(false);
        b2->setVisible(false);
        platform::SetLeft(b0, centre - w0 / 2.0);
        break;
    case 2:
        b2->setVisible(false);
        platform::SetLeft(b0, centre - w0 - 50.0);
        platform::SetLeft(b1, platform::LeftOf(b0) + w0 + 50.0);
        break;
    case 3:
        platform::SetLeft(b1, centre - w1 / 2.0);
        platform::SetLeft(b2, platform::LeftOf(b1) + w1 + 50.0);
        platform::SetLeft(b0, platform::LeftOf(b1) - w0 - 50.0);
        break;
    default:
        break; // positions and visibility as the form has them
    }

    // The tab order; its first button has the focus when the bubble comes up.
    HelpButton* order[3] = {b0, b1, b2};
    switch (static_cast<int>(bubbleDefaultButton)) {
    case 2: order[0] = b1; order[1] = b2; order[2] = b0; break;
    case 3: order[0] = b2; order[1] = b0; order[2] = b1; break;
    default: break;
    }
    QWidget::setTabOrder(order[0], order[1]);
    QWidget::setTabOrder(order[1], order[2]);
    order[0]->setFocus(Qt::TabFocusReason);
}

short HelpAssistent::AssistMessage(QWidget* ParentForm, const QString& Text, const QVariant& Durable)
{
    const bool wasOpen = LoadedWindow() != nullptr;
    QPointer<hbctl::frmAssi> w;
    QPointer<hbctl::frmBubble> form;
    if (wasOpen) {
        d->CloseWithBubble = false;
        try {
            if (d->MyBubble && IsLoadedForm(d->MyBubble))
                UnloadForm(d->MyBubble);
        } catch (const std::exception&) {
        }
        d->CloseWithBubble = true;
        w = hbctl::frmAssi::Instance();
        d->SetAssistent(w);
        form = hbctl::frmBubble::Instance();
        d->SetBubble(form);
        d->OnBubbleLoad(form);
        if (w)
            w->setCloseStop(Durable.isValid() ? Durable.toBool() : true);
    } else {
        w = hbctl::frmAssi::Instance();
        d->SetAssistent(w);
        w->Load();
        if (!w || !w->IsLoaded())
            return hbctl::BubbleAnswer();
        form = hbctl::frmBubble::Instance();
        d->SetBubble(form);
        d->OnBubbleLoad(form);
        if (w)
            w->setCloseStop(Durable.isValid() ? Durable.toBool() : false);
    }
    // Host handlers ran above; what they closed ends the message.
    if (!w || !w->IsLoaded() || !form || !form->IsLoaded())
        return hbctl::BubbleAnswer();

    w->setThisBubbleForm(form);
    d->ApplyBubbleAnimation();

    HelpBubble* bubble = form->Bubble();
    bubble->setBackColor(d->bubbleBackColor);
    bubble->setRectangleColor(d->bubbleRectangleColor);
    form->MsgText()->setLabelFont(d->bubbleFont);
    form->MsgText()->setForeColor(d->bubbleFontColor);
    form->MsgLine()->setBorderColor(d->bubbleLineColor);

    d->SetMessageIcon(form);
    form->MsgText()->setCaption(d->WrapMessageText(form, Text));
    d->PlaceMessageText(form);
    Private::PlaceMessageLine(form);
    d->LayoutMessageButtons(form);

    HelpButton* first = form->Button(0);
    form->setHeight(platform::TopOf(first) + platform::HeightOf(first) + 100);
    form->setWidth(form->MsgLine()->X1() + form->MsgLine()->X2());

    bubble->setAutoSize(true);
    bubble->MakeRoundedForm();
    bubble->Refresh();
    platform::DoEvents();
    if (!w || !w->IsLoaded() || !form)
        return hbctl::BubbleAnswer();

    w->setModal(true);
    d->ApplyTitle();
    if (!wasOpen)
        Private::CentreWithBubble(w, form);
    w->setFirstShow(true);
    if (!wasOpen) {
        d->SetParentForm(ParentForm);
        d->PlayOpenTransition(w);
        if (!w || !w->IsLoaded())
            return hbctl::BubbleAnswer();
        d->AttachToParent(w, ParentForm);
        w->Show();
    }
    platform::DoEvents();
    platform::DoEvents();

    if (w && form && w->ThisBubbleForm() == form) {
        w->MovingForm();
        if (w && form) {
            d->AttachBubble(w, form);
            w->CheckTop();
        }
        if (w && form && form->IsLoaded())
            form->Show();
    }

    // The button press asks the assistant window to unload, which ends the wait.
    if (w && w->IsLoaded())
        d->ModalLoop(ParentForm);
    return hbctl::BubbleAnswer();
}

void HelpAssistent::AssistUserMessage(QWidget* ParentForm, QWidget* UserForm, bool Modal, const QVariant& Durable,
                                      bool Display)
{
    if (!UserForm)
        throw platform::Error(91, QStringLiteral("Object variable not set: no bubble form was given"));
    QPointer<QWidget> user(UserForm);
    auto* userForm = qobject_cast<platform::Form*>(UserForm);
    // Loads the host's form; a window that is there already counts as loading now.
    auto loadUserForm = [&] {
        d->SetBubble(UserForm);
        if (userForm && !userForm->IsLoaded())
            userForm->Load(); // BubbleIsVisible through the form's Load
        else
            d->OnBubbleLoad(UserForm);
    };

    const bool wasOpen = LoadedWindow() != nullptr;
    QPointer<hbctl::frmAssi> w;
    if (wasOpen) {
        d->CloseWithBubble = false;
        try {
            if (d->MyBubble && d->MyBubble != UserForm && IsLoadedForm(d->MyBubble))
                UnloadForm(d->MyBubble);
        } catch (const std::exception&) {
        }
        d->CloseWithBubble = true;
        w = hbctl::frmAssi::Instance();
        d->SetAssistent(w);
        loadUserForm();
        if (w)
            w->setCloseStop(Durable.isValid() ? Durable.toBool() : true);
    } else {
        d->CloseWithBubble = true;
        w = hbctl::frmAssi::Instance();
        d->SetAssistent(w);
        w->Load();
        if (!w || !w->IsLoaded() || !user)
            return;
        loadUserForm();
        if (w)
            w->setCloseStop(Durable.isValid() ? Durable.toBool() : false);
    }
    if (!w || !w->IsLoaded() || !user)
        return;

    w->setThisBubbleForm(UserForm);
    d->ApplyBubbleAnimation();

    HelpBubble* bubble = UserForm->findChild<HelpBubble*>(QStringLiteral("Bubble"));
    if (!bubble)
        throw platform::Error(438, QStringLiteral("The bubble form \"%1\" has no HelpBubble control named \"Bubble\"")
                                       .arg(UserForm->objectName()));
    bubble->setAutoSize(true);
    bubble->MakeRoundedForm();
    bubble->Refresh();
    if (!w || !user)
        return;

    w->setModal(Modal);
    d->ApplyTitle();
    if (!wasOpen)
        Private::CentreWithBubble(w, UserForm);
    w->setFirstShow(true);
    if (!wasOpen) {
        d->SetParentForm(ParentForm);
        d->PlayOpenTransition(w);
        if (!w || !w->IsLoaded())
            return;
        d->AttachToParent(w, ParentForm);
        w->Show();
    }
    platform::DoEvents();
    platform::DoEvents();

    if ((Modal || Display) && w && user && w->ThisBubbleForm() == user) {
        w->MovingForm();
        if (w && user) {
            d->AttachBubble(w, user);
            w->CheckTop();
        }
        if (user && IsLoadedForm(user)) {
            if (userForm)
                userForm->Show();
            else
                user->show();
        }
    }
    if (Modal && w && w->IsLoaded() && !d->ModalLoop(ParentForm))
        return;
    d->ModalWait = false;
}

// ---- resource commands -------------------------------------------------------------------------

namespace {

storage::Storage& Storage1() { return hbctl::frmStorage::Instance()->Storage1(); }

QVariant ResText(const QString& stream)
{
    try {
        const QString t = TrimBlanks(storage::ReadStreamText(Storage1(), QStringLiteral("INFO"), stream));
        if (QString(t).remove(QLatin1Char(' ')).isEmpty())
            return QVariant();
        return t;
    } catch (const std::exception&) {
        return QVariant();
    }
}

QVariant ResNumber(const QString& stream)
{
    try {
        const QString t = TrimBlanks(storage::ReadStreamText(Storage1(), QStringLiteral("INFO"), stream));
        return QVariant::fromValue<short>(platform::ToInt16(platform::Val(t)));
    } catch (const std::exception&) {
        return QVariant(); // beyond 16 bits
    }
}

} // namespace

bool HelpAssistent::OpenResource(const QString& FileName)
{
    try {
        storage::Storage& s = Storage1();
        s.Open(FileName);
        const bool ok = storage::CheckResourceVersion(s);
        d->resourceError = ok ? QString() : storage::VersionProblem(s);
        return ok;
    } catch (const std::exception& e) {
        d->resourceError = storage::OpenFailureReason(FileName, e);
        try {
            Storage1().Close();
        } catch (const std::exception&) {
        }
        return false;
    }
}

bool HelpAssistent::CloseResource()
{
    try {
        Storage1().Close();
    } catch (const std::exception&) {
    }
    try {
        return !Storage1().Opened();
    } catch (const std::exception&) {
        return false;
    }
}

QVariant HelpAssistent::AnimationList()
{
    QStringList names;
    try {
        storage::Storage& s = Storage1();
        QString name = s.Dir(QStringLiteral("ANIMATIONS"));
        while (!name.isEmpty()) {
            if (names.isEmpty())
                names << QString(); // element 0 stays empty
            names << name;
            name = s.Dir(QString());
        }
    } catch (const std::exception&) {
        names = QStringList{QString()};
    }
    return names;
}

bool HelpAssistent::ShowAnimation(const QString& Name)
{
    hbctl::frmAssi* w = LoadedWindow();
    if (!w)
        return false;
    // The loader announces the new animation as this control's AnimationBegin.
    const QMetaObject::Connection link = connect(w, &hbctl::frmAssi::AnimationBegin, this, &HelpAssistent::AnimationBegin);
    const bool started = hbctl::LoadAnimation(Name);
    disconnect(link);
    return started;
}

void HelpAssistent::StopSound()
{
    hbctl::frmAssi* w = LoadedWindow();
    if (!w || !hbctl::StopSoundNow())
        return;
    // The player's own report of this stop would come twice.
    Private::ClearTimerMark(w->Timer1(), QStringLiteral("$$STOPSOUND"));
    emit SoundStop();
}

QVariant HelpAssistent::ResCompanyName() const { return ResText(QStringLiteral("CompanyName")); }
QVariant HelpAssistent::ResFileDescription() const { return ResText(QStringLiteral("FileDescription")); }
QVariant HelpAssistent::ResLegalCopyright() const { return ResText(QStringLiteral("LegalCopyright")); }
QVariant HelpAssistent::ResProductName() const { return ResText(QStringLiteral("ProductName")); }
QVariant HelpAssistent::ResVersionMajor() const { return ResNumber(QStringLiteral("VersionMajor")); }
QVariant HelpAssistent::ResVersionMinor() const { return ResNumber(QStringLiteral("VersionMinor")); }
QVariant HelpAssistent::ResVersionRevision() const { return ResNumber(QStringLiteral("VersionRevision")); }

QString HelpAssistent::ResourceError() const { return d->resourceError; }

QVariant HelpAssistent::ResLegalBitmap() const
{
    try {
        platform::Picture picture;
        if (storage::ReadStreamPicture(Storage1(), QStringLiteral("INFO"), QStringLiteral("LegalBitmap"), picture))
            return picture.Image();
    } catch (const std::exception&) {
    }
    return QVariant();
}
