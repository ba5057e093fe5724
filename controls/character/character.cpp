// SPDX-License-Identifier: MIT
#include "character.h"

#include "animationsource.h"
#include "courseplay.h"
#include "floatingframe.h"
#include "glide.h"
#include "idle.h"
#include "mouthset.h"
#include "requestkinds.h"
#include "stripcache.h"

#include "controls/playback/animationview.h"
#include "controls/playback/bitmapsdefs.h"
#include "controls/playback/clock.h"
#include "controls/playback/course.h"
#include "controls/playback/player.h"
#include "controls/playback/soundoutput.h"
#include "platform/numeric.h"
#include "platform/sound.h"
#include "speech/engine.h"
#include "speech/speaker.h"
#include "storage/storage.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace hbctl {

using VelmoraHintbox::RequestStatus;

namespace {

// The player measures frames in twips; this view has a fixed scale, so frame sizes in
// pixels go through it unchanged.
constexpr int kTwipsPerPixel = 15;
// Frames cut so far, per mouth shape; a course that uses more positions than this (odd
// frame numbers such as 2.5), or frames larger than this in all, starts the cache afresh
// rather than growing without end.
constexpr int kMaxCachedFrames = 512;
// 64 × 1024 × 1024 = 67,108,864 bytes of cut frames before the cache starts afresh.
constexpr qint64 kMaxCachedBytes = qint64{64} * 1024 * 1024;
// The strip's number in a frame's key.
constexpr quint64 kStripIdMask = 0xffffff;
// The key sent with an empty picture, when no frame is shown.
constexpr quint64 kEmptyFrame = ~quint64{0};
// The rate and pitch used when neither the host nor the character file gives a positive one.
constexpr int kDefaultRate = 175;
constexpr int kDefaultPitch = 50;

QString NoFile() { return QStringLiteral("no character file is open"); }

// A Clock on a precise QTimer that runs only while it is enabled with a positive interval. Each
// setter goes through Apply at once, so changing the interval while running restarts the count.
class TimerClock : public Clock {
public:
    explicit TimerClock(std::function<void()> tick)
    {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, std::move(tick));
    }
    void setInterval(int ms) override
    {
        interval_ = ms;
        Apply();
    }
    void setEnabled(bool on) override
    {
        enabled_ = on;
        Apply();
    }
    // Enabled with interval 0 counts as stopped, as the timer is not running then.
    bool Enabled() const { return enabled_ && interval_ > 0; }
    QString Tag() const override { return tag_; }
    void setTag(const QString& tag) override { tag_ = tag; }

private:
    void Apply()
    {
        if (enabled_ && interval_ > 0)
            timer_.start(interval_);
        else
            timer_.stop();
    }
    QTimer timer_;
    QString tag_;
    int interval_ = 0;
    bool enabled_ = false;
};

// The process's sound device: one sound at a time, whichever character plays it.
class DeviceSound : public SoundOutput {
public:
    // The wave's characters go back to bytes one per character, the way ReadData produced them.
    bool Play(const QString& wave) override { return platform::Sound::Play(wave.toLatin1()); }
    bool Stop() override { return platform::Sound::Stop(); }
};

} // namespace

// Holds the open file, the player, the idle logic and the frame caches, and serves as both the
// player's view and the idle logic's context. Members are built in declared order, so courses and
// sound exist before the player that is handed them.
struct Character::Impl : public AnimationView, public IdleContext {
    explicit Impl(Character& c)
        : q(c), clock([&c] { c.Tick(); }), player(&c, *this, clock, courses, sound), idle(*this, c.queue_)
    {
        bubbleHide.setSingleShot(true);
    }

    // AnimationView
    void ShowFrame(const QImage& picture, const QRect& region) override { q.Frame(picture, region); }
    int TwipsPerPixelX() const override { return kTwipsPerPixel; }
    int TwipsPerPixelY() const override { return kTwipsPerPixel; }

