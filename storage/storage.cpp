// SPDX-License-Identifier: MIT
// The Storage component; its codec lives in cfb/.
#include "storage.h"

#include "cfb/document.h"
#include "cfb/failure.h"
#include "cfb/fileio.h"
#include "errors.h"
#include "platform/bytetext.h"

#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <future>
#include <map>
#include <new>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace storage {

namespace {

using cfb::NodeId;

struct StreamSlot {
    NodeId node = cfb::kRootNode;
    std::uint32_t position = 0;
    // Read-ahead for LineInput: the stream's bytes from `aheadAt`, valid while the
    // document's write count is still `aheadStamp`.
    QByteArray ahead;
    std::uint64_t aheadAt = 0;
    std::uint64_t aheadStamp = ~std::uint64_t{0};
};

// Bytes stored at the start of a character buffer become one character each, from the
// back, so that no byte is overwritten before it is read: Latin-1, exactly as
// QString::fromLatin1, without a second buffer. (Reading in blocks through a small
// buffer measured slower: the result is written either way, and the kernel's copy
// into it is cheaper than a second pass. Nor did 32- or 64-byte or non-temporal stores
// help: the loop is bound by storing twice the bytes, not by its instructions.)
void WidenInPlace(QChar* text, std::size_t n)
{
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    auto* out = reinterpret_cast<char16_t*>(text);
    std::size_t i = n;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    while (i >= 16) {
        i -= 16;
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(v, zero));
    }
#endif
    while (i > 0) {
        --i;
        out[i] = in[i];
    }
}

// The same widening from front to back, for bytes stored n bytes after `out` in one
// buffer: each block is loaded before its characters are stored, and a store never
// reaches bytes not yet read, so the two halves of a large read can each be read and
// widened in a region of their own.
void WidenForward(const unsigned char* in, char16_t* out, std::size_t n)
{
    std::size_t i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(v, zero));
    }
#endif
    for (; i < n; ++i)
        out[i] = in[i];
}

// Reads of this size and more run as two halves at once: reading and widening are each
// bound by copying memory, which a second core speeds up, while starting a thread costs
// tens of microseconds.
constexpr std::size_t kSplitReadBytes = std::size_t{2} << 20;

// Threads kept for the second halves, as starting one per read costs as much as a
// megabyte's copy.
QThreadPool& ReadHelpers()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(2);
        p->setExpiryTimeout(30000);
        return p;
    }();
    return *pool;
}

// The file a name stands for. A symbolic link is followed, so that a save replaces the
// file it points to, not the link.
std::string LocalPath(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QString canonical = info.canonicalFilePath();
    const bool usable = !canonical.isEmpty() && QFileInfo::exists(canonical);
    return QFile::encodeName(usable ? canonical : info.absoluteFilePath()).toStdString();
}

// The mode a new file gets from open(0666). The umask is read from /proc, as umask()
// can only read it by setting it, which would race with other threads creating files.
unsigned DefaultMode()
{
    unsigned mask = 022;
    QFile status(QStringLiteral("/proc/self/status"));
    // Read whole: a /proc file has no size, so atEnd() would be true at once.
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const unsigned v = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    mask = v & 0777;
                break;
            }
        }
    }
    return 0666u & ~mask;
}

unsigned ModeOf(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 07777;
    return DefaultMode();
}

// Holds the lock of an existing file that is about to be replaced, so that nobody opens
// it in between (and so that a file somebody reads is not replaced); a file that does not
// exist needs no lock.
cfb::File LockTarget(const std::string& path)
{
    try {
        return cfb::File::OpenLocked(path, false, cfb::File::Lock::Exclusive);
    } catch (const cfb::IoFailure& f) {
        if (f.status() == cfb::Status::FileNotFound)
            return cfb::File();
        if (f.error() == EISDIR)
            throw cfb::IoFailure(cfb::Status::CantSave, EISDIR, "'" + path + "' is a directory");
        throw;
    }
}

} // namespace

struct Storage::Private {
    // Settings.
    QString separator = QStringLiteral("\\");
    bool errorToEvent = false;
    std::int16_t saveMode = 1;
    std::int16_t flagReadWrite = 2;
    std::int16_t flagShare = 1;

