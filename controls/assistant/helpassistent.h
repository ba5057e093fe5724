// SPDX-License-Identifier: MIT
#pragma once

/// \file helpassistent.h
/// \brief HelpAssistent, the control that gives a host program the animated assistant.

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

/// \cond internal
namespace VelmoraHintbox {
template <class Control>
struct PrivateOf;
} // namespace VelmoraHintbox
/// \endcond

/// \brief The animated assistant: a character in a floating window that plays animations
/// with sounds, speaks, and shows messages in speech bubbles.
///
/// A host places the control on one of its forms. The control itself is a small fixed
/// picture; the assistant window, its bubbles and the About box are windows of their own.
/// Unless #OwnWindow is set, they are shared by every HelpAssistent of the process: the
/// assistant window, the built-in message bubble and the open character file (see
/// OpenResource()) are one each. Settings persist with the host form (ReadProperties(),
/// WriteProperties()); events report what the assistant and the user do.
///
/// Positions and sizes are twips (1/1440 inch) unless pixels are named. Colours are
/// 0x00BBGGRR values, or 0x800000nn for the desktop palette's system colour nn (colours.h).
///
/// \par Requests
/// Play(), MoveTo(), GestureAt(), Wait(), Show(), Hide(), Think(), Speak() and WaitFor()
/// add a request to a queue and return its number at once; requests run one after another,
/// each announced by RequestStart() and ended by RequestComplete(). The blocking members
/// (AssistOpen(), AssistMessage(), ...) do not go through the queue.
///
/// \par Change signals
/// Each property that a host sets has its own change signal (for instance
/// #AssistTitle with AssistTitleChanged()), raised only when the value really changes, also
/// when ReadProperties() changes it; it comes just before PropertyChanged(), which is raised
/// for every setting, changed or not, so that a designer saves the form. The read-only
/// properties change with the assistant's state: the window's (#AssistVisible, #AssistModal,
/// the geometry, #BubbleForm, #Idling) is signalled from the event loop soon after this
/// control raises AssistIsVisible(), AssistIsHide(), AssistIsMove(), AssistMouseUp(),
/// BubbleIsVisible(), BubbleIsHide(), IdleBegin(), IdleEnd() or RequestComplete(); the file's
/// (#ResourceError and the Res properties) when OpenResource() or CloseResource() returns.
/// #SpeechVoices is asked afresh each time and has no signal.
///
/// \par Lifetime
/// A host may delete the control, delete its form or quit the application from any handler
/// of the control's signals. A quit (QCoreApplication::quit(), or the host's last window
/// closing) is not stopped by the assistant window: it goes, a message call waiting for its
/// answer returns, and the control lets go as after AssistDestroy().
///
/// \par Errors
/// Members report ordinary failures through their results. Only these raise a
/// VelmoraHintbox::Error (error.h) to the host: AssistUserMessage() with 91 (no bubble form
/// given) and 438 (the form has no HelpBubble named "Bubble"); setBubbleAnimationSteps()
/// with 6 (overflow) for a value outside -32768 to 32767; Speak() and setSpeechVoice() with
/// 2002 (speech unavailable: the speech helper or eSpeak NG's speech data cannot be loaded)
/// and 2001 (unknown or malformed voice); setSpeechRate(), setSpeechPitch() and
/// setSpeechVolume() with 380 (invalid property value) for a value outside their range.
/// Failures while speaking are no exceptions: SpeechError() reports them (2003: the speech
/// helper crashed, stopped answering or sent data the library does not take; the utterance
/// has ended and the next Speak() starts a new helper).
class HBCTL_EXPORT HelpAssistent : public QWidget {
    Q_OBJECT
    /// True while the assistant window is loaded (also while it plays its closing
    /// transition); False otherwise. Never fails.
    Q_PROPERTY(bool AssistVisible READ AssistVisible NOTIFY AssistVisibleChanged)
    /// The current host bubble form as a QObject*, or the empty text when there is none.
    Q_PROPERTY(QVariant BubbleForm READ BubbleForm NOTIFY BubbleFormChanged)
    /// The button of the built-in message bubble that has the focus first (default
    /// VelmoraHintbox::meOne). A value greater than #BubbleButtons becomes VelmoraHintbox::meOne.
    /// Saved as "BubbleDefaultButton".
    Q_PROPERTY(VelmoraHintbox::ButtonTyps BubbleDefaultButton READ BubbleDefaultButton WRITE setBubbleDefaultButton NOTIFY BubbleDefaultButtonChanged)
    /// The colour of the built-in bubble's focus rectangle (default 0). Saved as "BubbleFocusColor".
    Q_PROPERTY(quint32 BubbleFocusColor READ BubbleFocusColor WRITE setBubbleFocusColor NOTIFY BubbleFocusColorChanged)
    /// How many buttons the built-in message bubble has (default VelmoraHintbox::meOne). Fewer
    /// buttons than #BubbleDefaultButton set that to VelmoraHintbox::meOne. Saved as "BubbleButtons".
    Q_PROPERTY(VelmoraHintbox::ButtonTyps BubbleButtons READ BubbleButtons WRITE setBubbleButtons NOTIFY BubbleButtonsChanged)
    /// The assistant window's title (default "DiveVud"); an open window takes it at once.
    /// Saved as "AssistTitle".
    Q_PROPERTY(QString AssistTitle READ AssistTitle WRITE setAssistTitle NOTIFY AssistTitleChanged)
    /// True (the default): AssistMove() glides the window to its new place. Saved as "MoveAnimation".
    Q_PROPERTY(bool MoveAnimation READ MoveAnimation WRITE setMoveAnimation NOTIFY MoveAnimationChanged)
    /// True (the default): moves keep the window on the desktop. Saved as "MoveOnlyDesktop".
    Q_PROPERTY(bool MoveOnlyDesktop READ MoveOnlyDesktop WRITE setMoveOnlyDesktop NOTIFY MoveOnlyDesktopChanged)
    /// The transition played when the window opens (default VelmoraHintbox::anNo). Saved as
    /// "AssistOpenAnimation".
    Q_PROPERTY(VelmoraHintbox::Animations AssistOpenAnimation READ AssistOpenAnimation WRITE setAssistOpenAnimation NOTIFY AssistOpenAnimationChanged)
    /// Where the VelmoraHintbox::anDirection opening transition starts (default
    /// VelmoraHintbox::diMidCenter). Saved as "AssistOpenDirection".
    Q_PROPERTY(VelmoraHintbox::Directions AssistOpenDirection READ AssistOpenDirection WRITE setAssistOpenDirection NOTIFY AssistOpenDirectionChanged)
    /// The widget the VelmoraHintbox::anObject and VelmoraHintbox::anForm opening transitions
    /// start from (default none). Not saved.
    Q_PROPERTY(QWidget* AssistOpenObject READ AssistOpenObject WRITE setAssistOpenObject NOTIFY AssistOpenObjectChanged STORED false)
    /// The transition played when the window closes (default VelmoraHintbox::anNo). Saved as
    /// "AssistCloseAnimation".
    Q_PROPERTY(VelmoraHintbox::Animations AssistCloseAnimation READ AssistCloseAnimation WRITE setAssistCloseAnimation NOTIFY AssistCloseAnimationChanged)
    /// Where the VelmoraHintbox::anDirection closing transition ends (default
    /// VelmoraHintbox::diMidCenter). Saved as "AssistCloseDirection".
    Q_PROPERTY(VelmoraHintbox::Directions AssistCloseDirection READ AssistCloseDirection WRITE setAssistCloseDirection NOTIFY AssistCloseDirectionChanged)
    /// The widget the VelmoraHintbox::anObject and VelmoraHintbox::anForm closing transitions
    /// end at (default none). Not saved.
    Q_PROPERTY(QWidget* AssistCloseObject READ AssistCloseObject WRITE setAssistCloseObject NOTIFY AssistCloseObjectChanged STORED false)
    /// The colour of the built-in bubble's icon frame (default 0). Saved as "BubbleRectangleColor".
    Q_PROPERTY(quint32 BubbleRectangleColor READ BubbleRectangleColor WRITE setBubbleRectangleColor NOTIFY BubbleRectangleColorChanged)
    /// The font of the built-in bubble's text (default the host form's font). Saved as "BubbleFont".
    Q_PROPERTY(QFont BubbleFont READ BubbleFont WRITE setBubbleFont NOTIFY BubbleFontChanged)
    /// The colour of the built-in bubble's text (default 0, black). Saved as "BubbleFontColor".
    Q_PROPERTY(quint32 BubbleFontColor READ BubbleFontColor WRITE setBubbleFontColor NOTIFY BubbleFontColorChanged)
    /// The colour of the built-in bubble's outline (default 0, black). Saved as "BubbleLineColor".
    Q_PROPERTY(quint32 BubbleLineColor READ BubbleLineColor WRITE setBubbleLineColor NOTIFY BubbleLineColorChanged)
    /// The icon of the built-in bubble (default VelmoraHintbox::msNone). Saved as "BubbleIcon".
    Q_PROPERTY(VelmoraHintbox::MessageIcons BubbleIcon READ BubbleIcon WRITE setBubbleIcon NOTIFY BubbleIconChanged)
    /// The built-in bubble's background (default 0x00C0FFFF, pale yellow). Saved as "BubbleBackColor".
    Q_PROPERTY(quint32 BubbleBackColor READ BubbleBackColor WRITE setBubbleBackColor NOTIFY BubbleBackColorChanged)
    /// The caption of the built-in bubble's first button (default "Ok", translated). Saved as
    /// "BubbleBtn1Caption".
    Q_PROPERTY(QString BubbleBtn1Caption READ BubbleBtn1Caption WRITE setBubbleBtn1Caption NOTIFY BubbleBtn1CaptionChanged)
    /// The first button's font (default the host form's font). Saved as "BubbleBtn1Font".
    Q_PROPERTY(QFont BubbleBtn1Font READ BubbleBtn1Font WRITE setBubbleBtn1Font NOTIFY BubbleBtn1FontChanged)
    /// The first button's caption colour (default 0). Saved as "BubbleBtn1FontColor".
    Q_PROPERTY(quint32 BubbleBtn1FontColor READ BubbleBtn1FontColor WRITE setBubbleBtn1FontColor NOTIFY BubbleBtn1FontColorChanged)
    /// The first button's colour (default 0x00C0FFFF). Saved as "BubbleBtn1Color".
    Q_PROPERTY(quint32 BubbleBtn1Color READ BubbleBtn1Color WRITE setBubbleBtn1Color NOTIFY BubbleBtn1ColorChanged)
    /// The first button's caption alignment (default VelmoraHintbox::alToMiddle). Saved as
    /// "BubbleBtn1Aligment".
    Q_PROPERTY(VelmoraHintbox::AligmentTyp BubbleBtn1Aligment READ BubbleBtn1Aligment WRITE setBubbleBtn1Aligment NOTIFY BubbleBtn1AligmentChanged)
    /// The second button's caption (default "No", translated). Saved as "BubbleBtn2Caption".
    Q_PROPERTY(QString BubbleBtn2Caption READ BubbleBtn2Caption WRITE setBubbleBtn2Caption NOTIFY BubbleBtn2CaptionChanged)
    /// The second button's font (default the host form's font). Saved as "BubbleBtn2Font".
    Q_PROPERTY(QFont BubbleBtn2Font READ BubbleBtn2Font WRITE setBubbleBtn2Font NOTIFY BubbleBtn2FontChanged)
    /// The second button's caption colour (default 0). Saved as "BubbleBtn2FontColor".
    Q_PROPERTY(quint32 BubbleBtn2FontColor READ BubbleBtn2FontColor WRITE setBubbleBtn2FontColor NOTIFY BubbleBtn2FontColorChanged)
    /// The second button's colour (default 0x00C0FFFF). Saved as "BubbleBtn2Color".
    Q_PROPERTY(quint32 BubbleBtn2Color READ BubbleBtn2Color WRITE setBubbleBtn2Color NOTIFY BubbleBtn2ColorChanged)
    /// The second button's caption alignment (default VelmoraHintbox::alToMiddle). Saved as
    /// "BubbleBtn2Aligment".
    Q_PROPERTY(VelmoraHintbox::AligmentTyp BubbleBtn2Aligment READ BubbleBtn2Aligment WRITE setBubbleBtn2Aligment NOTIFY BubbleBtn2AligmentChanged)
    /// The third button's caption (default "Cancel", translated). Saved as "BubbleBtn3Caption".
    Q_PROPERTY(QString BubbleBtn3Caption READ BubbleBtn3Caption WRITE setBubbleBtn3Caption NOTIFY BubbleBtn3CaptionChanged)
    /// The third button's font (default the host form's font). Saved as "BubbleBtn3Font".
    Q_PROPERTY(QFont BubbleBtn3Font READ BubbleBtn3Font WRITE setBubbleBtn3Font NOTIFY BubbleBtn3FontChanged)
    /// The third button's caption colour (default 0). Saved as "BubbleBtn3FontColor".
    Q_PROPERTY(quint32 BubbleBtn3FontColor READ BubbleBtn3FontColor WRITE setBubbleBtn3FontColor NOTIFY BubbleBtn3FontColorChanged)
    /// The third button's colour (default 0x00C0FFFF). Saved as "BubbleBtn3Color".
    Q_PROPERTY(quint32 BubbleBtn3Color READ BubbleBtn3Color WRITE setBubbleBtn3Color NOTIFY BubbleBtn3ColorChanged)
    /// The third button's caption alignment (default VelmoraHintbox::alToMiddle). Saved as
    /// "BubbleBtn3Aligment".
    Q_PROPERTY(VelmoraHintbox::AligmentTyp BubbleBtn3Aligment READ BubbleBtn3Aligment WRITE setBubbleBtn3Aligment NOTIFY BubbleBtn3AligmentChanged)
    /// True while the assistant window is modal (a modal message waits for its answer);
    /// False when the window is not loaded.
    Q_PROPERTY(bool AssistModal READ AssistModal NOTIFY AssistModalChanged)
    /// Seconds the window waits, after AssistBeforeHide(), before it closes: 0 (the default)
    /// to 5; other values are ignored. Saved as "AssistCloseSleep".
    Q_PROPERTY(double AssistCloseSleep READ AssistCloseSleep WRITE setAssistCloseSleep NOTIFY AssistCloseSleepChanged)
    /// True (the default): a zoom of lines is drawn from the character before a bubble
    /// appears. Saved as "BubbleAnimation".
    Q_PROPERTY(bool BubbleAnimation READ BubbleAnimation WRITE setBubbleAnimation NOTIFY BubbleAnimationChanged)
    /// The number of steps of the bubble zoom, 16-bit (default 10). Saved as "BubbleAnimationSteps".
    Q_PROPERTY(int BubbleAnimationSteps READ BubbleAnimationSteps WRITE setBubbleAnimationSteps NOTIFY BubbleAnimationStepsChanged)
    /// The horizontal radius of the bubble zoom's corners, twips (default 150). Saved as
    /// "BubbleAnimationRadiusX".
    Q_PROPERTY(int BubbleAnimationRadiusX READ BubbleAnimationRadiusX WRITE setBubbleAnimationRadiusX NOTIFY BubbleAnimationRadiusXChanged)
    /// The vertical radius of the bubble zoom's corners, twips (default 150). Saved as
    /// "BubbleAnimationRadiusY".
    Q_PROPERTY(int BubbleAnimationRadiusY READ BubbleAnimationRadiusY WRITE setBubbleAnimationRadiusY NOTIFY BubbleAnimationRadiusYChanged)
    /// The colour of the bubble zoom's lines (default 0, black). Saved as "BubbleAnimationLineColor".
    Q_PROPERTY(quint32 BubbleAnimationLineColor READ BubbleAnimationLineColor WRITE setBubbleAnimationLineColor NOTIFY BubbleAnimationLineColorChanged)
    /// The assistant window's left edge, twips; 0 when it is not loaded.
    Q_PROPERTY(float AssistLeft READ AssistLeft NOTIFY AssistLeftChanged)
    /// The assistant window's top edge, twips; 0 when it is not loaded.
    Q_PROPERTY(float AssistTop READ AssistTop NOTIFY AssistTopChanged)
    /// The assistant window's height, twips; 0 when it is not loaded.
    Q_PROPERTY(float AssistHeight READ AssistHeight NOTIFY AssistHeightChanged)
    /// The assistant window's width, twips; 0 when it is not loaded.
    Q_PROPERTY(float AssistWidth READ AssistWidth NOTIFY AssistWidthChanged)
    /// The open character file's company name; empty when no file is open or it has none.
    Q_PROPERTY(QVariant ResCompanyName READ ResCompanyName NOTIFY ResCompanyNameChanged)
    /// The open character file's description; empty when there is none.
    Q_PROPERTY(QVariant ResFileDescription READ ResFileDescription NOTIFY ResFileDescriptionChanged)
    /// The open character file's copyright notice; empty when there is none.
    Q_PROPERTY(QVariant ResLegalCopyright READ ResLegalCopyright NOTIFY ResLegalCopyrightChanged)
    /// The open character file's product name; empty when there is none.
    Q_PROPERTY(QVariant ResProductName READ ResProductName NOTIFY ResProductNameChanged)
    /// The open character file's major version number; empty when there is none.
    Q_PROPERTY(QVariant ResVersionMajor READ ResVersionMajor NOTIFY ResVersionMajorChanged)
    /// The open character file's minor version number; empty when there is none.
    Q_PROPERTY(QVariant ResVersionMinor READ ResVersionMinor NOTIFY ResVersionMinorChanged)
    /// The open character file's revision number; empty when there is none.
    Q_PROPERTY(QVariant ResVersionRevision READ ResVersionRevision NOTIFY ResVersionRevisionChanged)
    /// The open character file's legal picture (a QImage); empty when there is none.
    Q_PROPERTY(QVariant ResLegalBitmap READ ResLegalBitmap NOTIFY ResLegalBitmapChanged)
    /// Why the last OpenResource() returned False; empty after one that returned True.
    Q_PROPERTY(QString ResourceError READ ResourceError NOTIFY ResourceErrorChanged)
    /// The font of the assistant window's title (default the host form's font); the window
    /// takes it with the next title change, AssistOpen() or message. Saved as "AssistTitleFont".
    Q_PROPERTY(QFont AssistTitleFont READ AssistTitleFont WRITE setAssistTitleFont NOTIFY AssistTitleFontChanged)
    /// Seconds without requests or clicks before the character plays its Idle animations;
    /// 0 (the default) switches idling off. Saved as "IdleSeconds".
    Q_PROPERTY(int IdleSeconds READ IdleSeconds WRITE setIdleSeconds NOTIFY IdleSecondsChanged)
    /// True between IdleBegin() and IdleEnd().
    Q_PROPERTY(bool Idling READ Idling NOTIFY IdlingChanged)
    /// True (the default): Speak() speaks and #BubbleSpeak reads bubbles; False stops the
    /// speech. Saved as "SpeechEnabled".
    Q_PROPERTY(bool SpeechEnabled READ SpeechEnabled WRITE setSpeechEnabled NOTIFY SpeechEnabledChanged)
    /// The eSpeak NG voice; empty (the default): the character's voice, else English. Saved
    /// as "SpeechVoice".
    Q_PROPERTY(QString SpeechVoice READ SpeechVoice WRITE setSpeechVoice NOTIFY SpeechVoiceChanged)
    /// Words per minute, 80 to 450; 0 (the default): the character's rate, else 175. Saved as
    /// "SpeechRate".
    Q_PROPERTY(int SpeechRate READ SpeechRate WRITE setSpeechRate NOTIFY SpeechRateChanged)
    /// The voice's pitch, 1 (low) to 100; 0 (the default): the character's, else 50. Saved as
    /// "SpeechPitch".
    Q_PROPERTY(int SpeechPitch READ SpeechPitch WRITE setSpeechPitch NOTIFY SpeechPitchChanged)
    /// The speech's volume, 0 (silent, the events still come) to 100 (full, the default).
    /// Saved as "SpeechVolume".
    Q_PROPERTY(int SpeechVolume READ SpeechVolume WRITE setSpeechVolume NOTIFY SpeechVolumeChanged)
    /// The installed voices' names; empty when speech is unavailable.
    Q_PROPERTY(QStringList SpeechVoices READ SpeechVoices STORED false)
    /// True: the built-in message bubble and host bubbles read their text aloud when they
    /// appear (default False). Saved as "BubbleSpeak".
    Q_PROPERTY(bool BubbleSpeak READ BubbleSpeak WRITE setBubbleSpeak NOTIFY BubbleSpeakChanged)
    /// False (the default): the control shows the process's shared character; True: a
    /// character of its own. Saved as "OwnWindow".
    Q_PROPERTY(bool OwnWindow READ OwnWindow WRITE setOwnWindow NOTIFY OwnWindowChanged)
    /// False (the default): the character stands in a window with a title band and a box;
    /// True: only the character shows, on the desktop. Saved as "Floating".
    Q_PROPERTY(bool Floating READ Floating WRITE setFloating NOTIFY FloatingChanged)
    /// The animation played while a Speak request is said ("Talk" by default; empty for
    /// none). Saved as "SpeakAnimation".
    Q_PROPERTY(QString SpeakAnimation READ SpeakAnimation WRITE setSpeakAnimation NOTIFY SpeakAnimationChanged)
    /// True (the default): a Speak request shows its words in a bubble as they are said.
    /// Saved as "SpeakBubble".
    Q_PROPERTY(bool SpeakBubble READ SpeakBubble WRITE setSpeakBubble NOTIFY SpeakBubbleChanged)
    /// The voice commands' names, in the order they were added (AddCommand()).
    Q_PROPERTY(QStringList Commands READ Commands NOTIFY CommandsChanged STORED false)
    /// True while listening for voice commands. Not saved.
    Q_PROPERTY(bool Listen READ Listen WRITE setListen NOTIFY ListenChanged STORED false)
    /// The push-to-talk key; empty (the default): none. Not saved with the form.
    Q_PROPERTY(QKeySequence ListenKey READ ListenKey WRITE setListenKey NOTIFY ListenKeyChanged)
    /// The speech model's language ("en-us" by default). Not saved with the form.
    Q_PROPERTY(QString ListenLanguage READ ListenLanguage WRITE setListenLanguage NOTIFY ListenLanguageChanged)

public:
    /// A control with the default settings, its fonts the font of \a parent, as a child of
    /// \a parent. It shows the character shared by the process.
    explicit HelpAssistent(QWidget* parent = nullptr);
    /// Takes down what the control has on the screen while one of its calls is under way;
    /// the last control of the shared character closes the open character file. The shared
    /// assistant window stays: call AssistDestroy() when the host form unloads.
    ~HelpAssistent() override;