    // IdleContext
    bool CanPlay() const override { return q.IsOpen() && q.stage_.Shown() && !message; }
    int IdleSeconds() const override { return q.idleSeconds_; }
    QStringList AnimationNames() const override { return q.names_; }
    bool PlayAnimation(const QString& name) override { return q.PlayNow(name); }
    int PassWithoutEndMs() const override { return hbctl::PassWithoutEndMs(const_cast<BitmapsDefs&>(courses)); }
    void StopAnimation() override { q.StopAnimation(); }
    void RaiseIdleBegin() override { emit q.IdleBegin(); }
    void RaiseIdleEnd() override { emit q.IdleEnd(); }

    // The host's setting wins over the file's, and the file's over the default. With rate_ 0 and a
    // file rate of 0, the rate is 175. Volume comes from the host only and is clamped to 0–200.
    speech::VoiceSettings Voice() const
    {
        speech::VoiceSettings s;
        s.voice = !q.voice_.isEmpty() ? q.voice_ : own.voice;
        // A name eSpeak NG must not be given never goes to it; the file's voice, when it is
        // not installed here, gives way to the default one.
        if (!s.voice.isEmpty() && (!speech::Engine::VoiceNameProblem(s.voice).isEmpty() ||
                                   (q.voice_.isEmpty() && !speech::Engine::Instance().KnowsVoice(s.voice))))
            s.voice.clear();
        s.rate = q.rate_ > 0 ? q.rate_ : own.rate > 0 ? own.rate : kDefaultRate;
        s.pitch = q.pitch_ > 0 ? q.pitch_ : own.pitch > 0 ? own.pitch : kDefaultPitch;
        s.volume = std::clamp(q.volume_, 0, 200);
        return s;
    }

    Character& q;
    std::unique_ptr<storage::Storage> storage;
    BitmapsDefs courses;
    DeviceSound sound;
    TimerClock clock;
    Player player;
    Idle idle;
    QImage strip;   // as the file gives it, alpha kept (the player's copy has none)
    QImage strip2x; // double size, or null
    MouthSet mouth;
    CharacterVoice own;
    int shownX = -1;     // strip position of the frame shown; -1: none
    int mouthShown = -1; // viseme drawn over it; -1: none
    QHash<quint64, QImage> frames; // by FrameKey
    qint64 cachedBytes = 0;
    StripCache strips; // of the animations played lately
    quint64 stripId = 0; // the shown strip's
    // A frame's key: its strip, its place on the strip and the mouth drawn over it.
    quint64 FrameKey(int x, int viseme) const
    {
        // Strip number in bits 40–63, x in bits 8–39, viseme + 1 in the low byte, so no mouth (-1)
        // puts 0 there. Strip 3, x 96, viseme -1 gives (3<<40)|(96<<8) = 0x30000006000.
        return ((stripId & kStripIdMask) << 40) | ((quint64(x) & 0xffffffffu) << 8) | quint64(viseme + 1);
    }
    QTimer bubbleHide;        // a speak or think bubble goes some time after its end
    Request* message = nullptr; // the message request whose bubble is up
};

// ---- requests -------------------------------------------------------------------------------

