// SPDX-License-Identifier: MIT
#include "fileio.h"

#include "failure.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <csignal>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cfb {

namespace {

// Test hook, given the length the file will have after each write; a nonzero return is thrown as
// that write's errno before any byte is written.
std::atomic<testing::WriteHook> gWriteHook{nullptr};
// Null unless a test records; it then sees each write to the document file, the start and end of
// each flush, and each cut.
std::atomic<testing::DiskRecorder*> gRecorder{nullptr};
// The default pipe wait, 10 seconds; gPipeWaitMs holds the current wait, which SetPipeWait sets
// and puts back to this on zero or less.
constexpr int kPipeWaitMs = 10000;
std::atomic<int> gPipeWaitMs{kPipeWaitMs};

// "a.doc" gives ".", "/a.doc" gives "/" and "d/e/a.doc" gives "d/e".
std::string DirectoryOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// The part after the last slash, or the whole path when there is none.
std::string BaseName(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The caller holds the target's lock, which keeps out every other save of it, so a save
// file of a process that no longer exists is stale.
void RemoveStaleSaves(const std::string& dir, const std::string& base)
{
    // A directory that cannot be opened is simply not cleaned.
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return;
    // Save files are named ".<base>.hbsave-<pid>-<serial>", the way ReplaceFile and Complete
    // create them.
    const std::string prefix = "." + base + ".hbsave-";
    while (const dirent* e = ::readdir(d)) {
        std::string_view name(e->d_name);
        if (!name.starts_with(prefix))
            continue;
        name.remove_prefix(prefix.size());
        const auto dash = name.find('-');
        // The pid and serial must both be non-empty, and at most nine pid digits keep stol from
        // overflowing.
        if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size() || dash > 9)
            continue;
        const std::string_view pidText = name.substr(0, dash), serial = name.substr(dash + 1);
        auto digits = [](std::string_view t) {
            return t.find_first_not_of("0123456789") == std::string_view::npos;
        };
        if (!digits(pidText) || !digits(serial))
            continue;
        const auto pid = static_cast<pid_t>(std::stol(std::string(pidText)));
        // kill with signal 0 only probes; a file is removed only when ESRCH proves its process
        // gone, so our own saves and those of a process that still exists, even one we may not
        // signal (EPERM), are left alone.
        if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        struct stat st {};
        // Checked without following links, so only a regular file of that name is removed, never a
        // symlink or directory.
        if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            (void)::unlinkat(::dirfd(d), e->d_name, 0);
    }
    ::closedir(d);
}

// Retries an open that a signal interrupts; O_CLOEXEC keeps a started child from inheriting the
// descriptor and with it the lock.
int OpenRetry(const char* path, int flags, mode_t mode = 0)
{
    int fd;
    do
        fd = ::open(path, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// pwrite may put fewer bytes than asked, so pointer, count and offset advance together until all n
// are written; any error but EINTR throws with `what`.
void PwriteAll(int fd, const char* p, std::size_t n, std::uint64_t at, const char* what)
{
    while (n > 0) {
        const ssize_t put = ::pwrite(fd, p, n, static_cast<off_t>(at));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            ThrowIo(errno, true, what);
        }
        p += put;
        n -= static_cast<std::size_t>(put);
        at += static_cast<std::uint64_t>(put);
    }
}

// Reads exactly n bytes at `at`: 0, an errno, or -1 when the file ends first. The callers
// build their error texts only when it fails; reads are a hot path.
int PreadAll(int fd, char* p, std::size_t n, std::uint64_t at)
{
    while (n > 0) {
        const ssize_t got = ::pread(fd, p, n, static_cast<off_t>(at));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A read of zero bytes before n are in means the file ended early.
        if (got == 0)
            return -1;
        p += got;
        n -= static_cast<std::size_t>(got);
        at += static_cast<std::uint64_t>(got);
    }
    return 0;
}

// Errors of copy_file_range that mean "not here", not "failed".
bool KernelCannotCopy(int err)
{
    // These send the caller to its read-and-write path through memory; any other errno is a real
    // failure.
    return err == EXDEV || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == EBADF;
}

// flock can be interrupted by a signal too; retried like open.
int FlockRetry(int fd, int op)
{
    int rc;
    do
        rc = ::flock(fd, op);
    while (rc < 0 && errno == EINTR);
    return rc;
}

} // namespace

File::~File() { Close(); }

// The source is left with -1 so its destructor does not close the descriptor now held here.
File::File(File&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)), size_(other.size_)
{
    other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept
{
    // Without this check, moving a File into itself would close the descriptor it keeps.
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        size_ = other.size_;
        other.fd_ = -1;
    }
    return *this;
}

