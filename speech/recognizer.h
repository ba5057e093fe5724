// SPDX-License-Identifier: MIT
#pragma once

// The library's side of the listening helper (hblistend): starting it, the commands'
// phrases, opening and closing its capture device, and what it heard. Its bytes are read
// through the checked decoder of listenwire.h only. Start waits for the helper's answer
// (without running the event loop); what is heard comes later through the event loop.

#include "helperlaunch.h"
#include "listenwire.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include <sys/types.h>

class QSocketNotifier;

namespace speech {

class Recognizer : public QObject {
    Q_OBJECT

public:
    explicit Recognizer(QObject* parent = nullptr);
    ~Recognizer() override;

    // The helper beside the speech helper; empty with the reason when it is not installed.
    static QString Location(QString* problem = nullptr);
    // Languages with an installed model ("en-us").
    static QStringList Languages();

    enum class Failure { None, Unavailable, Model, Device };
    // Opens the capture device and listens with the language's model; starts the helper
    // first when none runs. Failure and the reason when it cannot.
    Failure Start(const QString& language, QString& problem);
    // Closes the device; Ended follows (after the Heard of an utterance it cut).
    void Stop();
    bool Listening() const { return listening_; }
    void SetPhrases(const std::vector<listen::Phrase>& phrases);

    // For tests: the helper's process id, 0 when none runs.
    pid_t HelperPid() const { return child_.Pid() > 0 ? child_.Pid() : 0; }

signals:
    // audioMs: how much audio the device had taken since Start when the helper decided.
    void Heard(bool accepted, int confidence, const QString& words, qint64 audioMs);
    void Ended();
    // The helper crashed, ended or broke the format; the next Start starts another.
    void Lost(const QString& problem);

private:
    bool Spawn(QString& problem);
    bool Send(const std::string& bytes);
    // The next frame within timeoutMs; false when none came (problem says why).
    bool Wait(listen::Message& message, int timeoutMs, QString& problem);
    void Readable();
    void Handle(const listen::Message& m);
    QString Kill();

    LaunchedHelper child_;
    std::unique_ptr<listen::Decoder> decoder_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::vector<listen::Phrase> phrases_;
    bool listening_ = false;
};

} // namespace speech