// What the shared requests (requestkinds.h) reach of the character.
class Character::Acting : public Performer {
public:
    explicit Acting(Character& c) : c_(c) {}
    QString Prepare() override { return Lost(); }
    // Empty while a file is open, otherwise the no-file reason. Prepare reports the same.
    QString Lost() const override { return c_.IsOpen() ? QString() : NoFile(); }
    QString AnimationNamed(const QString& name) const override { return c_.AnimationNamed(name); }
    bool StartAnimation(const QString& name) override { return c_.PlayNow(name); }
    int PassWithoutEndMs() const override { return hbctl::PassWithoutEndMs(c_.d->courses); }
    QMetaObject::Connection OnAnimationBegin(std::function<void()> heard) override
    {
        // The character is the connection's context, so the handler goes with the character. The
        // caller holds the returned connection to remove it.
        return QObject::connect(&c_, &Character::AnimationBegin, &c_, std::move(heard));
    }
    QList<QMetaObject::Connection> OnAnimationEnd(std::function<void()> heard) override
    {
        return {QObject::connect(&c_, &Character::AnimationEnd, &c_, std::move(heard))};
    }
    // Inside ~Character too: the player is still there while the queue goes.
    void StopPlayer() override { c_.StopAnimation(); }
    void StandOnFirstFrame() override { c_.StandOnFirstFrame(); }
    QPoint BodyCentre() const override
    {
        return c_.stage_.Position() + QPoint(c_.frameSize_.width() / 2, c_.frameSize_.height() / 2);
    }
    Walk PlanWalk(QPoint target) const override { return {c_.stage_.Position(), target, target}; }
    void StepTo(QPoint topLeftPx) override { c_.stage_.MoveTo(topLeftPx); }
    void ArriveAt(QPoint end) override { c_.stage_.MoveTo(end); }
    double RefreshRate() const override { return c_.stage_.RefreshRate(); }

private:
    Character& c_;
};

// An utterance on the process's speaker, shown in a speak bubble that fills in word by word.
// Done when said, cancelled when stopped, failed when the speech helper failed under it.
class Character::SpeakRequest : public Request {
public:
    SpeakRequest(Character& c, QString text) : c_(c), text_(std::move(text)) {}
    // Disconnecting here keeps any later speaker signal from reaching a destroyed request.
    ~SpeakRequest() override { Drop(); }
    // Stops only this request's utterance, by its number, and only if it started and a speaker
    // exists. The mouth is reset only when the request is not orphaned.
    void Cancel() override
    {
        Drop();
        if (number_ != 0) {
            if (speech::Speaker* speaker = speech::Speaker::Existing())
                speaker->StopUtterance(number_);
        }
        if (!Orphaned())
            c_.ShowMouth(-1);
    }
    bool NeedsWindow() const override { return false; }
    bool Speaks() const override { return true; }

protected:
    void Start() override
    {
        // With speech switched off, the request ends cancelled and no bubble is shown.
        if (!c_.speechEnabled_)
            return Finish(VelmoraHintbox::rsCancelled, QStringLiteral("speech is switched off"));
        speech::Engine& engine = speech::Engine::Instance();
        if (!engine.Start())
            return Fail(QStringLiteral("speech unavailable: ") + engine.Problem());
        speech::Speaker& speaker = speech::Speaker::Instance();
        // Each utterance gets its own number. Every handler below ignores signals that carry a
        // different number.
        const int number = speech::Speaker::NextNumber();
        number_ = number;
        // A pending hide left from an earlier bubble would otherwise close this one.
        c_.d->bubbleHide.stop();
        c_.stage_.ShowBubble(CharacterStage::Bubble::Speak, text_, {}, {});
        // The bubble starts with nothing spoken. Each Word extends the spoken length to the end of
        // that word: start 6, length 5 shows 11 characters.
        c_.stage_.SetSpokenLength(0);
        links_ << QObject::connect(&speaker, &speech::Speaker::Word, &c_, [this, number](int n, int start, int length) {
            if (n != number)
                return;
            c_.stage_.SetSpokenLength(start + length);
            emit c_.SpeechWord(start, length); // may delete the character, and this with it
        });
        links_ << QObject::connect(&speaker, &speech::Speaker::MouthChanged, &c_, [this, number](speech::Viseme v) {
            // Mouth shapes follow only while this utterance is the speaker's current one.
            if (speech::Speaker* s = speech::Speaker::Existing(); s && s->Current() == number)
                c_.ShowMouth(static_cast<int>(v));
        });
        // A failure is only recorded here. Ended decides how the request finishes.
        links_ << QObject::connect(&speaker, &speech::Speaker::Failed, &c_, [this, number](int n, const QString& problem) {
            if (n == number)
                failure_ = problem;
        });
        // Disconnects first so no later signal reaches this request, shows the whole text and
        // schedules the hide. It then fails if a failure was recorded, is cancelled if stopped,
        // and is done otherwise.
        links_ << QObject::connect(&speaker, &speech::Speaker::Ended, &c_, [this, number](int n, bool stopped) {
            if (n != number)
                return;
            Drop();
            number_ = 0;
            c_.ShowMouth(-1);
            c_.stage_.SetSpokenLength(static_cast<int>(text_.size()));
            c_.HideBubbleLater(text_.size());
            if (!failure_.isEmpty())
                Fail(failure_);
            else if (stopped)
                Finish(VelmoraHintbox::rsCancelled);
            else
                Done();
        });
        // The character goes with the utterance, the same pointer ~Character passes to the
        // speaker's Stop.
        speaker.Say({number, text_, c_.d->Voice(), &c_});
    }

private:
    void Drop()
    {
        for (const auto& link : std::as_const(links_))
            QObject::disconnect(link);
        links_.clear();
    }
    Character& c_;
    QString text_;
    QString failure_;
    int number_ = 0;
    QList<QMetaObject::Connection> links_;
};