    // The document and how it was opened.
    std::unique_ptr<cfb::Document> doc;
    std::string filePath;
    bool named = false;
    bool writable = false;
    bool transacted = true;

    NodeId current = cfb::kRootNode;
    std::map<std::int16_t, StreamSlot> streams;
    std::uint64_t writes = 0; // every change to stream contents, for the read-ahead

    struct Listing {
        bool running = false;
        std::vector<NodeId> items;
        std::size_t next = 0;
    } listing;
    std::int16_t dirInfo = 0;

    cfb::Document& Doc()
    {
        if (!doc)
            throw Failure(errors::NoDocumentOpen);
        return *doc;
    }

    void RequireWritable(const QString& what)
    {
        if (!writable)
            throw Failure(errors::AccessDenied, what + QStringLiteral(": the document is open read only"));
    }

    StreamSlot& Stream(std::int16_t nr)
    {
        Doc();
        if (nr < 1)
            throw Failure(errors::InvalidStreamNumber, QString::number(nr));
        auto it = streams.find(nr);
        if (it == streams.end())
            throw Failure(errors::StreamNotOpen, QString::number(nr));
        return it->second;
    }

    void EndListing()
    {
        listing = Listing();
    }

    QStringList Components(const QString& path) const
    {
        if (separator.isEmpty())
            return {path};
        return path.split(separator, Qt::KeepEmptyParts);
    }

    // One step of a path from `at`: "" the root, "." here, ".." the parent, else a child
    // storage that must exist.
    NodeId Step(NodeId at, const QString& component)
    {
        if (component.isEmpty())
            return cfb::kRootNode;
        if (component == u".")
            return at;
        if (component == u"..")
            return doc->Parent(at);
        const auto child = doc->Find(at, component);
        if (!child || !doc->IsStorage(*child))
            throw Failure(errors::FileNotFound, QStringLiteral("no storage '%1' in '%2'").arg(component, doc->Path(at)));
        return *child;
    }

    NodeId ResolveStorage(const QString& path)
    {
        NodeId at = current;
        for (const QString& c : Components(path))
            at = Step(at, c);
        return at;
    }

    // The storage that holds an element, and the element's name.
    std::pair<NodeId, QString> ResolveElement(const QString& path)
    {
        QStringList parts = Components(path);
        const QString name = parts.takeLast();
        if (name.isEmpty() || name == u"." || name == u"..")
            throw Failure(errors::InvalidFilename, QStringLiteral("'%1' names no element").arg(path));
        NodeId at = current;
        for (const QString& c : parts)
            at = Step(at, c);
        return {at, name};
    }

    // An existing stream, its chain checked; none when the name is free. A storage of
    // that name is never taken for (or replaced by) a stream.
    std::optional<NodeId> FindStream(NodeId parent, const QString& name)
    {
        const auto node = doc->Find(parent, name);
        if (!node)
            return std::nullopt;
        if (!doc->IsStream(*node))
            throw Failure(writable ? errors::FileAlreadyExists : errors::AccessDenied,
                          QStringLiteral("'%1' is a storage, not a stream").arg(name));
        doc->Check(*node);
        return node;
    }

    // Opens the stream, or creates it where it is missing (read-write mode only).
    NodeId OpenOrCreate(const QString& path)
    {
        const auto [parent, name] = ResolveElement(path);
        if (const auto node = FindStream(parent, name))
            return *node;
        RequireWritable(QStringLiteral("no stream '%1' to open").arg(path));
        return doc->CreateStream(parent, name);
    }

    std::int16_t NextFreeNumber() const
    {
        if (streams.empty())
            return 1;
        const std::int16_t highest = streams.rbegin()->first;
        if (highest == std::numeric_limits<std::int16_t>::max())
            throw Failure(errors::TooManyOpenFiles, QStringLiteral("stream number 32767 is in use"));
        return static_cast<std::int16_t>(highest + 1);
    }

    void Commit() { doc->SaveTo(filePath, ModeOf(filePath), true); }

    // Direct mode: every completed change goes to the file at once, in place where the
    // file allows.
    void CommitIfDirect()
    {
        if (!transacted && doc->HasChanges() && !doc->CommitInPlace())
            Commit();
    }

