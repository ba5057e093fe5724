// SPDX-License-Identifier: MIT
#include "listening.h"

#include "helpassistent_p.h"
#include "requests.h"

#include "controls/window/frmassi.h"
#include "platform/error.h"
#include "speech/recognizer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

namespace hbctl {

namespace {

// Phrases are split and matched as UTF-8 std::string, the form that SplitPhrases and the
// recognizer's phrase list take.
std::string Utf8(const QString& s) { return s.toUtf8().toStdString(); }

} // namespace

AssistantListening::AssistantListening(HelpAssistent* owner) : q(owner)
{
    // With a single-shot 150 ms timer, a key release only counts once 150 ms pass with no new
    // press; eventFilter stops the timer when a press comes sooner.
    release_.setSingleShot(true);
    release_.setInterval(150);
    connect(&release_, &QTimer::timeout, this, [this] {
        held_ = false;
        // The key is now taken as let go, and listening stops only if the Listen property isn't
        // keeping it on.
        if (!listen)
            End();
    });
}

AssistantListening::~AssistantListening()
{
    // SetKey installs this object as an application-wide filter, so it must come off before the
    // object dies; qApp can already be null at shutdown.
    if (qApp)
        qApp->removeEventFilter(this);
    // The tip is a parentless top-level label that nothing else deletes; data() is null if it is
    // already gone, and deleting null does nothing.
    delete tip_.data();
}

void AssistantListening::Add(const QString& name, const QString& caption, const QString& phrases)
{
    if (name.trimmed().isEmpty())
        throw platform::Error(kErrorListenCommand, QStringLiteral("Invalid command: the name is empty"));
    std::string problem;
    // An empty result means the string held no usable phrase, and problem says why.
    std::vector<std::string> list = speech::listen::SplitPhrases(Utf8(phrases), &problem);
    if (list.empty())
        throw platform::Error(kErrorListenCommand, QStringLiteral("Invalid command \"%1\": %2")
                                                       .arg(name, QString::fromStdString(problem)));
    Entry entry{name, caption, std::move(list)};
    // A command with the same name (compared case-sensitively) is replaced in place and keeps its
    // position in the list; a new name is appended.
    auto it = std::find_if(commands_.begin(), commands_.end(), [&](const Entry& e) { return e.name == name; });
    if (it != commands_.end())
        *it = std::move(entry);
    else
        commands_.push_back(std::move(entry));
    // The recognizer's phrase list and the tip are rebuilt from scratch after every change.
    SendPhrases();
}

bool AssistantListening::Remove(const QString& name)
{
    auto it = std::find_if(commands_.begin(), commands_.end(), [&](const Entry& e) { return e.name == name; });
    // An unknown name returns false and leaves the recognizer untouched.
    if (it == commands_.end())
        return false;
    commands_.erase(it);
    SendPhrases();
    return true;
}

QStringList AssistantListening::Names() const
{
    QStringList names;
    for (const Entry& e : commands_)
        names << e.name;
    return names;
}

void AssistantListening::SendPhrases()
{
    // The tip's command list is refreshed only while listening; otherwise it stays hidden.
    if (Active())
        ShowTip();
    // Before the first Begin there is no recognizer; Begin calls this once it creates one, so
    // commands added earlier still reach it.
    if (!recognizer_)
        return;
    std::vector<speech::listen::Phrase> phrases;
    // Each phrase is tagged with its command's index: {A: "yes", "ok"; B: "no"} gives (0,"yes"),
    // (0,"ok"), (1,"no"). Remove shifts later indices, so the whole list is always resent.
    for (std::size_t i = 0; i < commands_.size(); ++i)
        for (const std::string& p : commands_[i].phrases)
            phrases.push_back({static_cast<std::uint32_t>(i), p});
    recognizer_->SetPhrases(phrases);
}

bool AssistantListening::Active() const { return recognizer_ && recognizer_->Listening(); }

long AssistantListening::HelperPid() const { return recognizer_ ? recognizer_->HelperPid() : 0; }

QWidget* AssistantListening::Tip() const { return tip_; }

void AssistantListening::Begin()
{
    if (Active())
        return;
    // The recognizer is created on the first Begin and kept after End; its signals are connected
    // only here, once.
    if (!recognizer_) {
        recognizer_ = std::make_unique<speech::Recognizer>();
        connect(recognizer_.get(), &speech::Recognizer::Heard, this, &AssistantListening::OnHeard);
        connect(recognizer_.get(), &speech::Recognizer::Ended, this, &AssistantListening::OnEnded);
        connect(recognizer_.get(), &speech::Recognizer::Lost, this, &AssistantListening::OnLost);
        SendPhrases();
    }
    QString problem;
    // On a throw, turnOpen_, the tip and ListenBegin are left untouched, and the kept recognizer
    // lets a later Begin try again.
    switch (recognizer_->Start(language, problem)) {
    case speech::Recognizer::Failure::None:
        break;
    case speech::Recognizer::Failure::Model:
        throw platform::Error(kErrorListenModel, problem);
    case speech::Recognizer::Failure::Device:
        throw platform::Error(kErrorListenDevice, problem);
    case speech::Recognizer::Failure::Unavailable:
        throw platform::Error(kErrorListenUnavailable, QStringLiteral("Listening unavailable: ") + problem);
    }
    // Marks ListenBegin as raised so OnHeard, OnEnded or OnLost raise exactly one matching
    // ListenEnd.
    turnOpen_ = true;
    ShowTip();
    // The host may delete the control from here on.
    emit q->ListenBegin();
}

void AssistantListening::End()
{
    if (!Active())
        return;
    // No ListenEnd is raised here; it comes from OnEnded when the recognizer reports Ended.
    recognizer_->Stop();
    HideTip();
}

void AssistantListening::SetListen(bool value)
{
    // Turning Listen off while the push-to-talk key is down leaves the device open; the key's
    // release then ends it, since listen is false.
    listen = value;
    if (value)
        Begin();
    else if (!held_)
        End();
}

void AssistantListening::SetKey(const QKeySequence& value)
{
    key = value;
    if (qApp) {
        // Removing first keeps the filter from being installed twice; an empty sequence leaves
        // none, which turns push-to-talk off.
        qApp->removeEventFilter(this);
        if (!key.isEmpty())
            qApp->installEventFilter(this);
    }
}

void AssistantListening::SetLanguage(const QString& value)
{
    // " EN-US " becomes "en-us" before it is compared and checked against the installed models.
    const QString name = value.trimmed().toLower();
    if (name == language)
        return;
    if (!speech::Recognizer::Languages().contains(name))
        throw platform::Error(kErrorListenModel,
                              QStringLiteral("No speech model is installed for the language \"%1\".").arg(value));
    // The language is stored before the restart so that Begin opens the new model.
    language = name;
    // Listening goes on with the new model.
    if (Active()) {
        // End and Begin raise host events whose handlers may delete this object; an error thrown
        // by Begin reaches the caller.
        QPointer<AssistantListening> alive(this);
        End();
        if (alive)
            Begin();
    }
}

bool AssistantListening::KeyMatches(const QKeyEvent* event) const
{
    if (key.isEmpty())
        return false;
    // Only the first combination of the sequence counts, and only its key code here; modifiers are
    // checked on press alone, so a release ends listening whatever modifiers are still down.
    const QKeyCombination combination = key[0];
    return event->key() == combination.key();
}

bool AssistantListening::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Events other than key events, and key events sent to non-widget objects, pass through
    // untouched.
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    if (keyEvent->isAutoRepeat() || !KeyMatches(keyEvent))
        return QObject::eventFilter(watched, event);
    if (type == QEvent::KeyPress) {
        const QKeyCombination combination = key[0];
        // A press while the release timer runs is half of a repeat pair: the pending release is
        // cancelled and the press swallowed.
        if (held_ && release_.isActive()) {
            release_.stop();
            return true;
        }
        // The keypad flag is ignored, so a keypad key matches, but modifiers must match exactly:
        // Ctrl+F8 doesn't fire on Shift+Ctrl+F8. A second press while held_ passes on.
        if ((keyEvent->modifiers() & ~Qt::KeypadModifier) != combination.keyboardModifiers() || held_)
            return QObject::eventFilter(watched, event);
        held_ = true;
        // If Listen already has the device open, the press only sets held_.
        if (!Active()) {
            QPointer<AssistantListening> alive(this);
            QPointer<HelpAssistent> owner(q);
            // An exception can't leave an event filter into Qt's event loop, so a failure becomes
            // ListenError, and held_ is cleared so the release passes on.
            try {
                Begin();
            } catch (const platform::Error& e) {
                if (alive) {
                    held_ = false;
                    emit owner->ListenError(e.number(), e.text());
                }
            }
        }
        return true;
    }
    // Released: listening ends unless the host keeps it on.
    if (!held_)
        return QObject::eventFilter(watched, event);
    // The release doesn't end listening at once; the timer's timeout does, unless a press cancels
    // it.
    release_.start();
    return true;
}

