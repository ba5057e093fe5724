// SPDX-License-Identifier: MIT
#pragma once

// HelpAssistent: the control a host program places on one of its forms to get the
// animated assistant. The control itself is a small fixed picture; the assistant window,
// its bubbles and the About box are windows of their own, shared by every HelpAssistent of
// the process. Settings persist with the host form; events report what the assistant and
// the user do.
//
// Lifetime: a host may delete the control, delete its form or quit the application from any
// handler of the control's events. A quit (QCoreApplication::quit(), or the host's last window
// closing) is not stopped by the assistant window: it goes, a message call waiting for its
// answer returns, and the control lets go as after AssistDestroy().
//
// Errors: members report ordinary failures through their results. Only these raise a
// VelmoraHintbox::Error (hbctl/error.h) to the host: AssistUserMessage with 91 (no bubble
// form given) and 438 (the form has no HelpBubble named "Bubble"); setBubbleAnimationSteps
// with 6 (Overflow) for a value outside -32768..32767.
//
// Speech: Speak and setSpeechVoice raise 2002 (speech unavailable: the speech helper or
// eSpeak NG's speech data cannot be loaded); setSpeechVoice raises 2001 (unknown voice) for
// a name that no installed voice answers to or that is no well-formed eSpeak NG voice name
// (a voice of at most 40 bytes, an optional variant after "+" of at most 32 letters, digits,
// "_", "-" and inner blanks), and Speak raises 2001 when the voice it would use, the
// SpeechVoice or else the character file's SPEECH\Voice, is not well-formed;
// setSpeechRate, setSpeechPitch and setSpeechVolume raise 380 (invalid property value) for
// a value outside their range. Failures while speaking are no exceptions: the SpeechError
// event reports them (2003: the speech helper crashed, stopped answering or sent data the
// library does not take; the utterance has ended and the next Speak starts a new helper).

#include "hbctl/enums.h"
#include "hbctl/error.h"
#include "hbctl/hbctl_export.h"
#include "hbctl/propertybag.h"

#include <QFont>
#include <QKeySequence>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <memory>

class QMenu;