    /// Closes the assistant window at once, without transition, and lets go of every window
    /// and form the control holds.
    Q_INVOKABLE void AssistDestroy();
    /// Shows \a Text in the built-in message bubble beside the character, opening the
    /// assistant window over \a ParentForm when it is closed, and waits for the answer.
    /// \a Durable True keeps the window open after the answer. Returns the answer of the
    /// built-in bubble: the number of the button pressed, or 0 when it went without one.
    Q_INVOKABLE short AssistMessage(QWidget* ParentForm, const QString& Text, const QVariant& Durable = QVariant());
    /// Shows the host's own bubble form \a UserForm beside the character, opening the window
    /// over \a ParentForm when it is closed. \a Modal waits until the form unloads;
    /// \a Durable keeps the window open afterwards; \a Display False loads the form without
    /// showing it.
    /// \throws VelmoraHintbox::Error 91 when \a UserForm is none, and 438 when it carries no
    /// HelpBubble named "Bubble" (the form has been loaded and attached by then).
#pragma GCC diagnostic push
    // Display is also Xlib's type, which Qt's X11 interface brings into a host's scope.
#pragma GCC diagnostic ignored "-Wshadow"
    Q_INVOKABLE void AssistUserMessage(QWidget* ParentForm, QWidget* UserForm, bool Modal = false,
                           const QVariant& Durable = QVariant(), bool Display = true);
#pragma GCC diagnostic pop
    /// The #AssistVisible property.
    bool AssistVisible() const;
    /// The #BubbleForm property.
    QVariant BubbleForm() const;
    /// The #BubbleDefaultButton property.
    VelmoraHintbox::ButtonTyps BubbleDefaultButton() const;
    /// Sets #BubbleDefaultButton; a value beyond #BubbleButtons becomes VelmoraHintbox::meOne.
    void setBubbleDefaultButton(VelmoraHintbox::ButtonTyps value);
    /// The #BubbleFocusColor property.
    quint32 BubbleFocusColor() const;
    /// Sets #BubbleFocusColor.
    void setBubbleFocusColor(quint32 value);
    /// The #BubbleButtons property.
    VelmoraHintbox::ButtonTyps BubbleButtons() const;
    /// Sets #BubbleButtons, and #BubbleDefaultButton to VelmoraHintbox::meOne when that is
    /// now beyond the buttons.
    void setBubbleButtons(VelmoraHintbox::ButtonTyps value);
    /// The #AssistTitle property.
    QString AssistTitle() const;
    /// Sets #AssistTitle; an open window shows it at once, in #AssistTitleFont.
    void setAssistTitle(const QString& value);
    /// The #MoveAnimation property.
    bool MoveAnimation() const;
    /// Sets #MoveAnimation.
    void setMoveAnimation(bool value);
    /// The #MoveOnlyDesktop property.
    bool MoveOnlyDesktop() const;
    /// Sets #MoveOnlyDesktop.
    void setMoveOnlyDesktop(bool value);
    /// The #AssistOpenAnimation property.
    VelmoraHintbox::Animations AssistOpenAnimation() const;
    /// Sets #AssistOpenAnimation; any number is taken.
    void setAssistOpenAnimation(VelmoraHintbox::Animations value);
    /// The #AssistOpenDirection property.
    VelmoraHintbox::Directions AssistOpenDirection() const;
    /// Sets #AssistOpenDirection; any number is taken.
    void setAssistOpenDirection(VelmoraHintbox::Directions value);
    /// The #AssistOpenObject property.
    QWidget* AssistOpenObject() const;
    /// Sets #AssistOpenObject.
    void setAssistOpenObject(QWidget* value);
    /// The #AssistCloseAnimation property.
    VelmoraHintbox::Animations AssistCloseAnimation() const;
    /// Sets #AssistCloseAnimation; any number is taken.
    void setAssistCloseAnimation(VelmoraHintbox::Animations value);
    /// The #AssistCloseDirection property.
    VelmoraHintbox::Directions AssistCloseDirection() const;
    /// Sets #AssistCloseDirection; any number is taken.
    void setAssistCloseDirection(VelmoraHintbox::Directions value);
    /// The #AssistCloseObject property.
    QWidget* AssistCloseObject() const;
    /// Sets #AssistCloseObject.
    void setAssistCloseObject(QWidget* value);
    /// The #BubbleRectangleColor property.
    quint32 BubbleRectangleColor() const;
    /// Sets #BubbleRectangleColor.
    void setBubbleRectangleColor(quint32 value);
    /// The #BubbleFont property.
    QFont BubbleFont() const;
    /// Sets #BubbleFont.
    void setBubbleFont(const QFont& value);
    /// The #BubbleFontColor property.
    quint32 BubbleFontColor() const;
    /// Sets #BubbleFontColor.
    void setBubbleFontColor(quint32 value);
    /// The #BubbleLineColor property.
    quint32 BubbleLineColor() const;
    /// Sets #BubbleLineColor.
    void setBubbleLineColor(quint32 value);
    /// The #BubbleIcon property.
    VelmoraHintbox::MessageIcons BubbleIcon() const;
    /// Sets #BubbleIcon; any number is taken.
    void setBubbleIcon(VelmoraHintbox::MessageIcons value);
    /// The #BubbleBackColor property.
    quint32 BubbleBackColor() const;
    /// Sets #BubbleBackColor.
    void setBubbleBackColor(quint32 value);
    /// The #BubbleBtn1Caption property.
    QString BubbleBtn1Caption() const;
    /// Sets #BubbleBtn1Caption.
    void setBubbleBtn1Caption(const QString& value);
    /// The #BubbleBtn1Font property.
    QFont BubbleBtn1Font() const;
    /// Sets #BubbleBtn1Font.
    void setBubbleBtn1Font(const QFont& value);
    /// The #BubbleBtn1FontColor property.
    quint32 BubbleBtn1FontColor() const;
    /// Sets #BubbleBtn1FontColor.
    void setBubbleBtn1FontColor(quint32 value);
    /// The #BubbleBtn1Color property.
    quint32 BubbleBtn1Color() const;
    /// Sets #BubbleBtn1Color.
    void setBubbleBtn1Color(quint32 value);
    /// The #BubbleBtn1Aligment property.
    VelmoraHintbox::AligmentTyp BubbleBtn1Aligment() const;
    /// Sets #BubbleBtn1Aligment; any number is taken.
    void setBubbleBtn1Aligment(VelmoraHintbox::AligmentTyp value);
    /// The #BubbleBtn2Caption property.
    QString BubbleBtn2Caption() const;
    /// Sets #BubbleBtn2Caption.
    void setBubbleBtn2Caption(const QString& value);
    /// The #BubbleBtn2Font property.
    QFont BubbleBtn2Font() const;
    /// Sets #BubbleBtn2Font.
    void setBubbleBtn2Font(const QFont& value);
    /// The #BubbleBtn2FontColor property.
    quint32 BubbleBtn2FontColor() const;
    /// Sets #BubbleBtn2FontColor.
    void setBubbleBtn2FontColor(quint32 value);
    /// The #BubbleBtn2Color property.
    quint32 BubbleBtn2Color() const;
    /// Sets #BubbleBtn2Color.
    void setBubbleBtn2Color(quint32 value);
    /// The #BubbleBtn2Aligment property.
    VelmoraHintbox::AligmentTyp BubbleBtn2Aligment() const;
    /// Sets #BubbleBtn2Aligment; any number is taken.
    void setBubbleBtn2Aligment(VelmoraHintbox::AligmentTyp value);
    /// The #BubbleBtn3Caption property.
    QString BubbleBtn3Caption() const;
    /// Sets #BubbleBtn3Caption.
    void setBubbleBtn3Caption(const QString& value);
    /// The #BubbleBtn3Font property.
    QFont BubbleBtn3Font() const;
    /// Sets #BubbleBtn3Font.
    void setBubbleBtn3Font(const QFont& value);
    /// The #BubbleBtn3FontColor property.
    quint32 BubbleBtn3FontColor() const;
    /// Sets #BubbleBtn3FontColor.
    void setBubbleBtn3FontColor(quint32 value);
    /// The #BubbleBtn3Color property.
    quint32 BubbleBtn3Color() const;
    /// Sets #BubbleBtn3Color.
    void setBubbleBtn3Color(quint32 value);
    /// The #BubbleBtn3Aligment property.
    VelmoraHintbox::AligmentTyp BubbleBtn3Aligment() const;
    /// Sets #BubbleBtn3Aligment; any number is taken.
    void setBubbleBtn3Aligment(VelmoraHintbox::AligmentTyp value);
    /// The #AssistModal property.
    bool AssistModal() const;
    /// The #AssistCloseSleep property.
    double AssistCloseSleep() const;
    /// Sets #AssistCloseSleep to \a seconds from 0 to 5; any other value is ignored, without
    /// an error.
    void setAssistCloseSleep(double seconds);
    /// The #BubbleAnimation property.
    bool BubbleAnimation() const;
    /// Sets #BubbleAnimation; an open window takes the zoom settings at once.
    void setBubbleAnimation(bool value);
    /// The #BubbleAnimationSteps property.
    int BubbleAnimationSteps() const;
    /// Sets #BubbleAnimationSteps; an open window takes the zoom settings at once.
    /// \throws VelmoraHintbox::Error 6 (overflow) for a value outside -32768 to 32767; nothing
    /// changes then.
    void setBubbleAnimationSteps(int value);
    /// The #BubbleAnimationRadiusX property.
    int BubbleAnimationRadiusX() const;
    /// Sets #BubbleAnimationRadiusX; an open window takes the zoom settings at once.
    void setBubbleAnimationRadiusX(int value);
    /// The #BubbleAnimationRadiusY property.
    int BubbleAnimationRadiusY() const;
    /// Sets #BubbleAnimationRadiusY; an open window takes the zoom settings at once.
    void setBubbleAnimationRadiusY(int value);
    /// The #BubbleAnimationLineColor property.
    quint32 BubbleAnimationLineColor() const;
    /// Sets #BubbleAnimationLineColor; an open window takes the zoom settings at once.
    void setBubbleAnimationLineColor(quint32 value);
    /// The #AssistLeft property.
    float AssistLeft() const;
    /// The #AssistTop property.
    float AssistTop() const;
    /// The #AssistHeight property.
    float AssistHeight() const;
    /// The #AssistWidth property.
    float AssistWidth() const;
    /// Opens the assistant window with its top left corner at \a x, \a y (twips), above
    /// \a ParentForm, playing #AssistOpenAnimation. Returns False when the window is loaded
    /// already or did not come up (a handler closed it, or deleted the control).
    Q_INVOKABLE bool AssistOpen(QWidget* ParentForm, int x, int y);
    /// Moves the open window's top left corner to \a x, \a y (twips), gliding with
    /// #MoveAnimation, between AssistBeforeMove() and AssistIsMove(). With #MoveOnlyDesktop
    /// the corrected position is written back into \a x and \a y. Returns False when the
    /// window is not open.
    bool AssistMove(int& x, int& y);
    /// The open character file's animation names: a QStringList in a QVariant whose element
    /// 0 is empty, the names standing at 1 to its upper bound.
    Q_INVOKABLE QVariant AnimationList();
    /// Opens the character file \a FileName for this control's character (the shared one
    /// unless #OwnWindow), closing the one open before. Returns False when it cannot be
    /// opened; #ResourceError says why.
    Q_INVOKABLE bool OpenResource(const QString& FileName);
    /// Closes the character file. Returns False when none was open.
    Q_INVOKABLE bool CloseResource();
    /// Plays the animation \a Name of the open character file at once. Returns False when
    /// there is no such animation or no window to play it in.
    Q_INVOKABLE bool ShowAnimation(const QString& Name);
    /// Centres \a MyForm on the screen.
    Q_INVOKABLE void CentreWindows(QWidget* MyForm);
    /// Closes the assistant window, with #AssistCloseAnimation after #AssistCloseSleep.
    /// Returns False when it was not open.
    Q_INVOKABLE bool AssistClose();
    /// Shows the library's About box, modal.
    Q_INVOKABLE void ShowAboutBox();
    /// Shows \a Menu as a popup menu at \a x, \a y (twips in the assistant window; an omitted
    /// one is the mouse pointer's) while the window is loaded, and waits until it closes.
    /// \a Flags aligns it (4: centred on x, 8: its right edge at x); \a DefaultMenu, a
    /// QAction of the menu, is shown as its default.
    Q_INVOKABLE void AssistPopupMenu(QMenu* Menu, const QVariant& Flags = QVariant(), const QVariant& x = QVariant(),
                         const QVariant& y = QVariant(), const QVariant& DefaultMenu = QVariant());
    /// Stops the animation's sound (SoundStop() follows).
    Q_INVOKABLE void StopSound();
    /// The #ResCompanyName property.
    QVariant ResCompanyName() const;
    /// The #ResFileDescription property.
    QVariant ResFileDescription() const;
    /// The #ResLegalCopyright property.
    QVariant ResLegalCopyright() const;
    /// The #ResProductName property.
    QVariant ResProductName() const;
    /// The #ResVersionMajor property.
    QVariant ResVersionMajor() const;
    /// The #ResVersionMinor property.
    QVariant ResVersionMinor() const;
    /// The #ResVersionRevision property.
    QVariant ResVersionRevision() const;
    /// The #ResLegalBitmap property.
    QVariant ResLegalBitmap() const;
    /// The #ResourceError property: why the last OpenResource() returned False (file missing,
    /// not a compound file, version marker missing, locked, corrupt).
    QString ResourceError() const;
    /// The #AssistTitleFont property.
    QFont AssistTitleFont() const;
    /// Sets #AssistTitleFont; an open window takes it with the next title change.
    void setAssistTitleFont(const QFont& value);

