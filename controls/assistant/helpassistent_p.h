// SPDX-License-Identifier: MIT
#pragma once

// The private part of HelpAssistent, shared by the files the control is written in.

#include "helpassistent.h"
#include "controls/common/changefollower.h"
#include "controls/common/privateof.h"
#include "controls/character/idle.h"
#include "controls/character/requestqueue.h"
#include "requests.h"
#include "speech.h"

#include <QImage>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class HelpBubble;

namespace platform {
struct RectPx;
class PictureBox;
class Timer;
} // namespace platform

namespace hbctl {

class AssistantSpeech;
class AssistantListening;
class CharacterEngine;
class frmAssi;
class frmBubble;

inline constexpr quint32 kPaleYellow = 0xC0FFFF;
// AssistPopupMenu's horizontal alignment flags: the menu centred on x, or its right edge at x.
inline constexpr int kMenuCenterAlign = 4;
inline constexpr int kMenuRightAlign = 8;
// Pixels from a bubble button's edge to where its caption may start: the ball and a gap.
inline constexpr int kButtonBallPx = 21;

// Settings of one bubble button of the built-in message bubble.
struct ButtonSettings {
    QString caption;
    QFont font;
    quint32 fontColor = 0;
    quint32 color = 0;
    VelmoraHintbox::AligmentTyp alignment{};
};

// Watches another object's events without being part of its class.
class EventHook : public QObject {
public:
    using Handler = std::function<void(QObject*, QEvent*)>;
    EventHook(QObject* target, Handler handler, QObject* parent);
    ~EventHook() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QObject> target_;
    Handler handler_;
};

// The engine's assistant window when it is loaded (events run, as for IsFormLoaded).
frmAssi* LoadedWindow(const CharacterEngine& engine);
// A bubble form: a form until it unloads, a plain window until it is closed or deleted.
bool IsLoadedForm(QWidget* form);
// Unloads a bubble form: a form's unload, a plain window's close.
void UnloadForm(QWidget* form);

} // namespace hbctl

using namespace VelmoraHintbox;
using hbctl::ButtonSettings;
using hbctl::EventHook;