    void WriteBytes(StreamSlot& s, const QByteArray& bytes)
    {
        RequireWritable(QStringLiteral("writing"));
        ++writes;
        doc->Write(s.node, s.position, bytes.constData(), static_cast<std::size_t>(bytes.size()));
        s.position += static_cast<std::uint32_t>(bytes.size());
    }

    // Makes the read-ahead hold the bytes at the slot's position; false at the end.
    bool FillAhead(StreamSlot& s, std::uint64_t size)
    {
        constexpr qsizetype kAhead = 64 << 10;
        const std::uint64_t pos = s.position;
        if (s.aheadStamp == writes && pos >= s.aheadAt && pos < s.aheadAt + static_cast<std::uint64_t>(s.ahead.size()))
            return true;
        if (pos >= size)
            return false;
        s.ahead.resize(static_cast<qsizetype>(std::min<std::uint64_t>(kAhead, size - pos)));
        const std::size_t got = doc->Read(s.node, pos, s.ahead.data(), static_cast<std::size_t>(s.ahead.size()));
        s.ahead.resize(static_cast<qsizetype>(got));
        s.aheadAt = pos;
        s.aheadStamp = writes;
        return got > 0;
    }
};

// Runs one operation: a failure becomes the component's error, or with ErrorToEvent set,
// the StorageError signal and the empty result.
template <class R, class F>
R Storage::Run(R empty, F&& body)
{
    auto report = [&](const StorageFailure& failure) -> R {
        if (!d->errorToEvent)
            throw failure;
        emit StorageError(static_cast<std::int16_t>(failure.number()), failure.text());
        return empty;
    };
    try {
        return body();
    } catch (const StorageFailure& f) {
        return report(f);
    } catch (const cfb::Failure& f) {
        const int number = NumberForStatus(static_cast<std::uint32_t>(f.status()));
        return report(StorageFailure(number, ErrorText(number), QString::fromStdString(f.what())));
    } catch (const std::bad_alloc&) {
        return report(Failure(errors::InsufficientMemory));
    }
}