    /// Speaks \a Text, offline with eSpeak NG, after what this and any other assistant of the
    /// process is saying: a request of the queue, after the requests before it. The sound
    /// plays through the same output as the animations' sounds. Returns the request number
    /// at once; 0 when #SpeechEnabled is False.
    /// \throws VelmoraHintbox::Error 2002 when speech is unavailable, and 2001 when the voice it
    /// would use (#SpeechVoice, else the character file's voice) is not well-formed.
    Q_INVOKABLE int Speak(const QString& Text);
    /// Ends what this assistant says and cancels its queued Speak() requests (SpeechEnd()
    /// for the one that was speaking).
    Q_INVOKABLE void StopSpeaking();
    /// The #SpeechEnabled property.
    bool SpeechEnabled() const;
    /// Sets #SpeechEnabled; switching off stops the speech.
    void setSpeechEnabled(bool value);
    /// The #SpeechVoice property.
    QString SpeechVoice() const;
    /// Sets #SpeechVoice: a name from #SpeechVoices, or a language such as "en-us", optionally
    /// with a variant ("en+f3"); empty for the character's voice.
    /// \throws VelmoraHintbox::Error 2001 for a name no installed voice answers to or that is
    /// no well-formed voice name (at most 40 bytes, a variant after "+" of at most 32 letters,
    /// digits, "_", "-" and inner blanks), and 2002 when speech is unavailable.
    void setSpeechVoice(const QString& value);
    /// The #SpeechRate property.
    int SpeechRate() const;
    /// Sets #SpeechRate.
    /// \throws VelmoraHintbox::Error 380 for a value other than 0 or 80 to 450.
    void setSpeechRate(int value);
    /// The #SpeechPitch property.
    int SpeechPitch() const;
    /// Sets #SpeechPitch.
    /// \throws VelmoraHintbox::Error 380 for a value outside 0 to 100.
    void setSpeechPitch(int value);
    /// The #SpeechVolume property.
    int SpeechVolume() const;
    /// Sets #SpeechVolume.
    /// \throws VelmoraHintbox::Error 380 for a value outside 0 to 100.
    void setSpeechVolume(int value);
    /// The #SpeechVoices property.
    QStringList SpeechVoices() const;
    /// The #BubbleSpeak property.
    bool BubbleSpeak() const;
    /// Sets #BubbleSpeak; closing a bubble stops its speech.
    void setBubbleSpeak(bool value);