// Hidden: a nested class would otherwise share the exported class's visibility.
class Q_DECL_HIDDEN HelpAssistent::Private : public hbctl::RequestContext,
                                            public hbctl::IdleContext,
                                            public hbctl::SpeechContext {
public:
    explicit Private(HelpAssistent* owner);
    virtual ~Private();
    // For the library's own tests and fuzzers, and for the requests of one control that
    // reach another's queue.
    static Private* Of(HelpAssistent* control) { return control->d.get(); }
    HelpAssistent* q;

    // The character the control shows: the process's shared one, or with OwnWindow one of
    // its own. A change of OwnWindow takes effect once the control's window is closed.
    hbctl::CharacterEngine* engine = nullptr;
    std::unique_ptr<hbctl::CharacterEngine> ownEngine;
    bool ownWindow = false;
    bool floating = false;
    QString speakAnimation = QStringLiteral("Talk");
    bool speakBubble = true;
    QString openedFile; // the file this control's last successful OpenResource opened
    // Moves the control to the engine OwnWindow asks for, when its window is closed.
    void ApplyOwnWindow();
    // The engine's window when it is loaded (events run).
    hbctl::frmAssi* LoadedWindow() const;
    QString resourceError; // why the last OpenResource failed

    // Settings (public properties); their defaults come from the settings table.
    QString title;
    QFont titleFont;
    Animations openAnimation{};
    Directions openDirection{};
    QPointer<QWidget> openObject;
    Animations closeAnimation{};
    Directions closeDirection{};
    QPointer<QWidget> closeObject;
    double closeSleep = 0;
    bool moveAnimation = false;
    bool moveOnlyDesktop = false;
    bool bubbleAnimation = false;
    int bubbleAnimationSteps = 0;
    int bubbleAnimationRadiusX = 0;
    int bubbleAnimationRadiusY = 0;
    quint32 bubbleAnimationLineColor = 0;
    quint32 bubbleRectangleColor = 0;
    QFont bubbleFont;
    quint32 bubbleFontColor = 0;
    quint32 bubbleLineColor = 0;
    MessageIcons bubbleIcon{};
    quint32 bubbleBackColor = 0;
    ButtonTyps bubbleDefaultButton{};
    quint32 bubbleFocusColor = 0;
    ButtonTyps bubbleButtons{};
    ButtonSettings buttons[3];

    // The saved settings, one table of key, place and default.
    struct Setting;
    static const std::vector<Setting>& Settings();
    static QVariant DefaultOf(const Setting& s, const QFont& ambient);
    // Every setting to its default; fonts to the host form's.
    void ApplyDefaults(const QFont& ambient);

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
    static void Drop(QList<QMetaObject::Connection>& links);
    void SetAssistent(hbctl::frmAssi* w);
    void SetPicture(platform::PictureBox* p);
    void SetTimer(platform::Timer* t);
    void SetBubble(QWidget* form);
    void SetParentForm(QWidget* form);
    bool WindowModal() const;

    // --- handlers --------------------------------------------------------------------------
    void OnAssistLoad(hbctl::frmAssi* w);
    void OnAssistUnload(hbctl::frmAssi* w, bool& cancel);
    void OnTimerTick();
    static void ClearTimerMark(platform::Timer* t, const QString& mark);
    void OnParentActivate();
    static QString BubbleNameOf(const QObject* form);
    void OnBubbleLoad(QWidget* form);
    void OnBubbleUnload(QWidget* form);

    // A plain bubble window was closed (or deleted, then `form` is none).
    void OnPlainBubbleGone(QWidget* form);
    void RequestAssistUnload();

    // --- transitions and owners ------------------------------------------------------------
    static void Transition(hbctl::frmAssi* w, Animations animation, QWidget* object, Directions direction, int action);
    void PlayOpenTransition(hbctl::frmAssi* w);
    void PlayCloseTransition(hbctl::frmAssi* w);
    void AttachToParent(hbctl::frmAssi* w, QWidget* parentForm);
    void AttachBubble(hbctl::frmAssi* w, QWidget* form);
    bool DismissBubble();
    void ApplyTitle();
    void ApplyFloating();
    void ApplyBubbleAnimation();

    // Assistant and bubble together in the middle of the screen.
    static void CentreWithBubble(hbctl::frmAssi* w, QWidget* bubble);

    // --- the built-in message bubble -------------------------------------------------------
    QString WrapMessageText(hbctl::frmBubble* form, const QString& text) const;
    void SetMessageIcon(hbctl::frmBubble* form) const;
    void PlaceMessageText(hbctl::frmBubble* form) const;
    static void PlaceMessageLine(hbctl::frmBubble* form);
    void LayoutMessageButtons(hbctl::frmBubble* form) const;

    // How a message call brings up its bubble form: the built-in one or the host's.
    struct Message {
        QWidget* parentForm = nullptr;
        QVariant durable;
        bool modal = true;
        bool display = true;
        // The host's own form: it is kept when the window is open already, and the call
        // ends when the host deletes it.
        bool hostForm = false;
        QPointer<QWidget> userForm;
        // Attaches the form and announces it; returns it.
        std::function<QWidget*()> loadBubble;
        // Lays the form out; returns its bubble control (or raises the host's error).
        std::function<HelpBubble*(QWidget*)> layOut;
    };
    // Opens the window (or reuses the open one) with the bubble form, shows both and, for
    // a modal message, waits. False when the control was deleted during the wait.
    bool Present(const Message& m);

    // Speech: settings, utterances and bubbles read aloud (assistant/speech.h).
    std::unique_ptr<hbctl::AssistantSpeech> speech;
    // Voice commands (assistant/listening.h).
    std::unique_ptr<hbctl::AssistantListening> listening;

    // Calls of the control that open the assistant or bring up a message, under way: a
    // control deleted by a host handler meanwhile takes their windows with it.
    int callsUnderWay = 0;
    class CallUnderWay {
    public:
        explicit CallUnderWay(Private& d) : d_(d), self_(d.q) { ++d_.callsUnderWay; }
        ~CallUnderWay()
        {
            if (self_)
                --d_.callsUnderWay;
        }
        CallUnderWay(const CallUnderWay&) = delete;
        CallUnderWay& operator=(const CallUnderWay&) = delete;

    private:
        Private& d_;
        QPointer<HelpAssistent> self_;
    };
    // Unloads a bubble form and the assistant window that nobody listens to any more.
    static void TakeDown(const QPointer<hbctl::frmAssi>& window, const QPointer<QWidget>& bubble);

    // The application is asked to quit: the assistant window must not stop it.
    void OnQuitRequest();
    bool quitting = false; // the window unloads for a quit: no close sleep, no transition

    // Waits, sleeping until the next event, until an unload request of the assistant
    // window ends the message; the parent form is disabled meanwhile.
    // Returns False when the control was deleted during the wait: nothing of it may be
    // touched then.
    bool ModalLoop(QWidget* parentForm);
    // The built-in message bubble with a text; the caller sets the parent form and the kind.
    Message BuiltInMessage(const QString& text);

    // --- request queue and idling (lifecommands.cpp, requests.cpp, idle.cpp) ---------------
    // Pulls a target position (twips) back until a window of rectangle `window` lies on the
    // screen, as MoveOnlyDesktop wants it.
    static void ClampToDesktop(const platform::RectPx& window, qint64& x, qint64& y);
    // The queue, idling and their links to the control's events.
    void SetUpLife();
    int Enqueue(std::unique_ptr<hbctl::Request> request);
    int idleSeconds = 0;
    std::optional<QPoint> lastPlace; // where Hide found the window, twips
    std::unique_ptr<hbctl::RequestQueue> queue;
    std::unique_ptr<hbctl::Idle> idle;

    // What the requests reach of the control (requests.h).
    HelpAssistent* Control() const override { return q; }
    hbctl::CharacterEngine& Engine() const override { return *engine; }
    bool MoveOnlyDesktop() const override { return moveOnlyDesktop; }
    std::optional<QPoint>& LastPlace() override { return lastPlace; }
    hbctl::AssistantSpeech& Speech() const override { return *speech; }
    void ShowThought(const QString& text) override;
    const hbctl::RequestQueue& QueueOf(HelpAssistent* control) const override { return *Of(control)->queue; }

    // What idling reaches of the control (idle.h; lifecommands.cpp).
    bool CanPlay() const override;
    int IdleSeconds() const override { return idleSeconds; }
    int PassWithoutEndMs() const override;
    void StopAnimation() override;
    QStringList AnimationNames() const override;
    bool PlayAnimation(const QString& name) override;
    void RaiseIdleBegin() override;
    void RaiseIdleEnd() override;

    // What speech reaches of the control (speech.h; speechcommands.cpp).
    void RaiseSpeechBegin() override;
    void RaiseSpeechWord(int start, int length) override;
    void RaiseSpeechEnd() override;
    void RaiseSpeechError(int number, const QString& description) override;

    // --- per-property change signals ---------------------------------------------------
    hbctl::ChangeFollower changes;
};

namespace hbctl {
// The control's state by a name the library's free functions may use (Private is private).
using AssistantData = PrivateType<HelpAssistent>;
} // namespace hbctl