void File::Close()
{
    if (fd_ >= 0)
        ::close(fd_); // drops the lock with the description
    // Close can run twice, from a caller and then the destructor, without closing a number reused
    // meanwhile.
    fd_ = -1;
}

// The known size grows to the end of the write: size 4096 and 512 bytes at 4000 give 4512;
// Overwrite itself never changes size_.
void File::WriteAt(std::uint64_t offset, const void* data, std::size_t n)
{
    Overwrite(offset, data, n);
    size_ = std::max(size_, offset + n);
}

void File::Overwrite(std::uint64_t offset, const void* data, std::size_t n) const
{
    if (const auto hook = gWriteHook.load())
        if (const int err = hook(offset + n))
            ThrowIo(err, true, "writing '" + path_ + "'");
    PwriteAll(fd_, static_cast<const char*>(data), n, offset, "writing the document");
    if (auto* recorder = gRecorder.load())
        recorder->Wrote(offset, data, n);
}

// The recorder brackets fdatasync so a test can tell which writes had reached the disk when the
// flush returned.
void File::Sync() const
{
    auto* recorder = gRecorder.load();
    if (recorder)
        recorder->FlushBegins();
    if (::fdatasync(fd_) != 0)
        ThrowIo(errno, true, "flushing '" + path_ + "'");
    if (recorder)
        recorder->FlushEnds();
}

// Only shrinks: a larger size, or an ftruncate that fails, leaves both the file and size_ as they
// were, without an error.
void File::CutBack(std::uint64_t size)
{
    if (size < size_ && ::ftruncate(fd_, static_cast<off_t>(size)) == 0) {
        size_ = size;
        if (auto* recorder = gRecorder.load())
            recorder->CutTo(size);
    }
}

// The File takes ownership of `fd`; if fstat fails, size_ keeps the value of a new File.
File File::Adopt(int fd, std::string path)
{
    File f;
    f.fd_ = fd;
    f.path_ = std::move(path);
    struct stat st {};
    if (::fstat(fd, &st) == 0)
        f.size_ = static_cast<std::uint64_t>(st.st_size);
    return f;
}