// A think bubble (done when shown) or a message (done when answered).
class Character::BubbleRequest : public Request {
public:
    BubbleRequest(Character& c, CharacterStage::Bubble kind, QString text, QStringList buttons, QString icon)
        : c_(c), kind_(kind), text_(std::move(text)), buttons_(std::move(buttons)), icon_(std::move(icon))
    {
    }
    // The bubble is closed only when this request's message was up and the request is not
    // orphaned. A think bubble never takes the message slot, so cancelling it leaves the bubble to
    // its hide timer.
    void Cancel() override
    {
        const bool up = c_.d && c_.d->message == this;
        Release();
        if (up && !Orphaned())
            c_.stage_.CloseBubble();
    }
    bool NeedsWindow() const override { return false; }
    // The front end's answer, through the character.
    void Answered(int button)
    {
        // Released before the signal, so a handler may start another message. The request is done
        // only if the character survived the handlers and the request is not orphaned.
        Release();
        QPointer<Character> alive(&c_);
        emit c_.MessageAnswered(Number(), button);
        if (!alive || Orphaned())
            return;
        Done();
    }
    void Closed()
    {
        Release();
        Finish(VelmoraHintbox::rsCancelled, QStringLiteral("the message was closed without an answer"));
    }

protected:
    void Start() override
    {
        c_.d->bubbleHide.stop();
        // A message with no buttons gets an OK button and takes the message slot. The slot stops
        // idling and the hide timer, and the request keeps running until answered, closed or
        // cancelled.
        if (kind_ == CharacterStage::Bubble::Message) {
            if (buttons_.isEmpty())
                buttons_ << QStringLiteral("OK");
            c_.d->message = this;
        }
        QPointer<Character> alive(&c_);
        c_.stage_.ShowBubble(kind_, text_, buttons_, icon_);
        // A think bubble is done as soon as it shows and hides later, unless showing it destroyed
        // the character or orphaned the request.
        if (!alive || Orphaned() || kind_ == CharacterStage::Bubble::Message)
            return;
        c_.HideBubbleLater(text_.size());
        Done();
    }

private:
    void Release()
    {
        // Clears the slot only while it still holds this request, so one request never clears
        // another's message.
        if (!Orphaned() && c_.d && c_.d->message == this)
            c_.d->message = nullptr;
    }
    Character& c_;
    CharacterStage::Bubble kind_;
    QString text_;
    QStringList buttons_;
    QString icon_;
};

// ---- the character --------------------------------------------------------------------------

