// SPDX-License-Identifier: MIT
#include "recognizer.h"

#include "helperprocess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace speech {

namespace {

// Loading a model takes about a second; a helper silent for much longer has hung.
constexpr int kGreetingMs = 5000;
constexpr int kStartMs = 15000;
constexpr int kSendMs = 2000;

using Clock = std::chrono::steady_clock;

int MsSince(Clock::time_point t)
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

} // namespace

Recognizer::Recognizer(QObject* parent) : QObject(parent) {}

Recognizer::~Recognizer() { Kill(); }

QString Recognizer::Location(QString* problem)
{
    const QString speechd = HelperProcess::Location(problem);
    if (speechd.isEmpty())
        return {};
    const QString path = QFileInfo(speechd).absoluteDir().filePath(QStringLiteral("hblistend"));
    const QFileInfo file(path);
    if (!file.isFile() || !file.isExecutable()) {
        if (problem)
            *problem = QStringLiteral("Listening is not installed: %1 is missing.").arg(path);
        return {};
    }
    return path;
}

QStringList Recognizer::Languages()
{
    QStringList list;
#ifdef HB_LISTEN_MODEL_DIR
    for (const std::string& l : listen::Languages(HB_LISTEN_MODEL_DIR))
        list << QString::fromStdString(l);
#endif
    return list;
}

bool Recognizer::Spawn(QString& problem)
{
    Kill();
    const QString path = Location(&problem);
    if (path.isEmpty())
        return false;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        problem = QStringLiteral("The listening helper cannot be started: %1.").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const QByteArray program = QFile::encodeName(path);
    char* argv[] = {const_cast<char*>(program.constData()), nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.constData(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pair[1]);
    if (spawned != 0) {
        ::close(pair[0]);
        problem = QStringLiteral("The listening helper %1 cannot be started: %2.")
                      .arg(path, QString::fromLocal8Bit(std::strerror(spawned)));
        return false;
    }
    pid_ = pid;
    fd_ = pair[0];
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    decoder_ = std::make_unique<listen::Decoder>(listen::Side::Host);
    listen::Message m;
    if (!Wait(m, kGreetingMs, problem) || m.type != listen::Type::Ready) {
        if (problem.isEmpty())
            problem = QStringLiteral("The listening helper did not greet.");
        Kill();
        return false;
    }
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &Recognizer::Readable);
    if (!phrases_.empty()) {
        std::string out;
        listen::AppendCommands(out, phrases_);
        Send(out);
    }
    return true;
}

bool Recognizer::Send(const std::string& bytes)
{
    if (fd_ < 0)
        return false;
    const Clock::time_point begun = Clock::now();
    std::size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n > 0) {
            at += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const int left = kSendMs - MsSince(begun);
            pollfd p{fd_, POLLOUT, 0};
            if (left > 0 && ::poll(&p, 1, left) >= 0)
                continue;
        }
        return false;
    }
    return true;
}

bool Recognizer::Wait(listen::Message& message, int timeoutMs, QString& problem)
{
    const Clock::time_point begun = Clock::now();
    for (;;) {
        if (fd_ < 0 || !decoder_) {
            problem = QStringLiteral("The listening helper is not running.");
            return false;
        }
        const listen::Decoder::Result r = decoder_->Next(message);
        if (r == listen::Decoder::Result::Frame)
            return true;
        if (r == listen::Decoder::Result::Invalid) {
            problem = QStringLiteral("The listening helper sent bytes the library does not take: %1")
                          .arg(QString::fromStdString(decoder_->Problem()));
            return false;
        }
        const int left = timeoutMs - MsSince(begun);
        pollfd p{fd_, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, left) == 0) {
            problem = QStringLiteral("The listening helper did not answer within %1 ms.").arg(timeoutMs);
            return false;
        }
        const ssize_t n = ::read(fd_, decoder_->Space(), decoder_->SpaceBytes());
        if (n > 0)
            decoder_->Commit(static_cast<std::size_t>(n));
        else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            problem = QStringLiteral("The listening helper ended (%1).").arg(Kill());
            return false;
        }
    }
}

