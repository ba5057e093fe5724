#pragma once

// The operating-system side of a document: the file it reads from, the exclusive lock
// that keeps other processes out, and the atomic replacement that saving goes through.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace cfb {

// A file opened for reading (and, in read-write mode, checked writable). The lock is an
// flock on the open file description: it belongs to this object, not to the process, so
// two documents of one process exclude each other too, and it dies with the process.
class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens and locks `path`. A lock held elsewhere fails with LockViolation; a missing
    // file with FileNotFound.
    static File OpenLocked(const std::string& path, bool writable);
    // Takes over an open descriptor that is already locked.
    static File Adopt(int fd, std::string path);

    bool IsOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    std::uint64_t Size() const { return size_; }
    // Same file as `path` names now?
    bool IsSameFileAs(const std::string& path) const;
    unsigned Mode() const; // permission bits, for the file that replaces this one

    // Exactly n bytes at offset; callers check the range against Size() first, so a short
    // read means the file changed under us.
    void ReadAt(std::uint64_t offset, void* out, std::size_t n) const;

    void Close();

private:
    int fd_ = -1;
    std::string path_;
    std::uint64_t size_ = 0;
};

// Sequential writing of a new file through a large buffer, with a running count.
class OutputFile {
public:
    explicit OutputFile(int fd) : fd_(fd) {}
    void Write(const void* data, std::size_t n);
    void WriteZeros(std::size_t n);
    void Flush();
    void WriteAt(std::uint64_t offset, const void* data, std::size_t n); // after Flush
    std::uint64_t Position() const { return position_; }

private:
    static constexpr std::size_t kBufferSize = 1 << 20;
    void WriteDirect(const void* data, std::size_t n);
    int fd_;
    std::uint64_t position_ = 0;
    std::vector<char> buffer_;
};

// Writes a whole new file beside `target` through `fill`, flushes it to the disk, locks
// it, renames it over `target` and flushes the directory. Until the rename the old file
// is untouched; a failure or a killed process leaves it exactly as it was (the new file
// is unnamed while it is written, where the file system allows). Returns the new file,
// locked, when `keep` is set.
File ReplaceFile(const std::string& target, unsigned mode, bool keep, const std::function<void(OutputFile&)>& fill);

namespace testing {
// Called before every write of a new file with the file's length after that write; a
// non-zero result fails the write with this errno. Null turns it off.
using WriteHook = int (*)(std::uint64_t lengthAfterWrite);
void SetWriteHook(WriteHook hook);
} // namespace testing

} // namespace cfb