    /// The #OwnWindow property.
    bool OwnWindow() const;
    /// Sets #OwnWindow. True gives the control a character of its own, with its own window,
    /// character file, message bubble, request queue and speech; its messages, transitions,
    /// bubble placement and events concern that character only, and deleting the control
    /// takes its window down while the others go on. A change takes effect at once while the
    /// control's window is closed, else when the window has closed and the control next
    /// opens a file, its window or a message; a character file this control had open comes
    /// along to a window of its own (the shared file stays open for the others).
    void setOwnWindow(bool value);

    /// The #Floating property.
    bool Floating() const;
    /// Sets #Floating. True: only the character shows, standing on the desktop with soft
    /// edges where a compositing manager runs (a shaped window where none does); it is
    /// dragged by its body and a message's tail points at its body. Takes effect at once.
    /// Raises no errors.
    void setFloating(bool value);
    /// The #SpeakAnimation property.
    QString SpeakAnimation() const;
    /// Sets #SpeakAnimation: the animation played while a Speak request is said, after which
    /// the character goes back to what it was doing (empty, or a name the character file
    /// does not have: none). Raises no errors.
    void setSpeakAnimation(const QString& value);
    /// The #SpeakBubble property.
    bool SpeakBubble() const;
    /// Sets #SpeakBubble. True: a Speak request shows its text in a word bubble at the
    /// character, filling in word by word as it is said and closing a moment after the end.
    /// Raises no errors.
    void setSpeakBubble(bool value);

