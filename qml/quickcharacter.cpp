// SPDX-License-Identifier: MIT
#include "quickcharacter.h"

#include "bubbles/bubblewindow.h"
#include "frameitem.h"

#include "controls/character/character.h"

#include <QQmlContext>
#include <QQuickWindow>
#include <QScreen>
#include <QSurfaceFormat>

namespace hbqml {

// The front end of the core: the character's window, its frame item and its bubble.
class QuickCharacter::Stage : public hbctl::CharacterStage {
public:
    explicit Stage(QuickCharacter& q) : q_(q)
    {
        // The window is built before the core exists: QuickCharacter's constructor makes the stage
        // first, so nothing in this constructor may touch q_.core_. The lambdas below reach core_
        // only when a signal fires later.
        window_ = std::make_unique<QQuickWindow>();
        window_->setObjectName(QStringLiteral("VelmoraHintboxCharacter"));
        window_->setTitle(QStringLiteral("Character"));
        // A character floats over the desktop without a frame, a taskbar entry or a shadow
        // of a box; its see-through pixels need an alpha channel in the window.
        window_->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        QSurfaceFormat format = window_->format();
        format.setAlphaBufferSize(8);
        window_->setFormat(format);
        window_->setColor(Qt::transparent);
        // A 1 by 1 size holds until a file gives a frame size. Resize keeps the same floor for an
        // empty size.
        window_->resize(1, 1);
        // The frame item is a child of the window's content item and goes with the window, so the
        // stage never deletes it.
        item_ = new FrameItem(window_->contentItem());
        QObject::connect(item_, &FrameItem::clicked, &q_, [this] {
            // Activity may lead to handlers that destroy the character. The guard keeps clicked
            // from being emitted on a deleted object.
            QPointer<QuickCharacter> alive(&q_);
            q_.core_->Activity();
            if (alive)
                emit q_.clicked();
        });
        QObject::connect(item_, &FrameItem::dragged, &q_, [this] { q_.core_->Activity(); });
        // Moving the window, whether by drag, setX or setY, drags a shown bubble along before QML
        // hears of the new position.
        QObject::connect(window_.get(), &QWindow::xChanged, &q_, [this] {
            FollowBubble();
            emit q_.xChanged();
        });
        QObject::connect(window_.get(), &QWindow::yChanged, &q_, [this] {
            FollowBubble();
            emit q_.yChanged();
        });
        // A new screen may have another device pixel ratio, and the core draws its frames for it.
        QObject::connect(window_.get(), &QWindow::screenChanged, &q_, [this] { Ratio(); });
        // The bubble's button number goes to the core unchanged; the core turns it into
        // messageAnswered.
        QObject::connect(&bubble_, &BubbleWindow::answered, &q_, [this](int button) { q_.core_->Answer(button); });
        QObject::connect(&bubble_, &BubbleWindow::closed, &q_, [this] { q_.core_->BubbleClosed(); });
    }
    ~Stage() override
    {
        // The bubble's signals must not reach a core that is going.
        QObject::disconnect(&bubble_, nullptr, &q_, nullptr);
        // A host may destroy the character from a handler that runs inside the window's own
        // event delivery (a click): the window goes once that is over.
        QObject::disconnect(window_.get(), nullptr, &q_, nullptr);
        // The same applies to the item: once the stage is going, clicks and drags must not reach
        // the core.
        QObject::disconnect(item_, nullptr, &q_, nullptr);
        window_->hide();
        // Releasing and then calling deleteLater defers the window's deletion until control
        // returns to the event loop. A click handler that destroys the character is still running
        // inside that window's event delivery.
        window_.release()->deleteLater();
    }

    void ShowFrame(const QImage& frame, quint64 key) override { item_->setFrame(frame, key); }
    void FramesReset() override { item_->resetFrames(); }
    QPoint Position() const override { return window_->position(); }
    void MoveTo(const QPoint& topLeft) override { window_->setPosition(topLeft); }
    bool Shown() const override { return window_->isVisible(); }
    // Without a screen the rate is reported as 0.
    double RefreshRate() const override { return window_->screen() ? window_->screen()->refreshRate() : 0; }
    void ShowBubble(Bubble kind, const QString& text, const QStringList& buttons, const QString& icon) override
    {
        // Any kind other than Speak or Think is shown as a message bubble.
        const auto k = kind == Bubble::Speak ? BubbleWindow::Kind::Speak
                       : kind == Bubble::Think ? BubbleWindow::Kind::Think
                                               : BubbleWindow::Kind::Message;
        // The bubble is placed against the window's current geometry before it appears;
        // FollowBubble keeps it there afterwards.
        bubble_.pointAt(window_->geometry());
        bubble_.show(k, text, buttons, 1, icon);
    }
    void SetSpokenLength(int count) override { bubble_.setShownLength(count); }
    // Closing only a shown bubble avoids a closed signal, and so a BubbleClosed call on the core,
    // for a bubble that was never up.
    void CloseBubble() override
    {
        if (bubble_.isShown())
            bubble_.close();
    }