void AssistantListening::OnHeard(bool accepted, int confidence, const QString& words)
{
    HideTip();
    // A rejected utterance is reported with empty text and never runs a command.
    const QString heard = accepted ? words : QString();
    QString command;
    if (accepted) {
        const std::string said = Utf8(words);
        // Words must equal a phrase exactly; when two commands share a phrase, the earlier command
        // wins.
        for (const Entry& e : commands_)
            if (std::find(e.phrases.begin(), e.phrases.end(), said) != e.phrases.end()) {
                command = e.name;
                break;
            }
    }
    QPointer<AssistantListening> alive(this);
    // Cleared before ListenEnd so that an Ended report from a handler stopping listening raises no
    // second ListenEnd.
    turnOpen_ = false;
    emit q->ListenEnd(heard);
    if (alive && !command.isEmpty())
        emit q->Command(command, heard, confidence);
    // The device stays open: the next utterance is a new turn.
    if (alive && Active()) {
        turnOpen_ = true;
        ShowTip();
        emit q->ListenBegin();
    }
}

void AssistantListening::OnEnded()
{
    HideTip();
    // Ended raises ListenEnd only for an open turn and only if listening hasn't started again
    // meanwhile.
    if (!turnOpen_ || Active())
        return;
    turnOpen_ = false;
    emit q->ListenEnd(QString());
}

