// SPDX-License-Identifier: MIT
#include "helperprocess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>
#include <utility>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace speech {

namespace {

using Clock = std::chrono::steady_clock;

int MsSince(Clock::time_point t)
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// Where this code was loaded from: libhbctl, or a program that links the speech code in.
QString LoadedFrom()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LoadedFrom), &info) == 0 || !info.dli_fname || !*info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath();
}

} // namespace

QString HelperProcess::Location(QString* problem)
{
    const QString object = LoadedFrom();
    QString path;
    const QString buildDir = QFileInfo(QStringLiteral(HB_SPEECHD_BUILD_DIR)).canonicalFilePath();
    if (object.isEmpty()) {
        if (problem)
            *problem = QStringLiteral("The speech helper cannot be found: the library does not know where it was loaded from.");
        return {};
    }
    if (!buildDir.isEmpty() && object.startsWith(buildDir + QLatin1Char('/')))
        path = QStringLiteral(HB_SPEECHD_BUILD_PATH);
    else {
        const QString dir = QFileInfo(object).absolutePath();
        path = QDir::cleanPath(dir + QStringLiteral("/" HB_SPEECHD_FROM_LIBDIR "/hbspeechd"));
        // The Qt Quick module's plugin lies three folders below the library folder
        // (qt6/qml/VelmoraHintbox).
        const QString fromModule = QDir::cleanPath(dir + QStringLiteral("/../../../" HB_SPEECHD_FROM_LIBDIR "/hbspeechd"));
        if (!QFileInfo(path).isFile() && QFileInfo(fromModule).isFile())
            path = fromModule;
    }
    const QFileInfo file(path);
    if (!file.isFile() || !file.isExecutable()) {
        if (problem)
            *problem = QStringLiteral("The speech helper is not installed: %1 is missing.").arg(path);
        return {};
    }
    return path;
}

bool HelperProcess::Start(Greeting& greeting, QString& problem, int timeoutMs)
{
    Kill();
    const QString path = Location(&problem);
    if (path.isEmpty())
        return false;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        problem = QStringLiteral("The speech helper cannot be started: %1.").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The socket becomes its standard input (dup2 leaves the copy open across exec); its
    // standard output goes nowhere, its errors go where the host's go.
    posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Signals the host blocks or ignores are its own business.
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
        problem = QStringLiteral("The speech helper %1 cannot be started: %2.")
                      .arg(path, QString::fromLocal8Bit(std::strerror(spawned)));
        return false;
    }
    pid_ = pid;
    fd_ = pair[0];
    decoder_ = std::make_unique<wire::Decoder>(wire::Side::Host);

    greeting = Greeting();
    const Clock::time_point begun = Clock::now();
    for (;;) {
        wire::Message m;
        const int left = timeoutMs - MsSince(begun);
        const Read r = left > 0 ? Next(m, left) : Read::Timeout;
        if (r == Read::Frame && m.type == wire::Type::Ready) {
            greeting.sampleRate = static_cast<int>(m.sampleRate);
            return true;
        }
        if (r == Read::Frame && (m.type == wire::Type::Voice || m.type == wire::Type::Key) &&
            static_cast<std::size_t>(greeting.voices.size() + greeting.keys.size()) < wire::kMaxGreetingEntries) {
            (m.type == wire::Type::Voice ? greeting.voices : greeting.keys) << QString::fromUtf8(m.text);
            continue;
        }
        if (r == Read::Frame && m.type == wire::Type::Failure)
            problem = QString::fromUtf8(m.text);
        else if (r == Read::Timeout)
            problem = QStringLiteral("The speech helper did not answer within %1 ms.").arg(timeoutMs);
        else if (r == Read::Gone)
            problem = QStringLiteral("The speech helper ended while starting (%1).").arg(Kill());
        else
            problem = QStringLiteral("The speech helper sent a greeting the library does not take: %1")
                          .arg(r == Read::Invalid ? Problem() : QStringLiteral("unexpected frame"));
        Kill();
        return false;
    }
}

bool HelperProcess::Send(const std::string& bytes, int timeoutMs)
{
    if (fd_ < 0)
        return false;
    const Clock::time_point begun = Clock::now();
    std::size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            at += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const int left = timeoutMs - MsSince(begun);
            pollfd p{fd_, POLLOUT, 0};
            if (left > 0 && ::poll(&p, 1, left) >= 0)
                continue;
        }
        return false;
    }
    return true;
}

HelperProcess::Read HelperProcess::Next(wire::Message& message, int timeoutMs)
{
    if (fd_ < 0 || !decoder_)
        return Read::Gone;
    const Clock::time_point begun = Clock::now();
    for (;;) {
        switch (decoder_->Next(message)) {
        case wire::Decoder::Result::Frame:
            return Read::Frame;
        case wire::Decoder::Result::Invalid:
            return Read::Invalid;
        case wire::Decoder::Result::NeedMore:
            break;
        }
        const int left = timeoutMs - MsSince(begun);
        pollfd p{fd_, POLLIN, 0};
        const int ready = left > 0 ? ::poll(&p, 1, left) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            return Read::Timeout;
        if (ready < 0)
            return Read::Gone;
        std::uint8_t* at = decoder_->Space();
        const ssize_t n = ::recv(fd_, at, decoder_->SpaceBytes(), MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (n <= 0)
            return Read::Gone;
        decoder_->Commit(static_cast<std::size_t>(n));
    }
}

QString HelperProcess::Problem() const { return decoder_ ? QString::fromStdString(decoder_->Problem()) : QString(); }

QString HelperProcess::Kill()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    decoder_.reset();
    if (pid_ <= 0)
        return {};
    const pid_t pid = std::exchange(pid_, -1);
    // One that crashed is usually collected at once; a short grace tells its own end from ours.
    int status = 0;
    pid_t done = 0;
    for (int i = 0; i < 20 && done == 0; ++i) {
        done = ::waitpid(pid, &status, WNOHANG);
        if (done == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (done == 0) {
        ::kill(pid, SIGKILL);
        while ((done = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        if (done == pid)
            return QStringLiteral("stopped by the library");
    }
    // A host that collects every child itself (or ignores SIGCHLD) leaves nothing to read.
    if (done != pid)
        return QStringLiteral("ended");
    if (WIFSIGNALED(status))
        return QStringLiteral("signal %1").arg(WTERMSIG(status));
    return QStringLiteral("status %1").arg(WEXITSTATUS(status));
}

} // namespace speech