    // An empty size, such as 0 by 40, becomes 1 by 1. The window and the item always get the same
    // size.
    void Resize(const QSize& size)
    {
        const QSize s = size.isEmpty() ? QSize(1, 1) : size;
        window_->resize(s);
        item_->setSize(s);
    }
    // This is called once the core exists (from QuickCharacter's constructor) and again on each
    // screen change.
    void Ratio() { q_.core_->setDevicePixelRatio(window_->devicePixelRatio()); }
    void FollowBubble()
    {
        if (bubble_.isShown())
            bubble_.pointAt(window_->geometry());
    }

    // The owning QuickCharacter. The stage is destroyed before it, in its destructor.
    QuickCharacter& q_;
    std::unique_ptr<QQuickWindow> window_;
    FrameItem* item_ = nullptr; // the window's
    BubbleWindow bubble_;
};

// The order matters: the core takes the stage by reference, and Ratio needs the core.
QuickCharacter::QuickCharacter(QObject* parent) : QObject(parent)
{
    stage_ = std::make_unique<Stage>(*this);
    core_ = std::make_unique<hbctl::Character>(*stage_);
    stage_->Ratio();
    connect(core_.get(), &hbctl::Character::RequestStarted, this, &QuickCharacter::requestStarted);
    connect(core_.get(), &hbctl::Character::RequestCompleted, this, &QuickCharacter::requestCompleted);
    connect(core_.get(), &hbctl::Character::MessageAnswered, this, &QuickCharacter::messageAnswered);
    connect(core_.get(), &hbctl::Character::SpeechWord, this, &QuickCharacter::speechWord);
    connect(core_.get(), &hbctl::Character::IdleBegin, this, &QuickCharacter::idleBegin);
    connect(core_.get(), &hbctl::Character::IdleEnd, this, &QuickCharacter::idleEnd);
}

QuickCharacter::~QuickCharacter()
{
    // The core first: its requests and player reach the stage until it is gone.
    core_.reset();
    // The stage's destructor then disconnects the window and hands it to deleteLater.
    stage_.reset();
}

// During QML creation, open waits for componentComplete, so a source set before other properties
// does not open early. Objects made from C++ keep complete_ true and open on each setSource.
void QuickCharacter::classBegin() { complete_ = false; }

void QuickCharacter::componentComplete()
{
    complete_ = true;
    // The first open also covers the case where no source was given: it closes the core and leaves
    // the window hidden.
    open();
}

void QuickCharacter::showWindow()
{
    // A character without a file has nothing to show: no empty window stands on the screen.
    const bool on = complete_ && visible_ && core_->IsOpen();
    // Nothing changes, and the core is not told, when the window is already in the wanted state.
    if (on == stage_->window_->isVisible())
        return;
    stage_->window_->setVisible(on);
    if (!on)
        stage_->CloseBubble();
    // The core learns of every real show or hide, through Shown.
    core_->ShownChanged();
}

void QuickCharacter::setSource(const QUrl& source)
{
    if (source == source_)
        return;
    source_ = source;
    emit sourceChanged();
    if (complete_)
        open();
}

void QuickCharacter::open()
{
    QPointer<QuickCharacter> alive(this);
    // The names and the size before the change are kept so that their signals are emitted only
    // when they really change.
    const QStringList before = core_->AnimationNames();
    const QSize sizeBefore = core_->FrameSize();
    QUrl url = source_;
    // A relative source is resolved against the QML file's context. Without a context it stays
    // relative and is passed as a plain path.
    if (const QQmlContext* context = qmlContext(this); context && url.isRelative())
        url = context->resolvedUrl(url);
    QString problem;
    // An empty source is not an error: the core closes and errorString is cleared.
    if (source_.isEmpty()) {
        core_->Close();
    } else if (!url.isLocalFile() && !url.isRelative()) {
        core_->Close();
        problem = QStringLiteral("not a local file: %1").arg(url.toString());
    } else {
        const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
        if (!core_->Open(path))
            problem = core_->Problem();
    }
    // Opening or closing may emit core signals whose handlers destroy the character.
    if (!alive)
        return;
    stage_->Resize(core_->FrameSize());
    showWindow();
    setError(problem);
    // A handler of errorStringChanged may destroy the character, as may one of sizeChanged before
    // the last check.
    if (!alive)
        return;
    if (core_->FrameSize() != sizeBefore)
        emit sizeChanged();
    if (alive && core_->AnimationNames() != before)
        emit animationNamesChanged();
}

void QuickCharacter::setError(const QString& error)
{
    if (error == error_)
        return;
    error_ = error;
    emit errorStringChanged();
}

void QuickCharacter::setVisible(bool on)
{
    if (on == visible_)
        return;
    visible_ = on;
    showWindow();
    emit visibleChanged();
}

void QuickCharacter::setFloating(bool on)
{
    if (on == floating_)
        return;
    floating_ = on;
    // Floating true asks the core for the cut-out body only.
    core_->setCutOut(on);
    emit floatingChanged();
}

int QuickCharacter::x() const { return stage_->window_->x(); }
void QuickCharacter::setX(int x) { stage_->window_->setX(x); }
int QuickCharacter::y() const { return stage_->window_->y(); }
void QuickCharacter::setY(int y) { stage_->window_->setY(y); }
// The size comes from the core's frame size, not the window, which is at least 1 by 1 even when no
// file is open.
int QuickCharacter::width() const { return core_->FrameSize().width(); }
int QuickCharacter::height() const { return core_->FrameSize().height(); }

int QuickCharacter::idleSeconds() const { return core_->IdleSeconds(); }
void QuickCharacter::setIdleSeconds(int seconds)
{
    // A negative value counts as 0, which means never idle. Like the setters below, this emits
    // only when the core's value actually changes.
    seconds = std::max(0, seconds);
    if (seconds == core_->IdleSeconds())
        return;
    core_->setIdleSeconds(seconds);
    emit idleSecondsChanged();
}

QStringList QuickCharacter::animationNames() const { return core_->AnimationNames(); }

bool QuickCharacter::speechEnabled() const { return core_->SpeechEnabled(); }
void QuickCharacter::setSpeechEnabled(bool on)
{
    if (on == core_->SpeechEnabled())
        return;
    core_->setSpeechEnabled(on);
    emit speechEnabledChanged();
}

QString QuickCharacter::voice() const { return core_->Voice(); }
void QuickCharacter::setVoice(const QString& voice)
{
    if (voice == core_->Voice())
        return;
    core_->setVoice(voice);
    emit voiceChanged();
}

int QuickCharacter::rate() const { return core_->Rate(); }
void QuickCharacter::setRate(int rate)
{
    // Out-of-range values are clamped, not refused. For example, 600 becomes 450 and -3 becomes 0.
    rate = std::clamp(rate, 0, 450);
    if (rate == core_->Rate())
        return;
    core_->setRate(rate);
    emit rateChanged();
}

int QuickCharacter::pitch() const { return core_->Pitch(); }
void QuickCharacter::setPitch(int pitch)
{
    pitch = std::clamp(pitch, 0, 100);
    if (pitch == core_->Pitch())
        return;
    core_->setPitch(pitch);
    emit pitchChanged();
}

int QuickCharacter::volume() const { return core_->Volume(); }
void QuickCharacter::setVolume(int volume)
{
    volume = std::clamp(volume, 0, 200);
    if (volume == core_->Volume())
        return;
    core_->setVolume(volume);
    emit volumeChanged();
}

// Each request returns the number the core gives it, the same number that requestStarted and
// requestCompleted report.
int QuickCharacter::play(const QString& name) { return core_->Play(name); }
int QuickCharacter::moveTo(int x, int y) { return core_->MoveTo(QPoint(x, y)); }
int QuickCharacter::gestureAt(int x, int y) { return core_->GestureAt(QPoint(x, y)); }
int QuickCharacter::speak(const QString& text) { return core_->Speak(text); }
int QuickCharacter::think(const QString& text) { return core_->Think(text); }
int QuickCharacter::wait(int ms) { return core_->Wait(ms); }
int QuickCharacter::message(const QString& text, const QStringList& buttons, const QString& icon)
{
    return core_->Message(text, buttons, icon);
}
bool QuickCharacter::stop(int number) { return core_->Stop(number); }
void QuickCharacter::stopAll() { core_->StopAll(); }

// Both windows stay owned here; callers must not delete them.
QQuickWindow* QuickCharacter::window() const { return stage_->window_.get(); }
QQuickWindow* QuickCharacter::bubbleWindow() const { return stage_->bubble_.window(); }

} // namespace hbqml