void AssistantListening::OnLost(const QString& problem)
{
    HideTip();
    // A lost recognizer resets all listening state: Listen off, the key taken as released, and any
    // pending release cancelled.
    listen = false;
    held_ = false;
    release_.stop();
    // Reads and clears in one step, so ListenEnd follows ListenError only when a turn was open.
    const bool open = std::exchange(turnOpen_, false);
    QPointer<AssistantListening> alive(this);
    emit q->ListenError(kErrorListenFailed, QStringLiteral("Listening failed: ") + problem);
    if (alive && open)
        emit q->ListenEnd(QString());
}

void AssistantListening::ShowTip()
{
    if (!tip_) {
        tip_ = new QLabel;
        // Tool-tip flags and WA_ShowWithoutActivating keep keyboard focus in the host while the
        // tip shows.
        tip_->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        tip_->setAttribute(Qt::WA_ShowWithoutActivating);
        tip_->setObjectName(QStringLiteral("ListenTip"));
        tip_->setMargin(6);
        tip_->setStyleSheet(QStringLiteral("QLabel { background: #ffffe1; color: black; border: 1px solid #767676; }"));
    }
    QStringList lines{QStringLiteral("Listening…")};
    for (const Entry& e : commands_)
        lines << QStringLiteral("• ") + (e.caption.isEmpty() ? e.name : e.caption);
    tip_->setText(lines.join(QLatin1Char('\n')));
    tip_->adjustSize();
    // Above the character when it shows, else in the screen's top right corner.
    QPoint at;
    const frmAssi* window = LoadedWindow(EngineOf(q));
    if (window && window->isVisible()) {
        const QRect frame = window->frameGeometry();
        at = QPoint(frame.left(), frame.top() - tip_->height() - 4);
        // If the tip would run off the top, it goes 4 px below the frame instead: frame top 20 and
        // tip height 60 give 20−60−4 = −44, so it moves down.
        if (at.y() < 0)
            at.setY(frame.bottom() + 4);
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // 16 px in from the available area's top-right corner; with no primary screen, the tip
        // stays at (0,0).
        at = QPoint(area.right() - tip_->width() - 16, area.top() + 16);
    }
    tip_->move(at);
    tip_->show();
}

void AssistantListening::HideTip()
{
    if (tip_)
        tip_->hide();
}

} // namespace hbctl

// ---- the control's listening members -----------------------------------------------------------

void HelpAssistent::AddCommand(const QString& Name, const QString& Caption, const QString& Phrases)
{
    d->listening->Add(Name, Caption, Phrases);
    // Reached only when Add didn't throw.
    d->changes.Check(QStringLiteral("Commands"));
}

bool HelpAssistent::RemoveCommand(const QString& Name)
{
    const bool removed = d->listening->Remove(Name);
    // Checked whether or not a command was removed.
    d->changes.Check(QStringLiteral("Commands"));
    return removed;
}
QStringList HelpAssistent::Commands() const { return d->listening->Names(); }

bool HelpAssistent::Listen() const { return d->listening->Active(); }
void HelpAssistent::setListen(bool value)
{
    // Listening may begin or fail here, and a handler of its events may delete the control.
    const QPointer<HelpAssistent> alive(this);
    d->listening->SetListen(value);
    // Nothing more is touched if a handler deleted the control.
    if (alive)
        d->changes.Check(QStringLiteral("Listen"));
}

QKeySequence HelpAssistent::ListenKey() const { return d->listening->key; }
void HelpAssistent::setListenKey(const QKeySequence& value)
{
    // Listening may begin or fail here, and a handler of its events may delete the control.
    const QPointer<HelpAssistent> alive(this);
    d->listening->SetKey(value);
    if (alive)
        d->changes.Check(QStringLiteral("ListenKey"));
}

QString HelpAssistent::ListenLanguage() const { return d->listening->language; }
void HelpAssistent::setListenLanguage(const QString& value)
{
    // Listening may begin or fail here, and a handler of its events may delete the control.
    const QPointer<HelpAssistent> alive(this);
    // An unknown language throws before the check, leaving ListenLanguage unchanged.
    d->listening->SetLanguage(value);
    if (alive)
        d->changes.Check(QStringLiteral("ListenLanguage"));
}

// The same list SetLanguage validates against.
QStringList HelpAssistent::ListenLanguages() const { return speech::Recognizer::Languages(); }