File File::OpenLocked(const std::string& path, bool writable, Lock lock)
{
    // A save renames a new file over the old one; someone who opened the old one just
    // before may get its lock after we let go. So after locking, check that the name
    // still leads to the file we locked, and start again when it does not.
    for (int attempt = 0;; ++attempt) {
        // Non-blocking, so that a FIFO's name cannot hang us; only regular files pass.
        const int fd = OpenRetry(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_NONBLOCK);
        if (fd < 0)
            ThrowIo(errno, false, "opening '" + path + "'");
        // Adopted at once, so each throw below closes the descriptor through the File's
        // destructor.
        File f = Adopt(fd, path);
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            ThrowIo(errno, false, "examining '" + path + "'");
        if (S_ISDIR(st.st_mode))
            ThrowIo(EISDIR, false, "opening '" + path + "'");
        if (!S_ISREG(st.st_mode))
            throw IoFailure(Status::AccessDenied, 0, "'" + path + "' is not a regular file");
        // LOCK_NB makes a lock held elsewhere fail at once, reported as LockViolation instead of
        // waiting.
        if (FlockRetry(fd, (lock == Lock::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
            const int err = errno;
            if (err == EWOULDBLOCK)
                throw IoFailure(Status::LockViolation, err, "'" + path + "' is open elsewhere");
            ThrowIo(err, false, "locking '" + path + "'");
        }
        // After 100 retries the last locked file is returned even if the name moved again, so a
        // target renamed over and over cannot loop forever.
        if (f.IsSameFileAs(path) || attempt >= 100)
            return f;
    }
}

// Same device and inode means the same file; a closed descriptor or a failed stat counts as
// different.
bool File::IsSameFileAs(const std::string& path) const
{
    struct stat a {}, b {};
    if (fd_ < 0 || ::fstat(fd_, &a) != 0 || ::stat(path.c_str(), &b) != 0)
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The permission bits with setuid, setgid and sticky; 0666 when there is no file to ask.
unsigned File::Mode() const
{
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0)
        return 0666;
    return st.st_mode & 07777;
}

void File::ReadAt(std::uint64_t offset, void* out, std::size_t n) const
{
    // PreadAll gives 0, an errno, or -1 for a file that ended before n bytes.
    const int rc = PreadAll(fd_, static_cast<char*>(out), n, offset);
    if (rc > 0)
        ThrowIo(rc, false, "reading '" + path_ + "'");
    if (rc < 0)
        throw IoFailure(Status::ReadFault, 0, "reading '" + path_ + "': the file became shorter while open");
}

// position_ counts file offsets from `start`, where this writer's output begins.
OutputFile::OutputFile(int fd, std::uint64_t start) : fd_(fd), position_(start) {}

int OutputFile::CheckHook(std::uint64_t lengthAfterWrite) const
{
    const auto hook = gWriteHook.load();
    return hook ? hook(lengthAfterWrite) : 0;
}

// WriteDirect leaves position_ alone; Write and Flush set it themselves.
void OutputFile::WriteDirect(const void* data, std::size_t n)
{
    // In pieces, so that a test hook sees the file grow as the disk would.
    const auto* p = static_cast<const char*>(data);
    std::uint64_t at = position_;
    while (n > 0) {
        const std::size_t piece = n < kPieceSize ? n : kPieceSize;
        if (const int err = CheckHook(at + piece))
            ThrowIo(err, true, "writing the new file");
        // After a partial write the rest follows in the next round; every round, a retry after
        // EINTR too, asks the hook again with the new length.
        const ssize_t put = ::write(fd_, p, piece);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            ThrowIo(errno, true, "writing the new file");
        }
        p += put;
        n -= static_cast<std::size_t>(put);
        at += static_cast<std::uint64_t>(put);
    }
}

// Writes of kBufferSize or more go straight out after the buffer is flushed, so order is kept;
// smaller ones collect, flushing first when they would overflow, so the buffer never holds more
// than kBufferSize.
void OutputFile::Write(const void* data, std::size_t n)
{
    if (n >= kBufferSize) {
        Flush();
        WriteDirect(data, n);
        position_ += n;
        return;
    }
    if (buffer_.size() + n > kBufferSize)
        Flush();
    if (buffer_.capacity() < kBufferSize)
        buffer_.reserve(kBufferSize);
    const auto* p = static_cast<const char*>(data);
    buffer_.insert(buffer_.end(), p, p + n);
    position_ += n;
}

// Zeros go through Write in 4096-byte steps, so they take their place among buffered bytes.
void OutputFile::WriteZeros(std::size_t n)
{
    static const char zeros[4096] = {};
    while (n > 0) {
        const std::size_t k = n < sizeof zeros ? n : sizeof zeros;
        Write(zeros, k);
        n -= k;
    }
}

void OutputFile::Flush()
{
    if (buffer_.empty())
        return;
    // WriteDirect counts from the start of what it writes; position_ already includes
    // the buffer. The buffer keeps its capacity for the next round.
    const std::uint64_t end = position_;
    // With position_ at 10000 and 3000 bytes buffered, the hook sees lengths counted from 7000.
    position_ -= buffer_.size();
    WriteDirect(buffer_.data(), buffer_.size());
    position_ = end;
    buffer_.clear();
}

// pwrite neither moves the file position nor touches the buffer or position_; bytes still in the
// buffer are not in the file yet.
void OutputFile::WriteAt(std::uint64_t offset, const void* data, std::size_t n)
{
    const auto* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t put = ::pwrite(fd_, p, n, static_cast<off_t>(offset));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            ThrowIo(errno, true, "writing the new file");
        }
        p += put;
        n -= static_cast<std::size_t>(put);
        offset += static_cast<std::uint64_t>(put);
    }
}

