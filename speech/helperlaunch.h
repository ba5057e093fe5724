// SPDX-License-Identifier: MIT
#pragma once

// Our helper programs (speech, listening) from the library's side: where they lie, starting
// one with a socket for its standard input, bytes to it and from it with time limits, and
// ending it. What the bytes mean is the caller's business, read through its own decoder.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/types.h>

namespace speech {

class LaunchedHelper {
public:
    LaunchedHelper() = default;
    LaunchedHelper(const LaunchedHelper&) = delete;
    LaunchedHelper& operator=(const LaunchedHelper&) = delete;
    ~LaunchedHelper() { End(0); }

    // The helper program `name` beside the library that holds this code: in the build tree
    // where it was built, else under the installed prefix (libexec/hbctl). Never from the
    // environment, which a host's user may set. Empty when it is missing, with `missing`
    // (its %1 the path looked at) in `problem`.
    static QString Find(const QString& name, const QString& missing, QString* problem);

    // Starts the program with one end of a socket as its standard input; its standard output
    // goes nowhere, its errors go where the host's go. `what` names it in the problem
    // ("the speech helper"). Ends one that runs first.
    bool Start(const QString& path, const QString& what, QString& problem);
    bool Running() const { return fd_ >= 0; }
    pid_t Pid() const { return pid_; }
    int Socket() const { return fd_; }

    // False when the helper has gone or takes nothing for timeoutMs.
    bool Send(const std::string& bytes, int timeoutMs);

    enum class Io { Data, Again, Timeout, Gone };
    // Bytes into a wire decoder's free space, committed to it: Data when some came; Again
    // when a signal or a spurious wake-up came first; Gone when the helper closed its end.
    template <class Decoder>
    Io ReceiveNow(Decoder& decoder)
    {
        // Space() first: it makes the room that SpaceBytes() counts.
        std::uint8_t* at = decoder.Space();
        std::size_t got = 0;
        const Io io = ReadNow(at, decoder.SpaceBytes(), got);
        decoder.Commit(got);
        return io;
    }
    // The same after waiting at most timeoutMs (Timeout when nothing came; none wait at 0).
    template <class Decoder>
    Io Receive(Decoder& decoder, int timeoutMs)
    {
        std::uint8_t* at = decoder.Space();
        std::size_t got = 0;
        const Io io = Read(at, decoder.SpaceBytes(), got, timeoutMs);
        decoder.Commit(got);
        return io;
    }

    // Closes the socket, gives the helper graceMs to end by itself, then kills it, and
    // collects it; returns how it ended ("signal 6", "status 1", "stopped by the library").
    // Nothing when none runs.
    QString End(int graceMs);

private:
    // `got`: how many bytes came (0 unless Data).
    Io ReadNow(void* into, std::size_t room, std::size_t& got);
    Io Read(void* into, std::size_t room, std::size_t& got, int timeoutMs);

    pid_t pid_ = -1;
    int fd_ = -1;
};

} // namespace speech