    /** @name Voice commands
     * Offline, with pocketsphinx in the helper program hblistend; the microphone is opened
     * only while listening, and its audio never leaves the machine nor is stored (see
     * docs/listening.md). Error numbers: 2101 no speech model for the language; 2102 no
     * capture device; 2103 listening unavailable (the helper or pocketsphinx is not
     * installed or does not start); 2104 the helper failed while listening (ListenError()
     * only); 2105 a command's name or phrases are not valid.
     * @{ */
    /// Offers a command: \a Name (unique; an existing one is replaced), \a Caption (shown
    /// while listening) and \a Phrases, the ways to say it separated by "|" ("walk left|go
    /// left"), words of ASCII letters and apostrophes.
    /// \throws VelmoraHintbox::Error 2105 for an empty name or a phrase that is empty, too
    /// long (256 bytes, 12 words) or holds other characters.
    Q_INVOKABLE void AddCommand(const QString& Name, const QString& Caption, const QString& Phrases);
    /// Withdraws the command \a Name, also while listening; False when there is none.
    Q_INVOKABLE bool RemoveCommand(const QString& Name);
    /// The #Commands property.
    QStringList Commands() const;
    /// The #Listen property.
    bool Listen() const;
    /// Sets #Listen: True opens the capture device and listens until set False.
    /// \throws VelmoraHintbox::Error 2101, 2102 or 2103 when listening cannot begin.
    void setListen(bool value);
    /// The #ListenKey property.
    QKeySequence ListenKey() const;
    /// Sets #ListenKey: while this key (with its modifiers) is held in one of the host's
    /// windows the assistant listens. Failures to begin are reported through ListenError().
    void setListenKey(const QKeySequence& value);
    /// The #ListenLanguage property.
    QString ListenLanguage() const;
    /// Sets #ListenLanguage.
    /// \throws VelmoraHintbox::Error 2101 for a language with no installed model.
    void setListenLanguage(const QString& value);
    /// The languages with an installed speech model.
    QStringList ListenLanguages() const;
    /** @} */