Character::Character(CharacterStage& stage, QObject* parent) : QObject(parent), stage_(stage)
{
    d = std::make_unique<Impl>(*this);
    // The hide timer leaves a message bubble up. Messages close only by an answer, a close or a
    // cancel.
    connect(&d->bubbleHide, &QTimer::timeout, this, [this] {
        if (!d->message)
            stage_.CloseBubble();
    });
    connect(&queue_, &RequestQueue::Started, this, &Character::RequestStarted);
    connect(&queue_, &RequestQueue::Completed, this, [this](int number, RequestStatus status, const QString& reason) {
        emit RequestCompleted(number, static_cast<int>(status), reason);
    });
    // A request ends idling at once; idle time counts from the end of the last one.
    connect(&queue_, &RequestQueue::Woken, &d->idle, &Idle::Activity);
    connect(&queue_, &RequestQueue::Drained, &d->idle, &Idle::Activity);
    connect(this, &Character::AnimationBegin, &d->idle, &Idle::OnAnimationBegin);
    connect(this, &Character::AnimationEnd, &d->idle, &Idle::OnAnimationEnd);
}

Character::~Character()
{
    // The queue drops its requests without reports; nothing may reach the stage after this.
    d->message = nullptr;
    d->clock.setEnabled(false);
    // The speaker's handlers for this character are removed first, so none runs during
    // destruction, and then this character's utterances are stopped.
    if (speech::Speaker* speaker = speech::Speaker::Existing()) {
        disconnect(speaker, nullptr, this, nullptr);
        speaker->Stop(this);
    }
}

// Closes the current file first, then opens the new one read only and shared. On any failure
// problem_ holds the reason and the character stays closed with nothing loaded.
bool Character::Open(const QString& path)
{
    QPointer<Character> alive(this);
    Close();
    // A handler of the FileChanged that Close raises may delete the character.
    if (!alive)
        return false;
    auto file = std::make_unique<storage::Storage>();
    file->setFlagReadWrite(0); // read only
    file->setFlagShare(1);     // other readers may show the same file
    try {
        file->Open(path);
    } catch (const platform::Error& e) {
        problem_ = e.text();
        return false;
    } catch (const std::exception& e) {
        problem_ = QString::fromLocal8Bit(e.what());
        return false;
    }
    StorageSource source(*file);
    const double w = FrameSidePx(source, QStringLiteral("Width"));
    const double h = FrameSidePx(source, QStringLiteral("Height"));
    // Both sides must be positive and their product no more than kMaxFramePixels.
    if (w <= 0 || h <= 0 || w * h > kMaxFramePixels) {
        problem_ = QStringLiteral("the file gives no usable frame size (INFO\\Width, INFO\\Height)");
        return false;
    }
    QStringList names;
    try {
        // The first Dir call with the folder name gives the first entry, and each call with an
        // empty name gives the next. An empty result ends the list, and a throw anywhere counts as
        // no animations.
        for (QString name = file->Dir(QStringLiteral("ANIMATIONS")); !name.isEmpty(); name = file->Dir(QString()))
            names << name;
    } catch (const std::exception&) {
        names.clear();
    }
    if (names.isEmpty()) {
        problem_ = QStringLiteral("the file has no animations");
        return false;
    }
    // Only from here is the file the character's: IsOpen turns true.
    d->storage = std::move(file);
    d->own = ReadCharacterVoice(source);
    path_ = path;
    problem_.clear();
    names_ = names;
    frameSize_ = QSize(static_cast<int>(platform::RoundHalfEven(w)), static_cast<int>(platform::RoundHalfEven(h)));
    // It stands on the first frame of its first animation until it is told to do something.
    for (const QString& name : std::as_const(names_))
        if (Load(name, false))
            break;
    emit FileChanged();
    // Idle counting starts only if the FileChanged handlers left the character alive.
    if (alive)
        d->idle.Activity();
    return true;
}