void OutputFile::CopyFrom(int fd, std::uint64_t offset, std::uint64_t n)
{
    // Flushed first, so the copied bytes land after everything written before.
    Flush();
    // Both ways append at the file position, where Write left it.
    bool kernelCopies = true;
    std::vector<char> buffer;
    while (n > 0) {
        const std::size_t piece = n < kPieceSize ? static_cast<std::size_t>(n) : kPieceSize;
        if (const int err = CheckHook(position_ + piece))
            ThrowIo(err, true, "writing the new file");
        ssize_t put = -1;
        if (kernelCopies) {
            auto from = static_cast<loff_t>(offset);
            // A null output offset makes copy_file_range append at fd_'s position and move it,
            // like write; the source is read at `from`, leaving its own position alone.
            put = ::copy_file_range(fd, &from, fd_, nullptr, piece, 0);
            if (put < 0 && errno != EINTR) {
                if (!KernelCannotCopy(errno))
                    ThrowIo(errno, true, "writing the new file");
                // continue redoes the same piece, now through the buffer.
                kernelCopies = false; // another file system, or one that cannot: through memory
                continue;
            }
        } else {
            buffer.resize(piece);
            put = ::pread(fd, buffer.data(), piece, static_cast<off_t>(offset));
            if (put < 0 && errno != EINTR)
                ThrowIo(errno, false, "reading pending stream data");
            for (ssize_t done = 0; done < put;) {
                const ssize_t w = ::write(fd_, buffer.data() + done, static_cast<std::size_t>(put - done));
                if (w < 0 && errno != EINTR)
                    ThrowIo(errno, true, "writing the new file");
                done += w > 0 ? w : 0;
            }
        }
        // A negative count here can only be an interrupted call; the piece is tried again.
        if (put < 0)
            continue; // interrupted
        // Zero bytes means the source ended before n bytes were copied.
        if (put == 0)
            throw IoFailure(Status::ReadFault, 0, "pending stream data ended early");
        offset += static_cast<std::uint64_t>(put);
        position_ += static_cast<std::uint64_t>(put);
        n -= static_cast<std::uint64_t>(put);
    }
}

std::unique_ptr<SpillFile> SpillFile::Create(const std::string& directory, std::uint32_t reserve,
                                             std::uint32_t alignment)
{
    // An O_TMPFILE file has no name and is gone once closed; where the kernel or file system
    // cannot make one, null is returned for the caller to handle.
    const int fd = OpenRetry(directory.c_str(), O_TMPFILE | O_RDWR, 0600);
    if (fd < 0)
        return nullptr;
    return std::unique_ptr<SpillFile>(new SpillFile(fd, reserve, alignment));
}

SpillFile::~SpillFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// Pieces start on an alignment boundary: end_ 5000 with alignment 4096 gives 8192.
std::uint64_t SpillFile::End() const { return (end_ + alignment_ - 1) / alignment_ * alignment_; }