    /// Takes the settings saved in \a bag, without the setters' side effects and without
    /// validation; a missing key gives the default, a missing font the parent's font. Then
    /// raises the change signals of the values that changed.
    void ReadProperties(const VelmoraHintbox::PropertyBag& bag);
    /// Saves the settings into \a bag; values equal to their defaults are left out, fonts
    /// are always written.
    void WriteProperties(VelmoraHintbox::PropertyBag& bag) const;

    /// Adds a request that plays the animation \a Name. Returns its number (from 1, never
    /// reused by this control); an animation the character lacks fails the request.
    Q_INVOKABLE int Play(const QString& Name);
    /// Adds a request that glides the window's top left corner to \a x, \a y (twips) at
    /// \a Speed pixels per second (default 200), playing MoveLeft, MoveRight, MoveUp or
    /// MoveDown for the direction when the character has it. #MoveOnlyDesktop applies to the
    /// target; an open bubble goes with the window. Returns the request number, or 0 for a
    /// speed that is no number, not above 0 or beyond the fastest the library moves.
    Q_INVOKABLE int MoveTo(int x, int y, const QVariant& Speed = QVariant());
    /// Adds a request that plays GestureLeft, GestureRight, GestureUp or GestureDown, after
    /// the direction of the point \a x, \a y (twips) from the character's centre. Returns the
    /// request number.
    Q_INVOKABLE int GestureAt(int x, int y);
    /// Adds a request that waits \a Seconds, 0 to 86400. Returns the request number, or 0
    /// for a value outside that range.
    Q_INVOKABLE int Wait(double Seconds);
    /// Adds a request that opens the window at its last place, with the opening transition.
    /// Returns the request number.
    Q_INVOKABLE int Show();
    /// Adds a request that closes the window. Returns the request number.
    Q_INVOKABLE int Hide();
    /// Adds a request that shows \a Text in the message bubble, its buttons closing only the
    /// bubble; the queue goes on at once. Returns the request number.
    Q_INVOKABLE int Think(const QString& Text);
    /// Adds a request that waits until request \a RequestNumber of \a Other (another
    /// HelpAssistent, or this one) has completed: done at once when that request has
    /// completed already or was never made, failed when \a Other is deleted before it
    /// completes (or when it is this control's own request queued after this one, which
    /// could never come). Returns the request number, or 0 when \a Other is none.
    Q_INVOKABLE int WaitFor(HelpAssistent* Other, int RequestNumber);
    /// Cancels the waiting or running request \a Number. Returns False when it is neither.
    Q_INVOKABLE bool Stop(int Number);
    /// Cancels the running request and every waiting one, in their order.
    Q_INVOKABLE void StopAll();
    /// The #IdleSeconds property.
    int IdleSeconds() const;
    /// Sets #IdleSeconds.
    void setIdleSeconds(int value);
    /// The #Idling property.
    bool Idling() const;

signals:
    /// Listening begins: the capture device is open (again after each utterance while
    /// listening goes on).
    void ListenBegin();
    /// An utterance ended, or listening stopped: \a Heard holds the words recognised (lower
    /// case), empty when nothing fitted the commands.
    void ListenEnd(const QString& Heard);
    /// After ListenEnd(), when \a Heard is a phrase of the command \a Name; \a Confidence
    /// from 1 to 100.
    void Command(const QString& Name, const QString& Heard, int Confidence);
    /// Listening failed: \a Number 2104 when the helper crashed or broke down, 2101 to 2103
    /// when the #ListenKey could not begin; listening is off, and the next Listen starts anew.
    void ListenError(int Number, const QString& Description);
    /// Request \a Number begins to run.
    void RequestStart(int Number);
    /// Request \a Number has ended with \a Status; \a Reason says why it failed, empty
    /// otherwise.
    void RequestComplete(int Number, VelmoraHintbox::RequestStatus Status, const QString& Reason);
    /// The character begins to idle (#IdleSeconds passed without requests or clicks).
    void IdleBegin();
    /// The character stops idling: a request came, or the user clicked it.
    void IdleEnd();