void Character::Close()
{
    if (!IsOpen())
        return;
    // Requests are stopped first, while the player, the stage and the file are all still in place.
    queue_.StopAll();
    d->clock.setEnabled(false);
    d->idle.Halt();
    d->player.Reset();
    d->courses.Clear();
    d->strip = d->strip2x = QImage();
    d->strips.Clear();
    d->mouth = MouthSet();
    d->own = CharacterVoice();
    d->frames.clear();
    d->cachedBytes = 0;
    d->shownX = -1;
    d->storage.reset();
    path_.clear();
    names_.clear();
    frameSize_ = QSize();
    stage_.FramesReset();
    stage_.ShowFrame(QImage(), kEmptyFrame);
    emit FileChanged();
}

bool Character::IsOpen() const { return d->storage != nullptr; }

// A case-insensitive lookup that returns the file's own spelling: "wave" finds "Wave". The result
// is empty when no name matches.
QString Character::AnimationNamed(const QString& name) const
{
    if (name.isEmpty())
        return QString();
    for (const QString& n : names_)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n;
    return QString();
}

void Character::setDevicePixelRatio(qreal ratio)
{
    // !(ratio > 0) also rejects NaN. An unchanged ratio keeps the caches.
    if (!(ratio > 0) || ratio == ratio_)
        return;
    ratio_ = ratio;
    Recut();
}

// Drops every cut frame and recuts the shown one, with its mouth, at the current ratio and cut-out
// setting.
void Character::Recut()
{
    d->frames.clear();
    d->cachedBytes = 0;
    stage_.FramesReset();
    if (d->shownX >= 0)
        stage_.ShowFrame(Cut(d->shownX, d->mouthShown), d->FrameKey(d->shownX, d->mouthShown));
}

void Character::setCutOut(bool on)
{
    if (on == cutOut_)
        return;
    cutOut_ = on;
    Recut();
}

bool Character::PlayNow(const QString& name) { return Load(AnimationNamed(name), true); }

// Reads the animation's strip, course and mouth set, and any missing piece returns false before
// the player is touched. With start, AnimationBegin is raised and the clock ticks. Without it, the
// first course frame is shown at rest.
bool Character::Load(const QString& name, bool start)
{
    if (!IsOpen() || name.isEmpty())
        return false;
    StorageSource source(*d->storage);
    const QString animations = QStringLiteral("ANIMATIONS");
    const QString bitmapName = source.ReadText(animations, name + QStringLiteral("\\Bitmap"));
    if (bitmapName.isEmpty())
        return false;
    const bool twice = ratio_ > 1;
    const StripCache::Strips* strips =
        d->strips.Get(bitmapName + (twice ? QStringLiteral("\n2x") : QString()), [&](StripCache::Strips& read) {
            platform::Picture strip;
            if (!source.ReadPicture(QStringLiteral("BITMAPS"), bitmapName, strip) || strip.IsEmpty())
                return false;
            read.strip = strip.Image();
            // The double-size twin only at a high density, and only when it is exactly twice the size.
            platform::Picture strip2x;
            if (twice && source.ReadPicture(QStringLiteral("BITMAPS2X"), bitmapName, strip2x) &&
                strip2x.Image().size() == read.strip.size() * 2)
                read.strip2x = strip2x.Image();
            return true;
        });
    if (!strips)
        return false;
    // Kept by value: a handler of AnimationBegin may load another animation meanwhile.
    const StripCache::Strips shown = *strips;
    const QString course = source.ReadText(animations, name + QStringLiteral("\\Course"));
    if (course.isEmpty())
        return false;
    const QString defaultTime = source.ReadText(animations, name + QStringLiteral("\\DefaultTime"));
    // Wave names in the course are read as raw bytes from the WAVS folder.
    std::vector<BitmapsDef> parsed = ParseCourse(course, defaultTime, [&source](const QString& wave) {
        return source.ReadData(QStringLiteral("WAVS"), wave);
    });
    if (parsed.empty())
        return false;

    // The previous animation stops before AnimationBegin, so none of its ticks runs while the
    // handlers act.
    d->clock.setEnabled(false);
    d->clock.setTag(QString());
    if (start) {
        QPointer<Character> alive(this);
        emit AnimationBegin();
        if (!alive || !IsOpen())
            return false;
    }
    d->player.setWidth(frameSize_.width() * kTwipsPerPixel);
    d->player.setHeight(frameSize_.height() * kTwipsPerPixel);
    d->player.setLast(1);
    d->player.setStrip(shown.opaque);
    d->strip = shown.strip;
    d->strip2x = shown.strip2x;
    // Frames cut before stay good: their keys name their strip, until the strip numbers
    // come round again.
    d->stripId = shown.id;
    // A strip number whose low 24 bits are zero would collide with older keys once masked, so
    // every cache empties. For example, id 0x1000000 masks to 0.
    if ((shown.id & kStripIdMask) == 0) {
        d->strips.Clear();
        d->frames.clear();
        d->cachedBytes = 0;
        stage_.FramesReset();
    }
    d->courses.Clear();
    d->courses.Reserve(static_cast<int>(parsed.size()));
    for (BitmapsDef& item : parsed)
        d->courses.Add(item.NrOrWave, item.ShowTime, item.IsWave);
    d->mouth = ReadMouthSet(name, source);
    if (start) {
        // Enabled before the interval is set, so setInterval restarts the timer at 1 ms whatever
        // interval was left from before. The first step then comes at once.
        d->clock.setEnabled(true);
        d->clock.setInterval(1);
    } else {
        d->player.ShowCourseFrame(1);
    }
    return true;
}