Storage::Storage(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {}

Storage::~Storage()
{
    // Direct mode promises changes in the file; one still in an open stream goes there too.
    if (d->doc) {
        try {
            d->CommitIfDirect();
            d->doc->Flush();
        } catch (...) {
        }
    }
}

// Settings.

QString Storage::PathSeparator() const { return d->separator; }
void Storage::setPathSeparator(const QString& separator) { d->separator = separator; }
bool Storage::ErrorToEvent() const { return d->errorToEvent; }
void Storage::setErrorToEvent(bool on) { d->errorToEvent = on; }
std::int16_t Storage::SaveMode() const { return d->saveMode; }
void Storage::setSaveMode(std::int16_t mode) { d->saveMode = mode == 0 ? 0 : 1; }
std::int16_t Storage::FlagReadWrite() const { return d->flagReadWrite; }
void Storage::setFlagReadWrite(std::int16_t flag) { d->flagReadWrite = flag; }
std::int16_t Storage::FlagShare() const { return d->flagShare; }
void Storage::setFlagShare(std::int16_t flag) { d->flagShare = flag; }

// The document.

void Storage::Open(const QString& fileName)
{
    Run(0, [&] {
        if (d->doc)
            throw Failure(errors::DocumentAlreadyOpen);
        if (d->flagReadWrite != 0 && d->flagReadWrite != 2)
            throw Failure(errors::InvalidFlag, QStringLiteral("FlagReadWrite %1: 0 or 2").arg(d->flagReadWrite));
        if (d->flagShare != 1)
            throw Failure(errors::InvalidFlag, QStringLiteral("FlagShare %1: only 1 (exclusive)").arg(d->flagShare));
        if (fileName.isEmpty())
            throw Failure(errors::InvalidFilename, QStringLiteral("no file name"));
        const std::string path = LocalPath(fileName);
        const bool writable = d->flagReadWrite == 2;
        const bool transacted = d->saveMode != 0;

        cfb::File file;
        bool created = false;
        for (int attempt = 0; !file.IsOpen(); ++attempt) {
            try {
                // Readers share a file; a writer has it alone.
                file = cfb::File::OpenLocked(path, writable,
                                             writable ? cfb::File::Lock::Exclusive : cfb::File::Lock::Shared);
            } catch (const cfb::IoFailure& f) {
                if (f.status() != cfb::Status::FileNotFound || !writable || attempt > 10)
                    throw;
                // Created exclusively and locked at once: of two processes creating the
                // same document, one wins and the other finds it locked.
                const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                if (fd < 0) {
                    if (errno == EEXIST)
                        continue;
                    cfb::ThrowIo(errno, true, "creating '" + path + "'");
                }
                if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                    ::close(fd);
                    continue;
                }
                file = cfb::File::Adopt(fd, path);
                created = true;
            }
        }

        std::uint8_t head[8] = {};
        const std::uint64_t size = file.Size();
        if (size >= sizeof head)
            file.ReadAt(0, head, sizeof head);
        // Holding the lock, nobody saves this document now: a save file of it is stale.
        cfb::RemoveStaleSaves(path);
        std::unique_ptr<cfb::Document> doc;
        if (cfb::Header::HasSignature(head, size)) {
            doc = cfb::Document::Load(std::move(file));
            if (writable)
                doc->CutTail();
        } else {
            if (!writable)
                throw Failure(errors::FileAlreadyExists,
                              QStringLiteral("'%1' is not a compound file and cannot be made one read only").arg(fileName));
            // Not a compound file: it becomes one, its bytes kept in the stream CONTENTS.
            std::vector<char> former(size);
            if (size > 0)
                file.ReadAt(0, former.data(), former.size());
            doc = cfb::Document::CreateEmpty(std::move(file));
            if (size > 0) {
                const NodeId contents = doc->CreateStream(cfb::kRootNode, QStringLiteral("CONTENTS"));
                doc->SetContent(contents, std::move(former));
            }
            // An empty file becomes a compound file at once; converted bytes wait for a
            // save in transacted mode, so Close leaves the original as it was.
            if (size == 0 || !transacted) {
                try {
                    doc->SaveTo(path, ModeOf(path), true);
                } catch (...) {
                    if (created)
                        ::unlink(path.c_str());
                    throw;
                }
            }
        }

        d->doc = std::move(doc);
        d->filePath = path;
        d->named = true;
        d->writable = writable;
        d->transacted = transacted;
        d->current = cfb::kRootNode;
        d->streams.clear();
        d->EndListing();
        d->dirInfo = 0;
        return 0;
    });
}

void Storage::Close()
{
    Run(0, [&] {
        d->Doc();
        d->EndListing();
        d->streams.clear();
        // The document goes whatever the last commit does: a failure is reported once,
        // not by every later Close while the file stays locked.
        struct Release {
            Private* d;
            ~Release()
            {
                d->doc.reset(); // drops pending changes and the lock
                d->named = false;
                d->filePath.clear();
                d->current = cfb::kRootNode;
            }
        } release{d.get()};
        d->CommitIfDirect();
        d->doc->Flush();
        return 0;
    });
}

bool Storage::Opened() const { return d->doc != nullptr; }

bool Storage::Named() const { return d->named; }

bool Storage::HasChanges() const { return d->doc && d->doc->HasChanges(); }

void Storage::Save()
{
    Run(0, [&] {
        d->Doc();
        if (!d->named)
            throw Failure(errors::DocumentUnnamed);
        if (!d->streams.empty())
            throw Failure(errors::AnyStreamIsOpen);
        d->EndListing();
        d->current = cfb::kRootNode;
        if (d->writable && d->doc->HasChanges())
            d->Commit();
        d->doc->Flush(); // direct mode: what its changes wrote, on the disk now
        return 0;
    });
}

void Storage::SaveAs(const QString& fileName)
{
    Run(0, [&] {
        d->Doc();
        if (!d->streams.empty())
            throw Failure(errors::AnyStreamIsOpen);
        if (fileName.isEmpty())
            throw Failure(errors::InvalidFilename, QStringLiteral("no file name"));
        d->EndListing();
        d->current = cfb::kRootNode;
        const std::string target = LocalPath(fileName);
        if (d->doc->BackingFile().IsSameFileAs(target)) {
            if (d->writable && d->doc->HasChanges())
                d->Commit();
            return 0;
        }
        const cfb::File held = LockTarget(target);
        d->doc->SaveTo(target, ModeOf(target), true);
        d->filePath = target;
        d->named = true;
        return 0;
    });
}