// The caller owns the descriptor from now on: fd_ is -1, so the destructor no longer closes it.
int SpillFile::Release()
{
    const int fd = fd_;
    fd_ = -1;
    reusable_ = false;
    return fd;
}

// The result is ignored: a failed cut only leaves stray bytes past end_.
void SpillFile::CutBack()
{
    // Half a piece must not linger where the padding of the last one reads as zeros.
    (void)::ftruncate(fd_, static_cast<off_t>(end_));
}

// A start past end_ cuts nothing, but the last piece is forgotten either way, so Extend refuses it
// afterwards.
void SpillFile::DropLast(std::uint64_t start)
{
    if (start <= end_) {
        end_ = start;
        CutBack();
    }
    hasLast_ = false;
}

// Opens an empty last piece at the aligned end and returns its offset for Extend to grow.
std::uint64_t SpillFile::Begin()
{
    end_ = End();
    last_ = end_;
    hasLast_ = true;
    return last_;
}

void SpillFile::Extend(std::uint64_t start, std::uint64_t length, const void* data, std::size_t n)
{
    // Only the last piece can grow, and only while it ends exactly at end_: a piece at 8192 with
    // length 100 extends only while end_ is 8292.
    if (!IsLast(start) || start + length != end_)
        throw Misuse(Status::InvalidFunction, "spill file: extending a piece that is not the last");
    try {
        // On failure the file is cut back to end_ and end_ stays, so the piece keeps its old
        // length.
        PwriteAll(fd_, static_cast<const char*>(data), n, end_, "keeping stream data for the next save");
    } catch (...) {
        CutBack();
        throw;
    }
    end_ += n;
}

// The data goes at the aligned end and becomes the last piece, so Extend can grow it.
std::uint64_t SpillFile::Append(const void* data, std::size_t n)
{
    const std::uint64_t start = End();
    try {
        PwriteAll(fd_, static_cast<const char*>(data), n, start, "keeping stream data for the next save");
    } catch (...) {
        CutBack();
        throw;
    }
    end_ = start + n;
    last_ = start;
    hasLast_ = true;
    return start;
}

// Copies from fd's current position to its end, reports the byte count in `copied` and returns
// where the copy starts; more than `limit` bytes throws InvalidParameter with what was copied cut
// off.
std::uint64_t SpillFile::AppendFrom(int fd, std::uint64_t limit, std::uint64_t& copied)
{
    constexpr std::size_t kPiece = 1 << 20;
    const std::uint64_t start = End();
    std::uint64_t at = start;
    bool kernelCopies = true;
    try {
        for (;;) {
            // One byte beyond the limit shows a source that is too long.
            const std::uint64_t room = limit - (at - start) + 1;
            const std::size_t piece = room < kPiece ? static_cast<std::size_t>(room) : kPiece;
            ssize_t got;
            if (kernelCopies) {
                auto to = static_cast<loff_t>(at);
                // A null input offset reads from fd's own position and moves it, so a later read
                // goes on where the kernel copy stopped.
                got = ::copy_file_range(fd, nullptr, fd_, &to, piece, 0);
                if (got < 0 && errno != EINTR) {
                    if (!KernelCannotCopy(errno))
                        ThrowIo(errno, false, "copying a file into a stream");
                    kernelCopies = false; // a pipe, another file system, an old kernel: through memory
                    continue;
                }
            } else {
                if (buffer_.empty())
                    buffer_.resize(kPiece);
                got = ::read(fd, buffer_.data(), piece);
                if (got < 0 && errno != EINTR)
                    ThrowIo(errno, false, "reading a file into a stream");
                if (got > 0)
                    PwriteAll(fd_, buffer_.data(), static_cast<std::size_t>(got), at,
                              "keeping stream data for the next save");
            }
            if (got < 0)
                continue; // interrupted
            // End of the source: the copy is complete.
            if (got == 0)
                break;
            at += static_cast<std::uint64_t>(got);
            if (at - start > limit)
                throw Misuse(Status::InvalidParameter, "a stream holds at most " + std::to_string(limit) + " bytes");
        }
    } catch (...) {
        CutBack();
        throw;
    }
    copied = at - start;
    end_ = at;
    last_ = start;
    hasLast_ = true;
    return start;
}