    /// The player has started a sound.
    void SoundBegin();
    /// The player has stopped the sound, or StopSound() stopped it.
    void SoundStop();
    /// An animation was loaded and is about to start.
    void AnimationBegin();
    /// The player reached the end of an animation that does not loop.
    void AnimationEnd();
    /// The assistant window has loaded.
    void AssistIsVisible();
    /// The assistant window has unloaded.
    void AssistIsHide();
    /// The assistant window is about to close and #AssistCloseSleep is set.
    void AssistBeforeHide();
    /// The bubble form \a BubbleName has unloaded.
    void BubbleIsHide(const QString& BubbleName);
    /// The bubble form \a BubbleName has loaded.
    void BubbleIsVisible(const QString& BubbleName);
    /// AssistMove() is about to move the window.
    void AssistBeforeMove();
    /// AssistMove() has moved the window.
    void AssistIsMove();
    /// A mouse button was pressed over the character: \a Button (1 left, 2 right, 4 middle),
    /// \a Shift (1 Shift, 2 Ctrl, 4 Alt) and the position \a x, \a y in twips from the
    /// character's top left corner.
    void AssistMouseDown(int Button, int Shift, float x, float y);
    /// A mouse button was released over the character; the arguments as for AssistMouseDown().
    void AssistMouseUp(int Button, int Shift, float x, float y);
    /// The mouse moved over the character; the arguments as for AssistMouseDown().
    void AssistMouseMove(int Button, int Shift, float x, float y);
    /// The character was double-clicked.
    void AssistDblClick();
    /// An utterance of this assistant begins to play.
    void SpeechBegin();
    /// A word of the text being spoken begins: \a Start (from 0) and \a Length in characters
    /// of the text.
    void SpeechWord(int Start, int Length);
    /// The utterance has ended or was stopped.
    void SpeechEnd();
    /// Speech failed under an utterance of this assistant: \a Number 2003 with
    /// \a Description. SpeechEnd() follows, then the Speak() request completes as failed.
    void SpeechError(int Number, const QString& Description);
    /// The setting \a name was set (also to the value it had), so a designer saves the form.
    void PropertyChanged(const QString& name);