class HBCTL_EXPORT HelpAssistent : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool AssistVisible READ AssistVisible)
    Q_PROPERTY(QVariant BubbleForm READ BubbleForm)
    Q_PROPERTY(VelmoraHintbox::ButtonTyps BubbleDefaultButton READ BubbleDefaultButton WRITE setBubbleDefaultButton)
    Q_PROPERTY(quint32 BubbleFocusColor READ BubbleFocusColor WRITE setBubbleFocusColor)
    Q_PROPERTY(VelmoraHintbox::ButtonTyps BubbleButtons READ BubbleButtons WRITE setBubbleButtons)
    Q_PROPERTY(QString AssistTitle READ AssistTitle WRITE setAssistTitle)
    Q_PROPERTY(bool MoveAnimation READ MoveAnimation WRITE setMoveAnimation)
    Q_PROPERTY(bool MoveOnlyDesktop READ MoveOnlyDesktop WRITE setMoveOnlyDesktop)
    Q_PROPERTY(VelmoraHintbox::Animations AssistOpenAnimation READ AssistOpenAnimation WRITE setAssistOpenAnimation)
    Q_PROPERTY(VelmoraHintbox::Directions AssistOpenDirection READ AssistOpenDirection WRITE setAssistOpenDirection)
    Q_PROPERTY(QWidget* AssistOpenObject READ AssistOpenObject WRITE setAssistOpenObject STORED false)
    Q_PROPERTY(VelmoraHintbox::Animations AssistCloseAnimation READ AssistCloseAnimation WRITE setAssistCloseAnimation)
    Q_PROPERTY(VelmoraHintbox::Directions AssistCloseDirection READ AssistCloseDirection WRITE setAssistCloseDirection)
    Q_PROPERTY(QWidget* AssistCloseObject READ AssistCloseObject WRITE setAssistCloseObject STORED false)
    Q_PROPERTY(quint32 BubbleRectangleColor READ BubbleRectangleColor WRITE setBubbleRectangleColor)
    Q_PROPERTY(QFont BubbleFont READ BubbleFont WRITE setBubbleFont)
    Q_PROPERTY(quint32 BubbleFontColor READ BubbleFontColor WRITE setBubbleFontColor)
    Q_PROPERTY(quint32 BubbleLineColor READ BubbleLineColor WRITE setBubbleLineColor)
    Q_PROPERTY(VelmoraHintbox::MessageIcons BubbleIcon READ BubbleIcon WRITE setBubbleIcon)
    Q_PROPERTY(quint32 BubbleBackColor READ BubbleBackColor WRITE setBubbleBackColor)
    Q_PROPERTY(QString BubbleBtn1Caption READ BubbleBtn1Caption WRITE setBubbleBtn1Caption)
    Q_PROPERTY(QFont BubbleBtn1Font READ BubbleBtn1Font WRITE setBubbleBtn1Font)
    Q_PROPERTY(quint32 BubbleBtn1FontColor READ BubbleBtn1FontColor WRITE setBubbleBtn1FontColor)
    Q_PROPERTY(quint32 BubbleBtn1Color READ BubbleBtn1Color WRITE setBubbleBtn1Color)
    Q_PROPERTY(VelmoraHintbox::AligmentTyp BubbleBtn1Aligment READ BubbleBtn1Aligment WRITE setBubbleBtn1Aligment)
    Q_PROPERTY(QString BubbleBtn2Caption READ BubbleBtn2Caption WRITE setBubbleBtn2Caption)
    Q_PROPERTY(QFont BubbleBtn2Font READ BubbleBtn2Font WRITE setBubbleBtn2Font)
    Q_PROPERTY(quint32 BubbleBtn2FontColor READ BubbleBtn2FontColor WRITE setBubbleBtn2FontColor)
    Q_PROPERTY(quint32 BubbleBtn2Color READ BubbleBtn2Color WRITE setBubbleBtn2Color)
    Q_PROPERTY(VelmoraHintbox::AligmentTyp BubbleBtn2Aligment READ BubbleBtn2Aligment WRITE setBubbleBtn2Aligment)
    Q_PROPERTY(QString BubbleBtn3Caption READ BubbleBtn3Caption WRITE setBubbleBtn3Caption)
    Q_PROPERTY(QFont BubbleBtn3Font READ BubbleBtn3Font WRITE setBubbleBtn3Font)
    Q_PROPERTY(quint32 BubbleBtn3FontColor READ BubbleBtn3FontColor WRITE setBubbleBtn3FontColor)
    Q_PROPERTY(quint32 BubbleBtn3Color READ BubbleBtn3Color WRITE setBubbleBtn3Color)
    Q_PROPERTY(VelmoraHintbox::AligmentTyp BubbleBtn3Aligment READ BubbleBtn3Aligment WRITE setBubbleBtn3Aligment)
    Q_PROPERTY(bool AssistModal READ AssistModal)
    Q_PROPERTY(double AssistCloseSleep READ AssistCloseSleep WRITE setAssistCloseSleep)
    Q_PROPERTY(bool BubbleAnimation READ BubbleAnimation WRITE setBubbleAnimation)
    Q_PROPERTY(int BubbleAnimationSteps READ BubbleAnimationSteps WRITE setBubbleAnimationSteps)
    Q_PROPERTY(int BubbleAnimationRadiusX READ BubbleAnimationRadiusX WRITE setBubbleAnimationRadiusX)
    Q_PROPERTY(int BubbleAnimationRadiusY READ BubbleAnimationRadiusY WRITE setBubbleAnimationRadiusY)
    Q_PROPERTY(quint32 BubbleAnimationLineColor READ BubbleAnimationLineColor WRITE setBubbleAnimationLineColor)
    Q_PROPERTY(float AssistLeft READ AssistLeft)
    Q_PROPERTY(float AssistTop READ AssistTop)
    Q_PROPERTY(float AssistHeight READ AssistHeight)
    Q_PROPERTY(float AssistWidth READ AssistWidth)
    Q_PROPERTY(QVariant ResCompanyName READ ResCompanyName)
    Q_PROPERTY(QVariant ResFileDescription READ ResFileDescription)
    Q_PROPERTY(QVariant ResLegalCopyright READ ResLegalCopyright)
    Q_PROPERTY(QVariant ResProductName READ ResProductName)
    Q_PROPERTY(QVariant ResVersionMajor READ ResVersionMajor)
    Q_PROPERTY(QVariant ResVersionMinor READ ResVersionMinor)
    Q_PROPERTY(QVariant ResVersionRevision READ ResVersionRevision)
    Q_PROPERTY(QVariant ResLegalBitmap READ ResLegalBitmap)
    Q_PROPERTY(QString ResourceError READ ResourceError)
    Q_PROPERTY(QFont AssistTitleFont READ AssistTitleFont WRITE setAssistTitleFont)
    Q_PROPERTY(int IdleSeconds READ IdleSeconds WRITE setIdleSeconds)
    Q_PROPERTY(bool Idling READ Idling)
    // Speech
    Q_PROPERTY(bool SpeechEnabled READ SpeechEnabled WRITE setSpeechEnabled)
    Q_PROPERTY(QString SpeechVoice READ SpeechVoice WRITE setSpeechVoice)
    Q_PROPERTY(int SpeechRate READ SpeechRate WRITE setSpeechRate)
    Q_PROPERTY(int SpeechPitch READ SpeechPitch WRITE setSpeechPitch)
    Q_PROPERTY(int SpeechVolume READ SpeechVolume WRITE setSpeechVolume)
    Q_PROPERTY(QStringList SpeechVoices READ SpeechVoices STORED false)
    Q_PROPERTY(bool BubbleSpeak READ BubbleSpeak WRITE setBubbleSpeak)
    // Voice commands
    Q_PROPERTY(QStringList Commands READ Commands STORED false)
    Q_PROPERTY(bool Listen READ Listen WRITE setListen STORED false)
    Q_PROPERTY(QKeySequence ListenKey READ ListenKey WRITE setListenKey)
    Q_PROPERTY(QString ListenLanguage READ ListenLanguage WRITE setListenLanguage)
    // Several characters
    Q_PROPERTY(bool OwnWindow READ OwnWindow WRITE setOwnWindow)
    // The character on the desktop
    Q_PROPERTY(bool Floating READ Floating WRITE setFloating)
    Q_PROPERTY(QString SpeakAnimation READ SpeakAnimation WRITE setSpeakAnimation)
    Q_PROPERTY(bool SpeakBubble READ SpeakBubble WRITE setSpeakBubble)