void Storage::Compress(const QString& fileName)
{
    Run(0, [&] {
        d->Doc();
        if (fileName.isEmpty())
            throw Failure(errors::InvalidFilename, QStringLiteral("no file name"));
        d->EndListing();
        const std::string target = LocalPath(fileName);
        // Our own file is held by this document; replacing it under the document would
        // leave the new file unlocked and the saved state changed without a Save.
        if (d->doc->BackingFile().IsSameFileAs(target))
            throw Failure(errors::LockViolation, QStringLiteral("'%1' is this document's own file").arg(fileName));
        const cfb::File held = LockTarget(target);
        d->doc->SaveTo(target, ModeOf(target), false);
        return 0;
    });
}

// Storages.

void Storage::MkDir(const QString& path)
{
    Run(0, [&] {
        d->Doc();
        d->EndListing();
        const auto [parent, name] = d->ResolveElement(path);
        d->RequireWritable(QStringLiteral("MkDir '%1'").arg(path));
        d->doc->CreateStorage(parent, name);
        d->CommitIfDirect();
        return 0;
    });
}

void Storage::ChDir(const QString& path)
{
    Run(0, [&] {
        d->Doc();
        d->EndListing();
        if (path.isEmpty())
            return 0;
        // Steps already taken stay taken when a later one fails.
        for (const QString& c : d->Components(path))
            d->current = d->Step(d->current, c);
        return 0;
    });
}

void Storage::Del(const QString& path)
{
    Run(0, [&] {
        d->Doc();
        d->EndListing();
        const auto [parent, name] = d->ResolveElement(path);
        const auto node = d->doc->Find(parent, name);
        if (!node)
            throw Failure(errors::FileNotFound, QStringLiteral("no element '%1'").arg(path));
        d->RequireWritable(QStringLiteral("Del '%1'").arg(path));
        // Removing what is in use would leave open streams or the current storage
        // pointing at nothing.
        if (d->doc->IsInside(d->current, *node))
            throw Failure(errors::AccessDenied, QStringLiteral("'%1' holds the current storage").arg(path));
        for (const auto& [nr, s] : d->streams)
            if (d->doc->IsInside(s.node, *node))
                throw Failure(errors::AccessDenied, QStringLiteral("'%1' holds open stream %2").arg(path).arg(nr));
        ++d->writes;
        d->doc->Remove(*node);
        d->CommitIfDirect();
        return 0;
    });
}

QString Storage::Dir(const QString& path)
{
    return Run(QString(), [&] {
        d->Doc();
        if (!path.isEmpty()) {
            d->EndListing();
            const NodeId storage = d->ResolveStorage(path);
            const auto& kids = d->doc->Children(storage);
            d->listing.items.assign(kids.begin(), kids.end());
            d->listing.running = true;
        }
        auto& l = d->listing;
        while (l.running && l.next < l.items.size()) {
            const NodeId id = l.items[l.next++];
            if (!d->doc->IsAlive(id))
                continue;
            d->dirInfo = d->doc->IsStorage(id) ? 1 : 2;
            return d->doc->Name(id);
        }
        d->EndListing();
        d->dirInfo = 0;
        return QString();
    });
}

std::int16_t Storage::DirInfo() const { return d->dirInfo; }

// Streams.

std::int16_t Storage::FreeStream()
{
    return Run<std::int16_t>(0, [&] {
        d->Doc();
        return d->NextFreeNumber();
    });
}

void Storage::OpenStream(std::int16_t streamNr, const QString& streamName)
{
    Run(0, [&] {
        d->Doc();
        if (streamNr < 1)
            throw Failure(errors::InvalidStreamNumber, QString::number(streamNr));
        if (d->streams.count(streamNr))
            throw Failure(errors::StreamAlreadyOpen, QString::number(streamNr));
        const NodeId node = d->OpenOrCreate(streamName);
        StreamSlot& slot = d->streams[streamNr];
        slot = StreamSlot();
        slot.node = node;
        return 0;
    });
}