// One player step. AnimationEnd is raised when the step reports the end, unless the step deleted
// the character.
void Character::Tick()
{
    QPointer<Character> alive(this);
    const bool ended = d->player.Step();
    if (!alive)
        return;
    // Nobody reads the reports of the tag here: it must not grow with every sound.
    d->clock.setTag(QString());
    if (ended)
        emit AnimationEnd();
}

void Character::StopAnimation() { d->clock.setEnabled(false); }

bool Character::Animating() const { return d->clock.Enabled(); }

void Character::StandOnFirstFrame()
{
    StopAnimation();
    d->player.setLast(1);
    d->player.ShowCourseFrame(1);
}

// Shows the strip frame starting at region.x with the current mouth, cutting it only on a cache
// miss. An empty region shows no frame and forgets the position.
void Character::Frame(const QImage& /*strip*/, const QRect& region)
{
    if (region.isEmpty()) {
        d->shownX = -1;
        stage_.ShowFrame(QImage(), kEmptyFrame);
        return;
    }
    d->shownX = region.x();
    const quint64 key = d->FrameKey(region.x(), d->mouthShown);
    auto found = d->frames.constFind(key);
    if (found == d->frames.constEnd()) {
        QImage cut = Cut(region.x(), d->mouthShown);
        // When the count limit is reached, or the new frame would pass the byte limit, the cache
        // empties before the insert. With 512 frames cached, the 513th clears them all and becomes
        // the only one.
        if (d->frames.size() >= kMaxCachedFrames || d->cachedBytes + cut.sizeInBytes() > kMaxCachedBytes) {
            d->frames.clear();
            d->cachedBytes = 0;
        }
        d->cachedBytes += cut.sizeInBytes();
        found = d->frames.insert(key, std::move(cut));
    }
    stage_.ShowFrame(*found, key);
}

// At a ratio above 1 with a 2x strip, every coordinate doubles: x 96 of a 64-wide frame copies
// from 192, 128 wide. The device pixel ratio keeps the frame's logical size at frameSize_.
QImage Character::Cut(int x, int mouth) const
{
    const bool twice = ratio_ > 1 && !d->strip2x.isNull();
    const QImage& source = twice ? d->strip2x : d->strip;
    const int s = twice ? 2 : 1;
    QImage drawn = source.copy(x * s, 0, frameSize_.width() * s, frameSize_.height() * s).convertToFormat(QImage::Format_RGB32);
    // An out-of-range viseme or an empty mouth set leaves the frame unchanged.
    if (mouth >= 0 && mouth < speech::kVisemeCount && !d->mouth.IsEmpty()) {
        const QImage shape = d->mouth.Shape(static_cast<speech::Viseme>(mouth));
        if (!shape.isNull()) {
            QPainter painter(&drawn);
            painter.drawImage(QRect(d->mouth.position * s, shape.size() * s), shape);
        }
    }
    QImage cut = cutOut_ ? floating::Cutout(drawn, source, x * s, floating::KeyOf(source))
                         : drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    cut.setDevicePixelRatio(s);
    return cut;
}

