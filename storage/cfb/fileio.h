// SPDX-License-Identifier: MIT
#pragma once

// The operating-system side of a document: the file it reads from, the exclusive lock
// that keeps other processes out, and the atomic replacement that saving goes through.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cfb {

// A file opened for reading (and, in read-write mode, checked writable). The lock is an
// flock on the open file description: it belongs to this object, not to the process, so
// two documents of one process meet it as two processes would (readers share, a writer
// is alone), and it dies with the process. POSIX record locks would not do: they belong
// to the process, so a second open in it would pass, and closing any of its descriptors
// of the file would drop them.
class File {
public:
    enum class Lock { Shared, Exclusive };

    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens and locks `path`. A lock held elsewhere that excludes ours fails with
    // LockViolation; a missing file with FileNotFound.
    static File OpenLocked(const std::string& path, bool writable, Lock lock);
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
    // Writes n bytes at offset into the document's own file (direct mode), through the
    // test hook as every write of a new file; the size follows.
    void WriteAt(std::uint64_t offset, const void* data, std::size_t n);
    // The same over bytes the file has already (the header), leaving the size alone, so
    // that another thread may do it while the owner writes on.
    void Overwrite(std::uint64_t offset, const void* data, std::size_t n) const;
    void Sync() const; // fdatasync
    void CutBack(std::uint64_t size); // after a failed change that only appended

private:
    int fd_ = -1;
    std::string path_;
    std::uint64_t size_ = 0;
};

// Sequential writing of a new file through a large buffer, with a running count.
class OutputFile {
public:
    // Writes from `start` on (what lies before it stays).
    explicit OutputFile(int fd, std::uint64_t start = 0);
    void Write(const void* data, std::size_t n);
    void WriteZeros(std::size_t n);
    void Flush();
    void WriteAt(std::uint64_t offset, const void* data, std::size_t n); // after Flush
    // Appends n bytes that `fd` holds at `offset`, copied by the kernel where it can.
    void CopyFrom(int fd, std::uint64_t offset, std::uint64_t n);
    std::uint64_t Position() const { return position_; }

private:
    // Small pieces are gathered; large ones go straight to the file. The buffer stays
    // small, as new memory costs a fault for every page it touches.
    static constexpr std::size_t kBufferSize = 64 << 10;
    static constexpr std::size_t kPieceSize = 1 << 20;
    void WriteDirect(const void* data, std::size_t n);
    int CheckHook(std::uint64_t lengthAfterWrite) const;
    int fd_;
    std::uint64_t position_ = 0;
    std::vector<char> buffer_;
};

// Stream contents that wait for a save, kept in an unnamed file beside the document
// instead of in memory: memory new to the process costs a fault for every page, and a
// large import need not fit in memory at all. The file starts with `reserve` unused bytes
// and every piece at a multiple of `alignment`, so that it can become the saved file
// itself: a save then adds only the structures around the contents (see ReplaceFile).
class SpillFile {
public:
    // None where the directory cannot hold unnamed files; contents then stay in memory.
    static std::unique_ptr<SpillFile> Create(const std::string& directory, std::uint32_t reserve,
                                             std::uint32_t alignment);
    ~SpillFile();
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;

    // Appends n bytes and returns where they start. A failure appends nothing.
    std::uint64_t Append(const void* data, std::size_t n);
    // Appends what `fd` holds from its position to its end and returns where it starts;
    // `copied` is the count. More than `limit` bytes fail with InvalidParameter.
    std::uint64_t AppendFrom(int fd, std::uint64_t limit, std::uint64_t& copied);
    // Takes back the last piece appended, which starts at `start`.
    void DropLast(std::uint64_t start);
    // Starts an empty piece and returns where it starts.
    std::uint64_t Begin();
    // Is the piece at `start` the last one, so that it can grow in place?
    bool IsLast(std::uint64_t start) const { return hasLast_ && last_ == start; }
    // Appends n bytes to the last piece, which starts at `start` and now holds `length`
    // bytes. A failure leaves the piece as it was.
    void Extend(std::uint64_t start, std::uint64_t length, const void* data, std::size_t n);
    void ReadAt(std::uint64_t offset, void* out, std::size_t n) const;

    int fd() const { return fd_; }
    std::uint32_t Alignment() const { return alignment_; }
    // Where the next piece would start: the reserve and every piece, padded.
    std::uint64_t End() const;
    // The descriptor now belongs to the saved file; the spill file lets go of it.
    int Release();
    // Can it still become a saved file? Not once it has been one, even by halves.
    bool Reusable() const { return reusable_; }
    void Retire() { reusable_ = false; }

private:
    SpillFile(int fd, std::uint32_t reserve, std::uint32_t alignment)
        : fd_(fd), end_(reserve), alignment_(alignment) {}
    void CutBack(); // after a failed append
    int fd_;
    std::uint64_t end_;
    std::uint32_t alignment_;
    std::uint64_t last_ = 0;
    bool hasLast_ = false;
    bool reusable_ = true;
    std::vector<char> buffer_; // for sources the kernel cannot copy from
};

// Writes a whole new file beside `target` through `fill`, flushes it to the disk, locks
// it, renames it over `target` and flushes the directory. Until the rename the old file
// is untouched; a failure or a killed process leaves it exactly as it was (the new file
// is unnamed while it is written, where the file system allows). Returns the new file,
// locked, when `keep` is set.
File ReplaceFile(const std::string& target, unsigned mode, bool keep, const std::function<void(OutputFile&)>& fill);
// The same with an unnamed file that holds the first `length` bytes of the new file
// already (a spill file on the target's file system); `fill` adds the rest. On failure
// the file is cut back to `length` and stays the caller's; on success it is the returned
// file.
File ReplaceFileFrom(int unnamed, std::uint64_t length, const std::string& target, unsigned mode,
                     const std::function<void(OutputFile&)>& fill);

// A save killed between naming its new file and the rename leaves `.NAME.hbsave-PID-N`
// beside the document. Removes those of `target` whose process no longer exists: only
// regular files of exactly that form, in the target's folder, never through a link.
// Call it holding the target's lock, which keeps out every save of it.
void RemoveStaleSaves(const std::string& target);

// Waits until a pipe opened for reading without blocking has something to read or has
// been closed by its writer. A pipe nobody writes into would block a reader for ever;
// after a while (10 s) this gives up with FileNotFound.
void AwaitPipe(int fd, const std::string& what);

namespace testing {
// How long AwaitPipe waits; 0 restores the default.
void SetPipeWait(int milliseconds);

// Called before every write of a new file with the file's length after that write; a
// non-zero result fails the write with this errno. Null turns it off.
using WriteHook = int (*)(std::uint64_t lengthAfterWrite);
void SetWriteHook(WriteHook hook);

// Sees every change of a document's own file (direct mode) in the order it is made, so
// that a test can build what a disk may hold after a power cut at any moment. A write is
// reported once it is done, a flush before it starts and again once it is complete.
// Called from the thread that makes the change.
class DiskRecorder {
public:
    virtual ~DiskRecorder() = default;
    virtual void Wrote(std::uint64_t offset, const void* data, std::size_t n) = 0;
    virtual void FlushBegins() = 0;
    virtual void FlushEnds() = 0;
    virtual void CutTo(std::uint64_t size) = 0;
};
void SetDiskRecorder(DiskRecorder* recorder);
} // namespace testing

} // namespace cfb