    /// #BubbleDefaultButton changed to \a value.
    void BubbleDefaultButtonChanged(VelmoraHintbox::ButtonTyps value);
    /// #BubbleFocusColor changed to \a value.
    void BubbleFocusColorChanged(quint32 value);
    /// #BubbleButtons changed to \a value.
    void BubbleButtonsChanged(VelmoraHintbox::ButtonTyps value);
    /// #AssistTitle changed to \a value.
    void AssistTitleChanged(const QString& value);
    /// #MoveAnimation changed to \a value.
    void MoveAnimationChanged(bool value);
    /// #MoveOnlyDesktop changed to \a value.
    void MoveOnlyDesktopChanged(bool value);
    /// #AssistOpenAnimation changed to \a value.
    void AssistOpenAnimationChanged(VelmoraHintbox::Animations value);
    /// #AssistOpenDirection changed to \a value.
    void AssistOpenDirectionChanged(VelmoraHintbox::Directions value);
    /// #AssistOpenObject changed to \a value.
    void AssistOpenObjectChanged(QWidget* value);
    /// #AssistCloseAnimation changed to \a value.
    void AssistCloseAnimationChanged(VelmoraHintbox::Animations value);
    /// #AssistCloseDirection changed to \a value.
    void AssistCloseDirectionChanged(VelmoraHintbox::Directions value);
    /// #AssistCloseObject changed to \a value.
    void AssistCloseObjectChanged(QWidget* value);
    /// #BubbleRectangleColor changed to \a value.
    void BubbleRectangleColorChanged(quint32 value);
    /// #BubbleFont changed to \a value.
    void BubbleFontChanged(const QFont& value);
    /// #BubbleFontColor changed to \a value.
    void BubbleFontColorChanged(quint32 value);
    /// #BubbleLineColor changed to \a value.
    void BubbleLineColorChanged(quint32 value);
    /// #BubbleIcon changed to \a value.
    void BubbleIconChanged(VelmoraHintbox::MessageIcons value);
    /// #BubbleBackColor changed to \a value.
    void BubbleBackColorChanged(quint32 value);
    /// #BubbleBtn1Caption changed to \a value.
    void BubbleBtn1CaptionChanged(const QString& value);
    /// #BubbleBtn1Font changed to \a value.
    void BubbleBtn1FontChanged(const QFont& value);
    /// #BubbleBtn1FontColor changed to \a value.
    void BubbleBtn1FontColorChanged(quint32 value);
    /// #BubbleBtn1Color changed to \a value.
    void BubbleBtn1ColorChanged(quint32 value);
    /// #BubbleBtn1Aligment changed to \a value.
    void BubbleBtn1AligmentChanged(VelmoraHintbox::AligmentTyp value);
    /// #BubbleBtn2Caption changed to \a value.
    void BubbleBtn2CaptionChanged(const QString& value);
    /// #BubbleBtn2Font changed to \a value.
    void BubbleBtn2FontChanged(const QFont& value);
    /// #BubbleBtn2FontColor changed to \a value.
    void BubbleBtn2FontColorChanged(quint32 value);
    /// #BubbleBtn2Color changed to \a value.
    void BubbleBtn2ColorChanged(quint32 value);
    /// #BubbleBtn2Aligment changed to \a value.
    void BubbleBtn2AligmentChanged(VelmoraHintbox::AligmentTyp value);
    /// #BubbleBtn3Caption changed to \a value.
    void BubbleBtn3CaptionChanged(const QString& value);
    /// #BubbleBtn3Font changed to \a value.
    void BubbleBtn3FontChanged(const QFont& value);
    /// #BubbleBtn3FontColor changed to \a value.
    void BubbleBtn3FontColorChanged(quint32 value);
    /// #BubbleBtn3Color changed to \a value.
    void BubbleBtn3ColorChanged(quint32 value);
    /// #BubbleBtn3Aligment changed to \a value.
    void BubbleBtn3AligmentChanged(VelmoraHintbox::AligmentTyp value);
    /// #AssistCloseSleep changed to \a value.
    void AssistCloseSleepChanged(double value);
    /// #BubbleAnimation changed to \a value.
    void BubbleAnimationChanged(bool value);
    /// #BubbleAnimationSteps changed to \a value.
    void BubbleAnimationStepsChanged(int value);
    /// #BubbleAnimationRadiusX changed to \a value.
    void BubbleAnimationRadiusXChanged(int value);
    /// #BubbleAnimationRadiusY changed to \a value.
    void BubbleAnimationRadiusYChanged(int value);
    /// #BubbleAnimationLineColor changed to \a value.
    void BubbleAnimationLineColorChanged(quint32 value);
    /// #AssistTitleFont changed to \a value.
    void AssistTitleFontChanged(const QFont& value);
    /// #IdleSeconds changed to \a value.
    void IdleSecondsChanged(int value);
    /// #SpeechEnabled changed to \a value.
    void SpeechEnabledChanged(bool value);
    /// #SpeechVoice changed to \a value.
    void SpeechVoiceChanged(const QString& value);
    /// #SpeechRate changed to \a value.
    void SpeechRateChanged(int value);
    /// #SpeechPitch changed to \a value.
    void SpeechPitchChanged(int value);
    /// #SpeechVolume changed to \a value.
    void SpeechVolumeChanged(int value);
    /// #BubbleSpeak changed to \a value.
    void BubbleSpeakChanged(bool value);
    /// #OwnWindow changed to \a value.
    void OwnWindowChanged(bool value);
    /// #Floating changed to \a value.
    void FloatingChanged(bool value);
    /// #SpeakAnimation changed to \a value.
    void SpeakAnimationChanged(const QString& value);
    /// #SpeakBubble changed to \a value.
    void SpeakBubbleChanged(bool value);
    /// #Commands changed to \a value.
    void CommandsChanged(const QStringList& value);
    /// #Listen changed to \a value.
    void ListenChanged(bool value);
    /// #ListenKey changed to \a value.
    void ListenKeyChanged(const QKeySequence& value);
    /// #ListenLanguage changed to \a value.
    void ListenLanguageChanged(const QString& value);
    /// #AssistVisible changed to \a value.
    void AssistVisibleChanged(bool value);
    /// #BubbleForm changed to \a value.
    void BubbleFormChanged(const QVariant& value);
    /// #AssistModal changed to \a value.
    void AssistModalChanged(bool value);
    /// #AssistLeft changed to \a value.
    void AssistLeftChanged(float value);
    /// #AssistTop changed to \a value.
    void AssistTopChanged(float value);
    /// #AssistHeight changed to \a value.
    void AssistHeightChanged(float value);
    /// #AssistWidth changed to \a value.
    void AssistWidthChanged(float value);
    /// #ResCompanyName changed to \a value.
    void ResCompanyNameChanged(const QVariant& value);
    /// #ResFileDescription changed to \a value.
    void ResFileDescriptionChanged(const QVariant& value);
    /// #ResLegalCopyright changed to \a value.
    void ResLegalCopyrightChanged(const QVariant& value);
    /// #ResProductName changed to \a value.
    void ResProductNameChanged(const QVariant& value);
    /// #ResVersionMajor changed to \a value.
    void ResVersionMajorChanged(const QVariant& value);
    /// #ResVersionMinor changed to \a value.
    void ResVersionMinorChanged(const QVariant& value);
    /// #ResVersionRevision changed to \a value.
    void ResVersionRevisionChanged(const QVariant& value);
    /// #ResLegalBitmap changed to \a value.
    void ResLegalBitmapChanged(const QVariant& value);
    /// #ResourceError changed to \a value.
    void ResourceErrorChanged(const QString& value);
    /// #Idling changed to \a value.
    void IdlingChanged(bool value);

protected:
    /// Draws the control's picture.
    void paintEvent(QPaintEvent* event) override;
    /// Keeps the control at its fixed size, whatever the host asks for.
    void resizeEvent(QResizeEvent* event) override;

private:
    class Private;
    template <class Control>
    friend struct VelmoraHintbox::PrivateOf;
    const std::unique_ptr<Private> d;
};