void Character::ShowMouth(int viseme)
{
    // A character without mouth shapes keeps its frames as they are.
    const int shown = d->mouth.IsEmpty() ? -1 : viseme;
    if (shown == d->mouthShown)
        return;
    d->mouthShown = shown;
    // Redrawn through Frame, so the new mouth gets its own cache key.
    if (d->shownX >= 0)
        Frame(QImage(), QRect(d->shownX, 0, frameSize_.width(), frameSize_.height()));
}

void Character::HideBubbleLater(qsizetype length)
{
    // Long enough to read it: three seconds, and a little more for a long text.
    const qint64 ms = std::clamp<qint64>(3000 + 50 * static_cast<qint64>(length), 3000, 15000);
    d->bubbleHide.start(static_cast<int>(ms));
}

// Each request gets its own Acting. The queue's number is returned for Stop.
int Character::Play(const QString& name) { return queue_.Add(MakePlayRequest(std::make_unique<Acting>(*this), name)); }

int Character::MoveTo(const QPoint& topLeft, double speedPxPerSecond)
{
    // A non-finite, zero or negative speed becomes 400 pixels per second.
    const double speed = std::isfinite(speedPxPerSecond) && speedPxPerSecond > 0 ? speedPxPerSecond : 400;
    return queue_.Add(MakeMoveRequest(std::make_unique<Acting>(*this), topLeft, speed));
}

int Character::GestureAt(const QPoint& point)
{
    return queue_.Add(MakeGestureRequest(std::make_unique<Acting>(*this), point));
}

int Character::Speak(const QString& text) { return queue_.Add(std::make_unique<SpeakRequest>(*this, text)); }

int Character::Think(const QString& text)
{
    return queue_.Add(std::make_unique<BubbleRequest>(*this, CharacterStage::Bubble::Think, text, QStringList(), QString()));
}

int Character::Wait(int ms) { return queue_.Add(MakeWaitRequest(ms)); }

int Character::Message(const QString& text, const QStringList& buttons, const QString& icon)
{
    return queue_.Add(std::make_unique<BubbleRequest>(*this, CharacterStage::Bubble::Message, text, buttons, icon));
}

bool Character::Stop(int number) { return queue_.Stop(number); }

void Character::StopAll() { queue_.StopAll(); }

void Character::Answer(int button)
{
    // Only a BubbleRequest ever takes the message slot, so the cast holds. Idle counting restarts
    // only if the answer's handlers left the character alive.
    if (auto* message = static_cast<BubbleRequest*>(d->message)) {
        QPointer<Character> alive(this);
        message->Answered(button);
        if (alive)
            d->idle.Activity();
    }
}

void Character::BubbleClosed()
{
    if (auto* message = static_cast<BubbleRequest*>(d->message))
        message->Closed();
}

void Character::Activity() { d->idle.Activity(); }

// Hiding the character halts idling, and showing it restarts the idle count.
void Character::ShownChanged()
{
    if (stage_.Shown())
        d->idle.Activity();
    else
        d->idle.Halt();
}

void Character::setIdleSeconds(int seconds)
{
    if (seconds == idleSeconds_)
        return;
    // A negative value is stored as 0. Any change restarts the idle count.
    idleSeconds_ = std::max(0, seconds);
    d->idle.Activity();
}

bool Character::Idling() const { return d->idle.Idling(); }

} // namespace hbctl
