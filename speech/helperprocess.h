// SPDX-License-Identifier: MIT
#pragma once

// The speech helper (hbspeechd) seen from the library: where it lies, starting it with a
// socket for its standard input, frames to it and from it with time limits, ending it.
// Its bytes are read through the wire format's checked decoder only.

#include "helperlaunch.h"
#include "protocol.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string>

#include <sys/types.h>

namespace speech {

class HelperProcess {
public:
    HelperProcess() = default;
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;
    ~HelperProcess() { Kill(); }

    // The helper beside the library that holds this code: in the build tree where it was
    // built, else under the installed prefix (libexec/hbctl). Never from the environment,
    // which a host's user may set. Empty, with the reason in `problem`, when it is missing.
    static QString Location(QString* problem = nullptr);

    struct Greeting {
        int sampleRate = 0;
        QStringList voices; // display names
        QStringList keys;   // lower-case names the voice selection takes; variants as "+name"
    };
    // Starts the helper and reads its greeting; false with the reason when it cannot start,
    // eSpeak NG cannot start in it, or it does not greet within timeoutMs.
    bool Start(Greeting& greeting, QString& problem, int timeoutMs);
    bool Running() const { return child_.Pid() > 0; }
    pid_t Pid() const { return child_.Pid(); }

    // False when the helper has gone or takes nothing for timeoutMs.
    bool Send(const std::string& bytes, int timeoutMs);

    enum class Read { Frame, Timeout, Gone, Invalid };
    // The next frame, waiting at most timeoutMs for bytes. Gone: the helper closed its end
    // (it crashed or ended); Invalid: its bytes broke the format (Problem() says how).
    Read Next(wire::Message& message, int timeoutMs);
    QString Problem() const;

    // Ends the helper at once and collects it; returns how it ended ("signal 6", "status 1",
    // "killed"). Nothing when none runs.
    QString Kill();

private:
    LaunchedHelper child_;
    std::unique_ptr<wire::Decoder> decoder_;
};

} // namespace speech