void SpillFile::ReadAt(std::uint64_t offset, void* out, std::size_t n) const
{
    // Same three results as File::ReadAt, with texts about pending stream data.
    const int rc = PreadAll(fd_, static_cast<char*>(out), n, offset);
    if (rc > 0)
        ThrowIo(rc, false, "reading pending stream data");
    if (rc < 0)
        throw IoFailure(Status::ReadFault, 0, "pending stream data ended early");
}

namespace {

// Completes the new file in `fd` (unnamed, or named `tempName`) from `start` on and puts
// it in the target's place. A descriptor that is not `owned` is the caller's again after a
// failure, cut back to `start`.
File Complete(int fd, std::string tempName, bool owned, std::uint64_t start, const std::string& target,
              unsigned mode, bool keep, const std::function<void(OutputFile&)>& fill)
{
    const std::string dir = DirectoryOf(target);
    const std::string base = BaseName(target);
    bool named = !tempName.empty();
    // Leftovers of crashed saves of the same target go first.
    RemoveStaleSaves(dir, base);

    // Removes the name if one was given, then closes an owned descriptor or cuts a borrowed one
    // back to `start`, so the caller's bytes before it survive.
    auto cleanUp = [&] {
        if (named)
            ::unlink(tempName.c_str());
        if (owned)
            ::close(fd);
        else
            (void)::ftruncate(fd, static_cast<off_t>(start));
    };

    try {
        // OutputFile writes at the file position, so a borrowed descriptor is cut to `start` and
        // its position set there first.
        if (!owned && (::ftruncate(fd, static_cast<off_t>(start)) != 0 || ::lseek(fd, static_cast<off_t>(start), SEEK_SET) < 0))
            ThrowIo(errno, true, "preparing the new file");
        OutputFile out(fd, start);
        fill(out);
        out.Flush();
        // fchmod sets `mode` exactly, while the mode given to open is narrowed by the umask.
        if (::fchmod(fd, mode) != 0)
            ThrowIo(errno, true, "setting the new file's permissions");
        // Data reaches the disk before the rename, so after a crash the target name never leads to
        // a half-written file.
        if (::fdatasync(fd) != 0)
            ThrowIo(errno, true, "flushing the new file");
        // Locked before it gets its name, so nobody can open it in between.
        if (keep && FlockRetry(fd, LOCK_EX | LOCK_NB) != 0)
            ThrowIo(errno, true, "locking the new file");
        if (!named) {
            const std::string proc = "/proc/self/fd/" + std::to_string(fd);
            // An unnamed file gets a name by linking its /proc/self/fd entry; taken names move the
            // serial on, up to 1001 tries.
            for (int i = 0;; ++i) {
                tempName = dir + "/." + base + ".hbsave-" + std::to_string(::getpid()) + "-" + std::to_string(i);
                if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, tempName.c_str(), AT_SYMLINK_FOLLOW) == 0)
                    break;
                if (errno != EEXIST || i > 1000)
                    ThrowIo(errno, true, "naming the new file");
            }
            named = true;
        }
        // rename swaps the new file into the target's name in one step; EISDIR, EBUSY and EXDEV
        // become CantSave.
        if (::rename(tempName.c_str(), target.c_str()) != 0) {
            const int err = errno;
            throw IoFailure(err == EISDIR || err == EBUSY || err == EXDEV ? Status::CantSave : StatusFromErrno(err, true),
                            err, "replacing '" + target + "': " + std::strerror(err));
        }
        // The temporary name is now the target's, so it must never be unlinked.
        named = false;
    } catch (...) {
        cleanUp();
        throw;
    }

    // The rename is only durable once the directory is on the disk too. The new file is
    // in place already, so a failure here is reported but changes nothing.
    const int dirFd = OpenRetry(dir.c_str(), O_RDONLY | O_DIRECTORY);
    int syncErr = 0;
    if (dirFd < 0 || ::fsync(dirFd) != 0)
        syncErr = errno;
    if (dirFd >= 0)
        ::close(dirFd);
    // EINVAL is ignored: it marks a directory that cannot be synced at all.
    if (syncErr != 0 && syncErr != EINVAL) {
        // A borrowed descriptor is left open for the caller.
        if (owned)
            ::close(fd);
        ThrowIo(syncErr, true, "flushing the directory '" + dir + "'");
    }

    // Without `keep`, the descriptor and its lock are dropped and an empty File returned.
    if (!keep) {
        ::close(fd);
        return File();
    }
    // The File goes by the target's name and holds the exclusive lock taken before the rename.
    return File::Adopt(fd, target);
}

} // namespace