void Storage::CloseStream(std::int16_t streamNr)
{
    Run(0, [&] {
        d->Doc();
        if (streamNr < 0)
            throw Failure(errors::InvalidStreamNumber, QString::number(streamNr));
        if (streamNr == 0)
            d->streams.clear();
        else if (d->streams.erase(streamNr) == 0)
            throw Failure(errors::StreamNotOpen, QString::number(streamNr));
        d->CommitIfDirect();
        return 0;
    });
}

void Storage::WriteLine(std::int16_t streamNr, const QString& text)
{
    Run(0, [&] {
        StreamSlot& s = d->Stream(streamNr);
        QByteArray bytes = platform::BytesFromText(text);
        bytes.append('\n');
        d->WriteBytes(s, bytes);
        return 0;
    });
}

void Storage::WriteData(std::int16_t streamNr, const QString& data, std::int32_t length)
{
    Run(0, [&] {
        StreamSlot& s = d->Stream(streamNr);
        // More than the data holds would write bytes nobody gave.
        if (length < 0 || length > data.size())
            throw Failure(errors::InvalidParameter,
                          QStringLiteral("length %1 for %2 characters of data").arg(length).arg(data.size()));
        d->WriteBytes(s, platform::BytesFromText(length == data.size() ? data : data.left(length)));
        return 0;
    });
}

bool Storage::Eof(std::int16_t streamNr)
{
    return Run(false, [&] {
        const StreamSlot& s = d->Stream(streamNr);
        return s.position >= d->doc->Size(s.node);
    });
}

QString Storage::LineInput(std::int16_t streamNr)
{
    return Run(QString(), [&] {
        StreamSlot& s = d->Stream(streamNr);
        const std::uint64_t size = d->doc->Size(s.node);
        QByteArray line;
        while (s.position < size && d->FillAhead(s, size)) {
            const qsizetype from = static_cast<qsizetype>(s.position - s.aheadAt);
            const qsizetype avail = std::min<qsizetype>(s.ahead.size() - from,
                                                        static_cast<qsizetype>(size - s.position));
            const char* p = s.ahead.constData() + from;
            const auto* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(avail)));
            const qsizetype take = nl ? nl - p : avail;
            // CR is dropped wherever it stands.
            for (qsizetype i = 0; i < take;) {
                const auto* cr = static_cast<const char*>(std::memchr(p + i, '\r', static_cast<std::size_t>(take - i)));
                const qsizetype stop = cr ? cr - p : take;
                line.append(p + i, stop - i);
                i = stop + 1;
            }
            s.position += static_cast<std::uint32_t>(take + (nl ? 1 : 0));
            if (nl)
                break;
        }
        return platform::TextFromBytes(line);
    });
}

std::uint32_t Storage::Length(std::int16_t streamNr)
{
    return Run<std::uint32_t>(0, [&] {
        const StreamSlot& s = d->Stream(streamNr);
        const std::uint64_t size = d->doc->Size(s.node);
        return static_cast<std::uint32_t>(size > 0xFFFFFFFFu ? 0xFFFFFFFFu : size);
    });
}

