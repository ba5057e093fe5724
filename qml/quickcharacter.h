// SPDX-License-Identifier: MIT
#pragma once

// `Character`, the QML type: one character of a character file in a frameless, translucent
// window of its own, floating over the desktop. Requests (play, moveTo, gestureAt, speak,
// think, wait, message) run one after another and return their numbers; requestStarted and
// requestCompleted report them. Every handler of its signals may destroy the character.

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QStringList>
#include <QQuickWindow>
#include <QUrl>

#include <memory>

namespace hbctl {
class Character;
}

namespace hbqml {

class BubbleWindow;
class CharacterWindow;

class QuickCharacter : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_NAMED_ELEMENT(Character)
    Q_INTERFACES(QQmlParserStatus)
    /// The character file: a local path or a file URL; relative ones from the QML file's folder.
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    /// Why the source could not be opened; empty when it was.
    Q_PROPERTY(QString errorString READ errorString NOTIFY errorStringChanged)
    /// Whether the character's window is on the screen (default true).
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible NOTIFY visibleChanged)
    /// Only the body is drawn (true), or the whole frame with the file's background.
    Q_PROPERTY(bool floating READ isFloating WRITE setFloating NOTIFY floatingChanged)
    /// The window's top-left corner on the screen (device-independent pixels).
    Q_PROPERTY(int x READ x WRITE setX NOTIFY xChanged)
    Q_PROPERTY(int y READ y WRITE setY NOTIFY yChanged)
    /// The frame size of the open file.
    Q_PROPERTY(int width READ width NOTIFY sizeChanged)
    Q_PROPERTY(int height READ height NOTIFY sizeChanged)
    /// Seconds without requests or clicks before the character idles; 0: never.
    Q_PROPERTY(int idleSeconds READ idleSeconds WRITE setIdleSeconds NOTIFY idleSecondsChanged)
    /// The animations of the open file, in its order.
    Q_PROPERTY(QStringList animationNames READ animationNames NOTIFY animationNamesChanged)
    /// Speech settings: voice "" and rate or pitch 0 take the character's own, else the defaults.
    Q_PROPERTY(bool speechEnabled READ speechEnabled WRITE setSpeechEnabled NOTIFY speechEnabledChanged)
    Q_PROPERTY(QString voice READ voice WRITE setVoice NOTIFY voiceChanged)
    Q_PROPERTY(int rate READ rate WRITE setRate NOTIFY rateChanged)
    Q_PROPERTY(int pitch READ pitch WRITE setPitch NOTIFY pitchChanged)
    /// 0 to 200; 100 is normal.
    Q_PROPERTY(int volume READ volume WRITE setVolume NOTIFY volumeChanged)

public:
    /// How a request ended, as requestCompleted reports it.
    enum RequestStatus { Done = 0, Cancelled = 1, Failed = 2 };
    Q_ENUM(RequestStatus)

    explicit QuickCharacter(QObject* parent = nullptr);
    ~QuickCharacter() override;

    QUrl source() const { return source_; }
    void setSource(const QUrl& source);
    QString errorString() const { return error_; }
    bool isVisible() const { return visible_; }
    void setVisible(bool on);
    bool isFloating() const { return floating_; }
    void setFloating(bool on);
    int x() const;
    void setX(int x);
    int y() const;
    void setY(int y);
    int width() const;
    int height() const;
    int idleSeconds() const;
    void setIdleSeconds(int seconds);
    QStringList animationNames() const;
    bool speechEnabled() const;
    void setSpeechEnabled(bool on);
    QString voice() const;
    void setVoice(const QString& voice);
    int rate() const;
    void setRate(int rate);
    int pitch() const;
    void setPitch(int pitch);
    int volume() const;
    void setVolume(int volume);

    /// Plays an animation of the file to its end (one pass of one that repeats).
    Q_INVOKABLE int play(const QString& name);
    /// Walks so that the window's top-left corner gets to (x, y).
    Q_INVOKABLE int moveTo(int x, int y);
    /// Gestures towards a point on the screen.
    Q_INVOKABLE int gestureAt(int x, int y);
    /// Says the text in a speak bubble that fills in word by word.
    Q_INVOKABLE int speak(const QString& text);
    /// Shows the text in a think bubble.
    Q_INVOKABLE int think(const QString& text);
    Q_INVOKABLE int wait(int ms);
    /// Asks with buttons (captions, ["OK"] when none); messageAnswered gives the button's
    /// number from 1. `icon`: "", "information", "question", "exclamation" or "critical".
    Q_INVOKABLE int message(const QString& text, const QStringList& buttons = {}, const QString& icon = {});
    /// Cancels a waiting or running request; false when there is none with that number.
    Q_INVOKABLE bool stop(int number);
    Q_INVOKABLE void stopAll();

    /// The window the character is drawn in, for tests and tools.
    Q_INVOKABLE QQuickWindow* window() const;
    /// The bubble's window (null before the first bubble), for tests and tools.
    Q_INVOKABLE QQuickWindow* bubbleWindow() const;

    void classBegin() override;
    void componentComplete() override;

signals:
    void sourceChanged();
    void errorStringChanged();
    void visibleChanged();
    void floatingChanged();
    void xChanged();
    void yChanged();
    void sizeChanged();
    void idleSecondsChanged();
    void animationNamesChanged();
    void speechEnabledChanged();
    void voiceChanged();
    void rateChanged();
    void pitchChanged();
    void volumeChanged();

    void requestStarted(int number);
    /// `status`: Character.Done, Character.Cancelled or Character.Failed; `reason` says why.
    void requestCompleted(int number, int status, const QString& reason);
    /// Message request `number` was answered with button `button` (from 1).
    void messageAnswered(int number, int button);
    /// The word at [start, start + length) of the text being said is heard now.
    void speechWord(int start, int length);
    /// The body was clicked (pressed and released without a drag).
    void clicked();
    void idleBegin();
    void idleEnd();

private:
    class Stage;
    void open();
    void showWindow();
    void setError(const QString& error);

    std::unique_ptr<Stage> stage_;
    std::unique_ptr<hbctl::Character> core_;
    QUrl source_;
    QString error_;
    QStringList names_;
    bool visible_ = true;
    bool floating_ = true;
    bool complete_ = true;
};

} // namespace hbqml
