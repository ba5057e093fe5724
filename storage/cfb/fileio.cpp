#include "fileio.h"

#include "failure.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cfb {

namespace {

std::atomic<testing::WriteHook> gWriteHook{nullptr};

std::string DirectoryOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string BaseName(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int OpenRetry(const char* path, int flags, mode_t mode = 0)
{
    int fd;
    do
        fd = ::open(path, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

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

File::File(File&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)), size_(other.size_)
{
    other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept
{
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
    fd_ = -1;
}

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

File File::OpenLocked(const std::string& path, bool writable)
{
    // A save renames a new file over the old one; someone who opened the old one just
    // before may get its lock after we let go. So after locking, check that the name
    // still leads to the file we locked, and start again when it does not.
    for (int attempt = 0;; ++attempt) {
        // Non-blocking, so that a FIFO's name cannot hang us; only regular files pass.
        const int fd = OpenRetry(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_NONBLOCK);
        if (fd < 0)
            ThrowIo(errno, false, "opening '" + path + "'");
        File f = Adopt(fd, path);
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            ThrowIo(errno, false, "examining '" + path + "'");
        if (S_ISDIR(st.st_mode))
            ThrowIo(EISDIR, false, "opening '" + path + "'");
        if (!S_ISREG(st.st_mode))
            throw IoFailure(Status::AccessDenied, 0, "'" + path + "' is not a regular file");
        if (FlockRetry(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            if (err == EWOULDBLOCK)
                throw IoFailure(Status::LockViolation, err, "'" + path + "' is open elsewhere");
            ThrowIo(err, false, "locking '" + path + "'");
        }
        if (f.IsSameFileAs(path) || attempt >= 100)
            return f;
    }
}

bool File::IsSameFileAs(const std::string& path) const
{
    struct stat a {}, b {};
    if (fd_ < 0 || ::fstat(fd_, &a) != 0 || ::stat(path.c_str(), &b) != 0)
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

unsigned File::Mode() const
{
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0)
        return 0666;
    return st.st_mode & 07777;
}

void File::ReadAt(std::uint64_t offset, void* out, std::size_t n) const
{
    auto* p = static_cast<char*>(out);
    while (n > 0) {
        const ssize_t got = ::pread(fd_, p, n, static_cast<off_t>(offset));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ThrowIo(errno, false, "reading '" + path_ + "'");
        }
        if (got == 0)
            throw IoFailure(Status::ReadFault, 0, "reading '" + path_ + "': the file became shorter while open");
        p += got;
        n -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
}

void OutputFile::WriteDirect(const void* data, std::size_t n)
{
    // In pieces, so that a test hook sees the file grow as the disk would.
    const auto* p = static_cast<const char*>(data);
    std::uint64_t at = position_;
    while (n > 0) {
        const std::size_t piece = n < kBufferSize ? n : kBufferSize;
        if (const auto hook = gWriteHook.load()) {
            if (const int err = hook(at + piece))
                ThrowIo(err, true, "writing the new file");
        }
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
    const auto* p = static_cast<const char*>(data);
    buffer_.insert(buffer_.end(), p, p + n);
    position_ += n;
}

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
    position_ -= buffer_.size();
    WriteDirect(buffer_.data(), buffer_.size());
    position_ = end;
    buffer_.clear();
}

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

File ReplaceFile(const std::string& target, unsigned mode, bool keep, const std::function<void(OutputFile&)>& fill)
{
    const std::string dir = DirectoryOf(target);
    const std::string base = BaseName(target);
    std::string tempName;
    bool named = false;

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
        named = true;
    }

    auto cleanUp = [&] {
        if (named)
            ::unlink(tempName.c_str());
        ::close(fd);
    };

    try {
        OutputFile out(fd);
        fill(out);
        out.Flush();
        if (::fchmod(fd, mode) != 0)
            ThrowIo(errno, true, "setting the new file's permissions");
        if (::fdatasync(fd) != 0)
            ThrowIo(errno, true, "flushing the new file");
        // Locked before it gets its name, so nobody can open it in between.
        if (keep && FlockRetry(fd, LOCK_EX | LOCK_NB) != 0)
            ThrowIo(errno, true, "locking the new file");
        if (!named) {
            const std::string proc = "/proc/self/fd/" + std::to_string(fd);
            for (int i = 0;; ++i) {
                tempName = dir + "/." + base + ".hbsave-" + std::to_string(::getpid()) + "-" + std::to_string(i);
                if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, tempName.c_str(), AT_SYMLINK_FOLLOW) == 0)
                    break;
                if (errno != EEXIST || i > 1000)
                    ThrowIo(errno, true, "naming the new file");
            }
            named = true;
        }
        if (::rename(tempName.c_str(), target.c_str()) != 0) {
            const int err = errno;
            throw IoFailure(err == EISDIR || err == EBUSY || err == EXDEV ? Status::CantSave : StatusFromErrno(err, true),
                            err, "replacing '" + target + "': " + std::strerror(err));
        }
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
    if (syncErr != 0 && syncErr != EINVAL) {
        ::close(fd);
        ThrowIo(syncErr, true, "flushing the directory '" + dir + "'");
    }

    if (!keep) {
        ::close(fd);
        return File();
    }
    return File::Adopt(fd, target);
}

namespace testing {
void SetWriteHook(WriteHook hook) { gWriteHook.store(hook); }
} // namespace testing

} // namespace cfb
