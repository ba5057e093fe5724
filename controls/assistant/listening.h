// SPDX-License-Identifier: MIT
#pragma once

// The assistant's voice commands: the commands it offers, listening on and off (the Listen
// property and the push-to-talk key), the tip that shows while it listens, and the events
// for what the listening helper heard. Nothing runs until the host listens.

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <vector>

class HelpAssistent;
class QKeyEvent;
class QLabel;

namespace speech {
class Recognizer;
}

namespace hbctl {

// Error numbers of the listening members (documented in helpassistent.h).
inline constexpr int kErrorListenModel = 2101;
inline constexpr int kErrorListenDevice = 2102;
inline constexpr int kErrorListenUnavailable = 2103;
inline constexpr int kErrorListenFailed = 2104;
inline constexpr int kErrorListenCommand = 2105;

class AssistantListening : public QObject {
    Q_OBJECT

public:
    explicit AssistantListening(HelpAssistent* owner);
    ~AssistantListening() override;

    void Add(const QString& name, const QString& caption, const QString& phrases);
    bool Remove(const QString& name);
    QStringList Names() const;

    bool listen = false;   // the Listen property
    QKeySequence key;      // push-to-talk
    QString language = QStringLiteral("en-us");
    void SetListen(bool value);
    void SetKey(const QKeySequence& value);
    void SetLanguage(const QString& value);

    // Whether the device is open (Listen or the key held).
    bool Active() const;
    // For tests: the helper's process id, 0 when none runs.
    long HelperPid() const;
    // The tip that shows while listening; null when none shows.
    QWidget* Tip() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QString name, caption;
        std::vector<std::string> phrases; // normalised
    };
    // Opens the device unless it is open; throws platform::Error on failure.
    void Begin();
    void End();
    void SendPhrases();
    void OnHeard(bool accepted, int confidence, const QString& words);
    void OnEnded();
    void OnLost(const QString& problem);
    void ShowTip();
    void HideTip();
    bool KeyMatches(const QKeyEvent* event) const;

    HelpAssistent* q;
    std::vector<Entry> commands_;
    std::unique_ptr<speech::Recognizer> recognizer_;
    bool held_ = false;     // the push-to-talk key is down
    bool turnOpen_ = false; // ListenBegin raised, its ListenEnd not yet
    QPointer<QLabel> tip_;
    // A release followed at once by a press is the key repeating (X sends those pairs, and
    // they pile up while a model loads), not the user letting go.
    QTimer release_;
};

} // namespace hbctl