QString Storage::Input(std::int16_t streamNr, std::int32_t count)
{
    return Run(QString(), [&] {
        StreamSlot& s = d->Stream(streamNr);
        if (count < 0)
            throw Failure(errors::StgInvalidParameter, QStringLiteral("Input of %1 bytes").arg(count));
        const std::uint64_t size = d->doc->Size(s.node);
        const std::uint64_t left = s.position < size ? size - s.position : 0;
        const auto n = static_cast<qsizetype>(std::min<std::uint64_t>(left, static_cast<std::uint64_t>(count)));
        // Read straight into the result and widened there.
        QString text(n, Qt::Uninitialized);
        std::size_t got = 0;
        const auto want = static_cast<std::size_t>(n);
        if (want >= kSplitReadBytes) {
            // Half A's bytes go to [h, 2h) and widen into [0, 2h); half B's to
            // [n + h, 2n) and widen into [2h, 2n). The stream's chain is followed first,
            // so that the two reads share it without changing it.
            const cfb::Document& doc = *d->doc;
            doc.Check(s.node);
            auto* chars = reinterpret_cast<char16_t*>(text.data());
            auto* bytes = reinterpret_cast<unsigned char*>(chars);
            const std::size_t h = want / 2;
            const std::uint64_t at = s.position;
            std::packaged_task<std::size_t()> half([&] {
                const std::size_t m = doc.Read(s.node, at + h, bytes + want + h, want - h);
                WidenForward(bytes + want + h, chars + h, m);
                return m;
            });
            std::future<std::size_t> second = half.get_future();
            // A busy helper thread is not waited for: this thread reads that half too.
            if (!ReadHelpers().tryStart([&half] { half(); }))
                half();
            std::size_t first = 0;
            try {
                first = doc.Read(s.node, at, bytes + h, h);
            } catch (...) {
                second.wait();
                throw;
            }
            WidenForward(bytes + h, chars, first);
            const std::size_t rest = second.get();
            // The size was taken from the stream itself, so a short half means the file
            // changed under us; keep only what was read in one piece.
            got = first < h ? first : h + rest;
        } else {
            got = d->doc->Read(s.node, s.position, text.data(), want);
            WidenInPlace(text.data(), got);
        }
        text.truncate(static_cast<qsizetype>(got));
        s.position += static_cast<std::uint32_t>(got);
        return text;
    });
}

void Storage::FileToStream(const QString& fileName, const QString& streamName)
{
    Run(0, [&] {
        d->Doc();
        // A regular file, or a pipe, which ends when its writer closes it; a device may
        // never end. Opened without blocking, so that a pipe without a writer cannot hang
        // us: its first bytes are waited for a while only.
        const int fd = fileName.isEmpty()
                           ? -1
                           : ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            throw Failure(errors::InvalidFilename, QStringLiteral("cannot read '%1'").arg(fileName));
        struct Closer {
            int fd;
            ~Closer() { ::close(fd); }
        } closer{fd};
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode)))
            throw Failure(errors::InvalidFilename, QStringLiteral("'%1' is neither a regular file nor a pipe").arg(fileName));
        if (S_ISFIFO(st.st_mode)) {
            try {
                cfb::AwaitPipe(fd, QFile::encodeName(fileName).toStdString());
            } catch (const cfb::IoFailure& f) {
                throw Failure(errors::InvalidFilename, QString::fromStdString(f.what()));
            }
        }
        (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        d->NextFreeNumber();
        const NodeId node = d->OpenOrCreate(streamName);
        d->RequireWritable(QStringLiteral("FileToStream"));
        // Straight from the file into the pending contents, the kernel copying where it can.
        try {
            ++d->writes;
            d->doc->SetContentFromFile(node, fd);
        } catch (const cfb::IoFailure& f) {
            if (f.status() != cfb::Status::ReadFault)
                throw;
            throw Failure(errors::InvalidFilename, QStringLiteral("reading '%1': %2").arg(fileName, QString::fromStdString(f.what())));
        }
        d->CommitIfDirect();
        return 0;
    });
}

void Storage::BytesToStream(const QByteArray& bytes, const QString& streamName, const QString& what)
{
    Run(0, [&] {
        d->Doc();
        d->NextFreeNumber();
        const NodeId node = d->OpenOrCreate(streamName);
        d->RequireWritable(what);
        ++d->writes;
        d->doc->SetContent(node, bytes.constData(), static_cast<std::size_t>(bytes.size()));
        d->CommitIfDirect();
        return 0;
    });
}

QByteArray Storage::StreamToBytes(const QString& streamName)
{
    return Run(QByteArray(), [&] {
        d->Doc();
        d->NextFreeNumber();
        // Opened as OpenStream opens: a missing stream is created (read-write) and
        // yields no bytes.
        const NodeId node = d->OpenOrCreate(streamName);
        d->CommitIfDirect();
        QByteArray bytes(static_cast<qsizetype>(d->doc->Size(node)), Qt::Uninitialized);
        d->doc->Read(node, 0, bytes.data(), static_cast<std::size_t>(bytes.size()));
        return bytes;
    });
}

} // namespace storage