Recognizer::Failure Recognizer::Start(const QString& language, QString& problem)
{
    const std::string name = language.toStdString();
    if (!listen::IsLanguageName(name) || !Languages().contains(language)) {
        problem = QStringLiteral("No speech model is installed for the language \"%1\".").arg(language);
        return Failure::Model;
    }
    if (fd_ < 0 && !Spawn(problem))
        return Failure::Unavailable;
    std::string out;
    listen::AppendStart(out, name);
    if (!Send(out)) {
        problem = QStringLiteral("The listening helper takes nothing (%1).").arg(Kill());
        return Failure::Unavailable;
    }
    for (;;) {
        listen::Message m;
        if (!Wait(m, kStartMs, problem)) {
            Kill();
            return Failure::Unavailable;
        }
        // Heard and Ended of an earlier session are over.
        if (m.type == listen::Type::Began) {
            listening_ = true;
            return Failure::None;
        }
        if (m.type == listen::Type::Failure) {
            problem = QString::fromUtf8(m.text);
            return m.fault == listen::Fault::Model ? Failure::Model
                   : m.fault == listen::Fault::Device ? Failure::Device
                                                      : Failure::Unavailable;
        }
    }
}

void Recognizer::Stop()
{
    if (!listening_)
        return;
    listening_ = false;
    std::string out;
    listen::AppendStop(out);
    Send(out);
}

void Recognizer::SetPhrases(const std::vector<listen::Phrase>& phrases)
{
    phrases_ = phrases;
    if (fd_ < 0)
        return;
    std::string out;
    listen::AppendCommands(out, phrases_);
    Send(out);
}

void Recognizer::Readable()
{
    if (fd_ < 0)
        return;
    const ssize_t n = ::read(fd_, decoder_->Space(), decoder_->SpaceBytes());
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    QString problem;
    if (n <= 0) {
        problem = QStringLiteral("The listening helper ended (%1).").arg(Kill());
    } else {
        decoder_->Commit(static_cast<std::size_t>(n));
        // Each signal may be the host's last word to us: it may delete this object.
        QPointer<Recognizer> alive(this);
        for (;;) {
            listen::Message m;
            const listen::Decoder::Result r = decoder_->Next(m);
            if (r == listen::Decoder::Result::NeedMore)
                return;
            if (r == listen::Decoder::Result::Invalid) {
                problem = QStringLiteral("The listening helper sent bytes the library does not take: %1")
                              .arg(QString::fromStdString(decoder_->Problem()));
                Kill();
                break;
            }
            Handle(m);
            if (!alive || fd_ < 0)
                return;
        }
    }
    listening_ = false;
    emit Lost(problem);
}

void Recognizer::Handle(const listen::Message& m)
{
    if (m.type == listen::Type::Heard)
        emit Heard(m.accepted, m.confidence, QString::fromUtf8(m.text), static_cast<qint64>(m.audioMs));
    else if (m.type == listen::Type::Ended)
        emit Ended();
}

QString Recognizer::Kill()
{
    // Often called from the notifier's own signal: it goes once that has returned.
    if (notifier_) {
        notifier_->setEnabled(false);
        notifier_.release()->deleteLater();
    }
    decoder_.reset();
    listening_ = false;
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (pid_ <= 0)
        return {};
    const pid_t pid = pid_;
    pid_ = -1;
    int status = 0;
    // Closing its socket ends a healthy helper; one that does not end soon is killed.
    for (int i = 0; i < 50; ++i) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFSIGNALED(status) ? QStringLiteral("signal %1").arg(WTERMSIG(status))
                                       : QStringLiteral("status %1").arg(WEXITSTATUS(status));
        if (r < 0)
            return QStringLiteral("gone");
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return QStringLiteral("killed");
}

} // namespace speech