public:
    explicit HelpAssistent(QWidget* parent = nullptr);
    ~HelpAssistent() override;

    // Members in interface order.
    Q_INVOKABLE void AssistDestroy();
    Q_INVOKABLE short AssistMessage(QWidget* ParentForm, const QString& Text, const QVariant& Durable = QVariant());
    // UserForm: a platform::Form, or any top-level widget, carrying a HelpBubble named
    // "Bubble". Fails with VelmoraHintbox::Error 438 when it carries none (the form has been
    // loaded and attached by then), and with VelmoraHintbox::Error 91 when UserForm is none.
#pragma GCC diagnostic push
    // Display is also Xlib's type, which Qt's X11 interface brings into a host's scope.
#pragma GCC diagnostic ignored "-Wshadow"
    Q_INVOKABLE void AssistUserMessage(QWidget* ParentForm, QWidget* UserForm, bool Modal = false,
                           const QVariant& Durable = QVariant(), bool Display = true);
#pragma GCC diagnostic pop
    bool AssistVisible() const;
    // The current host bubble form (a QObject*), or the empty text.
    QVariant BubbleForm() const;
    VelmoraHintbox::ButtonTyps BubbleDefaultButton() const;
    void setBubbleDefaultButton(VelmoraHintbox::ButtonTyps value);
    quint32 BubbleFocusColor() const;
    void setBubbleFocusColor(quint32 value);
    VelmoraHintbox::ButtonTyps BubbleButtons() const;
    void setBubbleButtons(VelmoraHintbox::ButtonTyps value);
    QString AssistTitle() const;
    void setAssistTitle(const QString& value);
    bool MoveAnimation() const;
    void setMoveAnimation(bool value);
    bool MoveOnlyDesktop() const;
    void setMoveOnlyDesktop(bool value);
    VelmoraHintbox::Animations AssistOpenAnimation() const;
    void setAssistOpenAnimation(VelmoraHintbox::Animations value);
    VelmoraHintbox::Directions AssistOpenDirection() const;
    void setAssistOpenDirection(VelmoraHintbox::Directions value);
    QWidget* AssistOpenObject() const;
    void setAssistOpenObject(QWidget* value);
    VelmoraHintbox::Animations AssistCloseAnimation() const;
    void setAssistCloseAnimation(VelmoraHintbox::Animations value);
    VelmoraHintbox::Directions AssistCloseDirection() const;
    void setAssistCloseDirection(VelmoraHintbox::Directions value);
    QWidget* AssistCloseObject() const;
    void setAssistCloseObject(QWidget* value);
    quint32 BubbleRectangleColor() const;
    void setBubbleRectangleColor(quint32 value);
    QFont BubbleFont() const;
    void setBubbleFont(const QFont& value);
    quint32 BubbleFontColor() const;
    void setBubbleFontColor(quint32 value);
    quint32 BubbleLineColor() const;
    void setBubbleLineColor(quint32 value);
    VelmoraHintbox::MessageIcons BubbleIcon() const;
    void setBubbleIcon(VelmoraHintbox::MessageIcons value);
    quint32 BubbleBackColor() const;
    void setBubbleBackColor(quint32 value);
    QString BubbleBtn1Caption() const;
    void setBubbleBtn1Caption(const QString& value);
    QFont BubbleBtn1Font() const;
    void setBubbleBtn1Font(const QFont& value);
    quint32 BubbleBtn1FontColor() const;
    void setBubbleBtn1FontColor(quint32 value);
    quint32 BubbleBtn1Color() const;
    void setBubbleBtn1Color(quint32 value);
    VelmoraHintbox::AligmentTyp BubbleBtn1Aligment() const;
    void setBubbleBtn1Aligment(VelmoraHintbox::AligmentTyp value);
    QString BubbleBtn2Caption() const;
    void setBubbleBtn2Caption(const QString& value);
    QFont BubbleBtn2Font() const;
    void setBubbleBtn2Font(const QFont& value);
    quint32 BubbleBtn2FontColor() const;
    void setBubbleBtn2FontColor(quint32 value);
    quint32 BubbleBtn2Color() const;
    void setBubbleBtn2Color(quint32 value);
    VelmoraHintbox::AligmentTyp BubbleBtn2Aligment() const;
    void setBubbleBtn2Aligment(VelmoraHintbox::AligmentTyp value);
    QString BubbleBtn3Caption() const;
    void setBubbleBtn3Caption(const QString& value);
    QFont BubbleBtn3Font() const;
    void setBubbleBtn3Font(const QFont& value);
    quint32 BubbleBtn3FontColor() const;
    void setBubbleBtn3FontColor(quint32 value);
    quint32 BubbleBtn3Color() const;
    void setBubbleBtn3Color(quint32 value);
    VelmoraHintbox::AligmentTyp BubbleBtn3Aligment() const;
    void setBubbleBtn3Aligment(VelmoraHintbox::AligmentTyp value);
    bool AssistModal() const;
    double AssistCloseSleep() const;
    void setAssistCloseSleep(double seconds);
    bool BubbleAnimation() const;
    void setBubbleAnimation(bool value);
    int BubbleAnimationSteps() const;
    void setBubbleAnimationSteps(int value);
    int BubbleAnimationRadiusX() const;
    void setBubbleAnimationRadiusX(int value);
    int BubbleAnimationRadiusY() const;
    void setBubbleAnimationRadiusY(int value);
    quint32 BubbleAnimationLineColor() const;
    void setBubbleAnimationLineColor(quint32 value);
    float AssistLeft() const;
    float AssistTop() const;
    float AssistHeight() const;
    float AssistWidth() const;
    Q_INVOKABLE bool AssistOpen(QWidget* ParentForm, int x, int y);
    // With MoveOnlyDesktop the corrected position is written back into x and y.
    bool AssistMove(int& x, int& y);
    // Element 0 is empty; the names stand at 1 … upper bound (a QStringList in a QVariant).
    Q_INVOKABLE QVariant AnimationList();
    Q_INVOKABLE bool OpenResource(const QString& FileName);
    Q_INVOKABLE bool CloseResource();
    Q_INVOKABLE bool ShowAnimation(const QString& Name);
    Q_INVOKABLE void CentreWindows(QWidget* MyForm);
    Q_INVOKABLE bool AssistClose();
    Q_INVOKABLE void ShowAboutBox();
    Q_INVOKABLE void AssistPopupMenu(QMenu* Menu, const QVariant& Flags = QVariant(), const QVariant& x = QVariant(),
                         const QVariant& y = QVariant(), const QVariant& DefaultMenu = QVariant());
    Q_INVOKABLE void StopSound();
    QVariant ResCompanyName() const;
    QVariant ResFileDescription() const;
    QVariant ResLegalCopyright() const;
    QVariant ResProductName() const;
    QVariant ResVersionMajor() const;
    QVariant ResVersionMinor() const;
    QVariant ResVersionRevision() const;
    QVariant ResLegalBitmap() const;
    // Why the last OpenResource returned False (file missing, not a compound file, version
    // marker missing, locked, corrupt); empty after an OpenResource that returned True.
    QString ResourceError() const;
    QFont AssistTitleFont() const;
    void setAssistTitleFont(const QFont& value);

    // Speech, offline with eSpeak NG; the sound plays through the same output as the
    // animations' sounds (silently, with the same events and timing, without a device).
    // Speaks Text after what this and any other assistant of the process is saying: a
    // request of the queue below, after the requests before it. Returns at once with its
    // request number; 0 when SpeechEnabled is False. Raises 2002 when speech is unavailable.
    Q_INVOKABLE int Speak(const QString& Text);
    // Ends what this assistant says and cancels its queued Speak requests (SpeechEnd for the one
    // that was speaking).
    Q_INVOKABLE void StopSpeaking();
    // False: Speak says nothing and bubbles are not read; switching off stops the speech.
    bool SpeechEnabled() const;
    void setSpeechEnabled(bool value);
    // An eSpeak NG voice: a name from SpeechVoices, or a language such as "en-us",
    // optionally with a variant ("en+f3"). Empty: the character's voice, else English.
    QString SpeechVoice() const;
    void setSpeechVoice(const QString& value);
    // Words per minute, 80 to 450; 0: the character's rate, else 175.
    int SpeechRate() const;
    void setSpeechRate(int value);
    // 1 (low) to 100; 0: the character's pitch, else 50.
    int SpeechPitch() const;
    void setSpeechPitch(int value);
    // 0 (silent, events still come) to 100 (full).
    int SpeechVolume() const;
    void setSpeechVolume(int value);
    // The installed voices' names; empty when speech is unavailable.
    QStringList SpeechVoices() const;
    // True: the built-in message bubble and host bubbles read their text aloud when they
    // appear, and closing the bubble stops it.
    bool BubbleSpeak() const;
    void setBubbleSpeak(bool value);

    // False (the default): the control shows the process's one shared character, with every
    // other HelpAssistent whose OwnWindow is False. True: the control has a character of its
    // own, with its own window, resource file, message bubble, request queue and speech; its
    // messages, transitions, bubble placement and events concern that character only, and
    // deleting the control takes its window down while the others go on. A change takes
    // effect at once while the control's window is closed, else when the window has closed
    // and the control next opens a file, its window or a message; a character file this
    // control had open comes along to a window of its own (the shared file stays open for
    // the others).
    bool OwnWindow() const;
    void setOwnWindow(bool value);

    /// False (the default): the character stands in a small window with a title band and a
    /// close button. True: only the character shows, standing on the desktop with soft
    /// edges where a compositing manager runs (a shaped window where none does); it is
    /// dragged by its body and a message's tail points at its body. Takes effect at once.
    /// Raises no errors.
    bool Floating() const;
    void setFloating(bool value);
    /// The animation the character plays while a Speak request is said, returning to what
    /// it was doing afterwards ("Talk" by default; empty, or a name the character file does
    /// not have: none). Raises no errors.
    QString SpeakAnimation() const;
    void setSpeakAnimation(const QString& value);
    /// True (the default): a Speak request shows its text in a word bubble at the
    /// character, filling in word by word as it is said and closing a moment after the
    /// end. Raises no errors.
    bool SpeakBubble() const;
    void setSpeakBubble(bool value);

    // Settings saved with the host form.
    void ReadProperties(const VelmoraHintbox::PropertyBag& bag);
    void WriteProperties(VelmoraHintbox::PropertyBag& bag) const;

    // Request queue. Each member adds a request and returns its number (from 1, never
    // reused by this control) at once, or 0 for an argument it cannot take; requests run
    // one after another, each announced by RequestStart and ended by RequestComplete.
    // Positions are twips on the screen, as for AssistMove. The blocking members above do
    // not go through the queue.
    Q_INVOKABLE int Play(const QString& Name);
    // Glides the window's top-left corner to x, y at Speed pixels per second (default 200),
    // playing the walking animation for the direction (MoveLeft, MoveRight, MoveUp,
    // MoveDown) when the character has it. MoveOnlyDesktop applies to the target; an open
    // bubble goes with the window.
    Q_INVOKABLE int MoveTo(int x, int y, const QVariant& Speed = QVariant());
    // Plays GestureLeft, GestureRight, GestureUp or GestureDown, after the direction of the
    // point from the character's centre.
    Q_INVOKABLE int GestureAt(int x, int y);
    // 0 to 86400 seconds.
    Q_INVOKABLE int Wait(double Seconds);
    // Open the window (at its last place, with the opening transition) and close it.
    Q_INVOKABLE int Show();
    Q_INVOKABLE int Hide();
    // The message bubble with Text, its buttons closing only the bubble; the queue goes on
    // at once.
    Q_INVOKABLE int Think(const QString& Text);
    // Waits until request RequestNumber of Other (another HelpAssistent, or this one) has
    // completed: done at once when that request has completed already or was never made,
    // failed when Other is deleted before it completes (or when it is this control's own
    // request queued after this one, which could never come). 0 when Other is none.
    Q_INVOKABLE int WaitFor(HelpAssistent* Other, int RequestNumber);
    // Cancels a waiting or running request; False when it is neither.
    Q_INVOKABLE bool Stop(int Number);
    // Cancels the running request and every waiting one, in their order.
    Q_INVOKABLE void StopAll();
    // Seconds without requests or clicks on the assistant before it plays its Idle…
    // animations; 0 (the default) switches idling off.
    int IdleSeconds() const;
    void setIdleSeconds(int value);
    // Between IdleBegin and IdleEnd.
    bool Idling() const;

    /** @name Voice commands
     * Offline, with pocketsphinx in the helper program hblistend; the microphone is opened
     * only while listening, and its audio never leaves the machine nor is stored (see
     * docs/listening.md). Error numbers: 2101 no speech model for the language; 2102 no
     * capture device; 2103 listening unavailable (the helper or pocketsphinx is not
     * installed or does not start); 2104 the helper failed while listening (ListenError
     * event only); 2105 a command's name or phrases are not valid.
     * @{ */
    /// Offers a command: Name (unique; an existing one is replaced), Caption (shown while
    /// listening) and Phrases, the ways to say it separated by "|" ("walk left|go left"),
    /// words of ASCII letters and apostrophes. Raises 2105 for an empty name or a phrase
    /// that is empty, too long (256 bytes, 12 words) or holds other characters.
    Q_INVOKABLE void AddCommand(const QString& Name, const QString& Caption, const QString& Phrases);
    /// Withdraws a command, also while listening; False when there is none of that name.
    Q_INVOKABLE bool RemoveCommand(const QString& Name);
    /// The commands' names, in the order they were added.
    QStringList Commands() const;
    /// True: listening (the capture device is open) until set False. Setting True raises
    /// 2101, 2102 or 2103 when listening cannot begin.
    bool Listen() const;
    void setListen(bool value);
    /// Push-to-talk: while this key (with its modifiers) is held in one of the host's
    /// windows the assistant listens. Empty (the default): no key. Failures to begin are
    /// reported through ListenError.
    QKeySequence ListenKey() const;
    void setListenKey(const QKeySequence& value);
    /// The model's language, "en-us" by default; raises 2101 for one with no installed model.
    QString ListenLanguage() const;
    void setListenLanguage(const QString& value);
    /// The languages with an installed model.
    QStringList ListenLanguages() const;
    /** @} */

