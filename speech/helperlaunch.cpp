// SPDX-License-Identifier: MIT
#include "helperlaunch.h"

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

// The helper is spawned with the host's own environment, passed through unchanged.
extern char** environ;

namespace speech {

namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds since t, rounded down; Send and End use it to spend one time budget across
// several waits.
int MsSince(Clock::time_point t)
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// Where this code was loaded from: libhbctl, or a program that links the speech code in.
QString LoadedFrom()
{
    // dladdr on this function's own address names the shared object or program holding this code;
    // a failed lookup or an empty name gives an empty path.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LoadedFrom), &info) == 0 || !info.dli_fname || !*info.dli_fname)
        return {};
    // The canonical path resolves symbolic links, so the build-folder prefix test below compares
    // real paths; it is empty if the file no longer exists.
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath();
}

} // namespace

QString LaunchedHelper::Find(const QString& name, const QString& missing, QString* problem)
{
    const QString object = LoadedFrom();
    if (object.isEmpty()) {
        if (problem)
            *problem = QStringLiteral("The speech helper cannot be found: the library does not know where it was loaded from.");
        return {};
    }
    const QString buildDir = QFileInfo(QStringLiteral(HB_SPEECHD_BUILD_DIR)).canonicalFilePath();
    // The appended '/' keeps a sibling folder whose name merely begins with the build folder's
    // name from counting as inside it.
    const QString folder = !buildDir.isEmpty() && object.startsWith(buildDir + QLatin1Char('/'))
                               ? QFileInfo(QStringLiteral(HB_SPEECHD_BUILD_PATH)).absolutePath()
                               : QDir::cleanPath(QFileInfo(object).absolutePath() + QStringLiteral("/" HB_SPEECHD_FROM_LIBDIR));
    QString path = QDir(folder).filePath(name);
    // The Qt Quick module's plugin lies three folders below the library folder
    // (qt6/qml/VelmoraHintbox).
    const QString fromModule = QDir::cleanPath(QFileInfo(object).absolutePath() + QStringLiteral("/../../../" HB_SPEECHD_FROM_LIBDIR "/") + name);
    // The module location is taken only when the first path is no file and that one is, so a
    // helper beside the library wins.
    if (!QFileInfo(path).isFile() && QFileInfo(fromModule).isFile())
        path = fromModule;
    const QFileInfo file(path);
    // A folder, or a file without execute permission, counts as missing too, and the path looked
    // at goes into the message.
    if (!file.isFile() || !file.isExecutable()) {
        if (problem)
            *problem = QString(missing).arg(path);
        return {};
    }
    return path;
}

bool LaunchedHelper::Start(const QString& path, const QString& what, QString& problem)
{
    End(0);
    int pair[2];
    // SOCK_CLOEXEC keeps both ends out of any program run later; the copy that dup2 makes on
    // descriptor 0 loses that flag, so only that copy survives the helper's exec.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        problem = QStringLiteral("The %1 cannot be started: %2.").arg(what, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The socket becomes its standard input (dup2 leaves the copy open across exec).
    posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
    // The helper's standard output is opened on /dev/null in the child only; its standard error is
    // not touched.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Signals the host blocks or ignores are its own business.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // The child starts with no blocked signals and every signal at its default action, whatever
    // the host set for itself.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const QByteArray program = QFile::encodeName(path);
    char* argv[] = {const_cast<char*>(program.constData()), nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.constData(), &actions, &attributes, argv, environ);
    // Actions, attributes and the child's end are released whether or not the spawn worked;
    // closing the parent's copy of the child's end is what lets the helper's exit show up as end
    // of file.
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pair[1]);
    if (spawned != 0) {
        ::close(pair[0]);
        // posix_spawn returns the error number instead of setting errno, hence strerror(spawned).
        problem = QStringLiteral("The %1 %2 cannot be started: %3.").arg(what, path, QString::fromLocal8Bit(std::strerror(spawned)));
        return false;
    }
    pid_ = pid;
    fd_ = pair[0];
    // Never blocks the host's thread: waits are polls with a time limit.
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    return true;
}

bool LaunchedHelper::Send(const std::string& bytes, int timeoutMs)
{
    if (fd_ < 0)
        return false;
    const Clock::time_point begun = Clock::now();
    std::size_t at = 0;
    while (at < bytes.size()) {
        // MSG_NOSIGNAL turns a vanished helper into an error return rather than SIGPIPE in the
        // host.
        const ssize_t n = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            at += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The wait left comes from one budget for the whole message: with 1000 ms and 300
            // already spent on earlier pieces, poll waits at most 700 ms.
            const int left = timeoutMs - MsSince(begun);
            pollfd p{fd_, POLLOUT, 0};
            if (left > 0 && ::poll(&p, 1, left) >= 0)
                continue;
        }
        // A zero-byte send, an exhausted budget or any other error all report failure.
        return false;
    }
    return true;
}

LaunchedHelper::Io LaunchedHelper::ReadNow(void* into, std::size_t room, std::size_t& got)
{
    got = 0;
    if (fd_ < 0)
        return Io::Gone;
    // recv returning 0 means the helper closed its end, so that falls through to Gone.
    const ssize_t n = ::recv(fd_, into, room, MSG_DONTWAIT);
    if (n > 0) {
        got = static_cast<std::size_t>(n);
        return Io::Data;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
        return Io::Again;
    return Io::Gone;
}

LaunchedHelper::Io LaunchedHelper::Read(void* into, std::size_t room, std::size_t& got, int timeoutMs)
{
    got = 0;
    if (fd_ < 0)
        return Io::Gone;
    pollfd p{fd_, POLLIN, 0};
    // A limit of 0 or less polls nothing and reports Timeout without reading.
    const int ready = timeoutMs > 0 ? ::poll(&p, 1, timeoutMs) : 0;
    if (ready < 0)
        return errno == EINTR ? Io::Again : Io::Gone;
    if (ready == 0)
        return Io::Timeout;
    return ReadNow(into, room, got);
}

QString LaunchedHelper::End(int graceMs)
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (pid_ <= 0)
        return {};
    // pid_ is cleared before the wait, so the child is collected at most once.
    const pid_t pid = std::exchange(pid_, -1);
    // Closing its socket ends a healthy helper, and one that crashed is usually collected at
    // once: the grace tells their own end from ours.
    int status = 0;
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    const Clock::time_point begun = Clock::now();
    // A grace of 0 skips this loop; otherwise the child is checked every millisecond.
    while (done == 0 && MsSince(begun) < graceMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        done = ::waitpid(pid, &status, WNOHANG);
    }
    // Still running after the grace: it is killed and waited for, retrying the wait when a signal
    // interrupts it.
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
    // Otherwise the collected status names the signal that ended it or its exit code.
    if (WIFSIGNALED(status))
        return QStringLiteral("signal %1").arg(WTERMSIG(status));
    return QStringLiteral("status %1").arg(WEXITSTATUS(status));
}

} // namespace speech
