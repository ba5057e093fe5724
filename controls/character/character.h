// SPDX-License-Identifier: MIT
#pragma once

// One character on the screen without any widget: its resource file (opened read-only, so
// other programs and characters may show the same file), the player of its animations, its
// request queue (Play, MoveTo, GestureAt, Speak, Think, Wait, Message), idling and speech.
// A front end (the Qt Quick module's window, a test's recorder) implements CharacterStage:
// it shows the frames it is given, stands where it is told and shows the bubbles.
//
// Every signal may be answered by deleting the character (or its front end, which owns
// it); the character touches nothing of itself after a signal that could have done so.

#include "requestqueue.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

namespace hbctl {

/// What a character needs of the front end that shows it.
class CharacterStage {
public:
    enum class Bubble { Speak, Think, Message };

    virtual ~CharacterStage() = default;
    /// Shows a frame: premultiplied ARGB with its device pixel ratio set, transparent where
    /// the character is not. The same `key` always comes with the same picture until
    /// FramesReset, so a front end may keep what it made of a frame under its key.
    virtual void ShowFrame(const QImage& frame, quint64 key) = 0;
    /// The keys given so far stand for nothing any more (another animation or file).
    virtual void FramesReset() {}
    /// The character's top-left corner on the screen, device-independent pixels.
    virtual QPoint Position() const = 0;
    virtual void MoveTo(const QPoint& topLeft) = 0;
    /// Whether the character is on the screen: it idles only then.
    virtual bool Shown() const = 0;
    /// The screen's refresh rate (0 when unknown), which glides step at.
    virtual double RefreshRate() const { return 0; }
    /// Shows a bubble at the character, replacing the one it shows. `buttons` and `icon`
    /// only for a message, answered through Character::Answer.
    virtual void ShowBubble(Bubble kind, const QString& text, const QStringList& buttons, const QString& icon) = 0;
    /// A speak bubble shows the first `count` characters of its text.
    virtual void SetSpokenLength(int count) = 0;
    virtual void CloseBubble() = 0;
};

class Character : public QObject {
    Q_OBJECT

public:
    /// The stage must outlive the character (a front end owns both).
    explicit Character(CharacterStage& stage, QObject* parent = nullptr);
    ~Character() override;

    /// Opens a character file read-only, closing the one open before; the character then
    /// stands on the first frame of its first animation. False (with Problem()) when the
    /// file cannot be opened or shows no character.
    bool Open(const QString& path);
    void Close();
    bool IsOpen() const;
    QString Path() const { return path_; }
    /// Why the last Open failed; empty after one that worked.
    QString Problem() const { return problem_; }
    /// The file's animations, in its order.
    QStringList AnimationNames() const { return names_; }
    /// The file's spelling of animation `name` (any case); empty when it has none.
    QString AnimationNamed(const QString& name) const;
    /// The frame size in device-independent pixels; empty with no file.
    QSize FrameSize() const { return frameSize_; }

    /// Whether frames show the body alone (see-through around it) or the whole frame.
    void setCutOut(bool on);
    /// Frames are cut at this ratio: above 1 from the file's double-size strip when it has one.
    void setDevicePixelRatio(qreal ratio);

    /// Loads animation `name` and starts it, at once and outside the queue. False when it
    /// cannot start; the animation that plays then goes on.
    bool PlayNow(const QString& name);
    /// Stops the player on the frame it shows.
    void StopAnimation();
    bool Animating() const;
    /// One tick of the player at once, for tools and tests that do not wait for its clock.
    void StepNow() { Tick(); }
    /// Draws mouth shape `viseme` (a speech::Viseme) over the frames, -1 none; speech does
    /// it while the character talks. A character without mouth shapes shows none.
    void ShowMouth(int viseme);

    /// Requests: numbered, run one after another; the number comes back at once, the start
    /// and the end later through RequestStarted and RequestCompleted.
    int Play(const QString& name);
    /// Walks (with the file's Move… animation for the direction) so that the top-left corner
    /// gets to `topLeft`, at `speedPxPerSecond`.
    int MoveTo(const QPoint& topLeft, double speedPxPerSecond = 400);
    /// Plays the file's Gesture… animation towards a point on the screen.
    int GestureAt(const QPoint& point);
    int Speak(const QString& text);
    int Think(const QString& text);
    int Wait(int ms);
    /// Shows a message with `buttons` (captions); done when answered, MessageAnswered says how.
    int Message(const QString& text, const QStringList& buttons, const QString& icon);
    bool Stop(int number);
    void StopAll();
    bool Busy() const { return queue_.Busy(); }

    /// The front end's message bubble was answered with `button` (from 1).
    void Answer(int button);
    /// The front end's bubble went away without an answer (closed by the user).
    void BubbleClosed();
    /// The user did something with the character: idling ends.
    void Activity();
    /// The character went off the screen or came back.
    void ShownChanged();

    int IdleSeconds() const { return idleSeconds_; }
    void setIdleSeconds(int seconds);
    bool Idling() const;

    // Speech settings: an empty voice, rate 0 or pitch 0 take the character's own, else the
    // engine's default. Volume 0-200.
    bool SpeechEnabled() const { return speechEnabled_; }
    void setSpeechEnabled(bool on) { speechEnabled_ = on; }
    QString Voice() const { return voice_; }
    void setVoice(const QString& voice) { voice_ = voice; }
    int Rate() const { return rate_; }
    void setRate(int rate) { rate_ = rate; }
    int Pitch() const { return pitch_; }
    void setPitch(int pitch) { pitch_ = pitch; }
    int Volume() const { return volume_; }
    void setVolume(int volume) { volume_ = volume; }

signals:
    void RequestStarted(int number);
    /// `status` is a VelmoraHintbox::RequestStatus (0 done, 1 cancelled, 2 failed).
    void RequestCompleted(int number, int status, const QString& reason);
    /// Message request `number` was answered with `button` (from 1); before its completion.
    void MessageAnswered(int number, int button);
    void SpeechWord(int start, int length);
    void AnimationBegin();
    void AnimationEnd();
    void IdleBegin();
    void IdleEnd();
    /// Another file was opened or it was closed: names and frame size changed.
    void FileChanged();

private:
    struct Impl;
    friend struct Impl;
    class Acting;
    class SpeakRequest;
    class BubbleRequest;

    bool Load(const QString& name, bool start);
    void Tick();
    void Frame(const QImage& strip, const QRect& region);
    QImage Cut(int x, int mouth) const;
    void Recut();
    void HideBubbleLater(qsizetype length);
    void StandOnFirstFrame();

    CharacterStage& stage_;
    std::unique_ptr<Impl> d;
    RequestQueue queue_;
    QString path_;
    QString problem_;
    QStringList names_;
    QSize frameSize_;
    qreal ratio_ = 1;
    bool cutOut_ = true;
    int idleSeconds_ = 0;
    bool speechEnabled_ = true;
    QString voice_;
    int rate_ = 0;
    int pitch_ = 0;
    int volume_ = 100;
};

} // namespace hbctl