File ReplaceFile(const std::string& target, unsigned mode, bool keep, const std::function<void(OutputFile&)>& fill)
{
    const std::string dir = DirectoryOf(target);
    const std::string base = BaseName(target);
    std::string tempName;

    // Unnamed while it is written: nothing is left behind by a crash.
    int fd = OpenRetry(dir.c_str(), O_TMPFILE | O_RDWR, mode);
    if (fd < 0) {
        const int err = errno;
        if (err != EOPNOTSUPP && err != EINVAL && err != EISDIR)
            ThrowIo(err, true, "creating a new file in '" + dir + "'");
        for (int i = 0; fd < 0; ++i) {
            tempName = dir + "/." + base + ".hbsave-" + std::to_string(::getpid()) + "-" + std::to_string(i);
            fd = OpenRetry(tempName.c_str(), O_RDWR | O_CREAT | O_EXCL, mode);
            if (fd < 0 && (errno != EEXIST || i > 1000))
                ThrowIo(errno, true, "creating '" + tempName + "'");
        }
    }
    return Complete(fd, tempName, true, 0, target, mode, keep, fill);
}

// Keeps the first `length` bytes already in `unnamed` and writes the rest after them; the new file
// is always kept and locked.
File ReplaceFileFrom(int unnamed, std::uint64_t length, const std::string& target, unsigned mode,
                     const std::function<void(OutputFile&)>& fill)
{
    return Complete(unnamed, std::string(), false, length, target, mode, true, fill);
}

// Same cleanup for a target without saving it.
void RemoveStaleSaves(const std::string& target) { RemoveStaleSaves(DirectoryOf(target), BaseName(target)); }

void AwaitPipe(int fd, const std::string& what)
{
    // One deadline for the whole wait: after an interrupted poll only the time left is used.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(gPipeWaitMs.load());
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        const int rc = ::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
        if (rc > 0)
            return; // bytes, or the writer has gone: either way reading will not block
        if (rc < 0 && errno != EINTR)
            ThrowIo(errno, false, "waiting for '" + what + "'");
        // Nothing arrived in time: reported as FileNotFound, with ETIMEDOUT as the errno.
        if (rc == 0)
            throw IoFailure(Status::FileNotFound, ETIMEDOUT,
                            "nothing was written into the pipe '" + what + "' within " +
                                std::to_string(gPipeWaitMs.load()) + " ms");
    }
}

namespace testing {
void SetWriteHook(WriteHook hook) { gWriteHook.store(hook); }
void SetDiskRecorder(DiskRecorder* recorder) { gRecorder.store(recorder); }
// Zero or less restores the 10-second default.
void SetPipeWait(int milliseconds) { gPipeWaitMs.store(milliseconds > 0 ? milliseconds : kPipeWaitMs); }
} // namespace testing

} // namespace cfb