signals:
    /// Listening begins: the device is open (again after each utterance while listening goes on).
    void ListenBegin();
    /// An utterance ended, or listening stopped: Heard holds the words recognised (lower
    /// case), empty when nothing fitted the commands.
    void ListenEnd(const QString& Heard);
    /// After ListenEnd, when Heard is a phrase of a command; Confidence from 1 to 100.
    void Command(const QString& Name, const QString& Heard, int Confidence);
    /// Listening failed (2104: the helper crashed or broke down; 2101-2103 when the
    /// ListenKey could not begin); listening is off, and the next Listen starts anew.
    void ListenError(int Number, const QString& Description);

    // Request queue and idling.
    void RequestStart(int Number);
    // Reason says why a request failed; empty otherwise.
    void RequestComplete(int Number, VelmoraHintbox::RequestStatus Status, const QString& Reason);
    void IdleBegin();
    void IdleEnd();

    void SoundBegin();
    void SoundStop();
    void AnimationBegin();
    void AnimationEnd();
    void AssistIsVisible();
    void AssistIsHide();
    void AssistBeforeHide();
    void BubbleIsHide(const QString& BubbleName);
    void BubbleIsVisible(const QString& BubbleName);
    void AssistBeforeMove();
    void AssistIsMove();
    void AssistMouseDown(int Button, int Shift, float x, float y);
    void AssistMouseUp(int Button, int Shift, float x, float y);
    void AssistMouseMove(int Button, int Shift, float x, float y);
    void AssistDblClick();
    // Speech: an utterance of this assistant begins to play; a word of its text begins
    // (Start and Length in characters of the text, Start from 0); it has ended or was stopped.
    void SpeechBegin();
    void SpeechWord(int Start, int Length);
    void SpeechEnd();
    // Speech failed under an utterance of this assistant (Number 2003, see the top of this
    // file); SpeechEnd follows, then the Speak request completes as failed with Description.
    void SpeechError(int Number, const QString& Description);
    // A setting changed, so a designer saves the form.
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

public:
    // The state, in a hidden class of the library's own (see the *_p.h beside this header).
    class Private;

private:
    const std::unique_ptr<Private> d;
};
