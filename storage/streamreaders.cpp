// SPDX-License-Identifier: MIT
#include "streamreaders.h"

#include <QMetaObject>

#include <exception>

namespace storage {

namespace {

// Notices failures that the component reports as events (ErrorToEvent), where an
// operation returns an empty result instead of throwing: a reading loop must stop then,
// or Eof's empty answer (false) would keep it going for ever.
class FailureWatch {
public:
    // The lambda keeps `this`, so the watch must live as long as every storage call it checks; the
    // destructor cuts the connection before the object goes away, and only StorageError signals
    // raised in between are noticed.
    explicit FailureWatch(Storage& storage)
        : connection_(QObject::connect(&storage, &Storage::StorageError, [this] { failed_ = true; }))
    {
    }
    ~FailureWatch() { QObject::disconnect(connection_); }
    // Turns a noticed event into an exception, so the caller's catch-all ends the read just as it
    // would for a thrown StorageFailure.
    void Check() const
    {
        if (failed_)
            throw std::runtime_error("storage error");
    }

private:
    bool failed_ = false;
    QMetaObject::Connection connection_;
};

// Example: folder "INFO" and stream "Version" give "INFO\Version"; the backslash is written here
// whatever PathSeparator is set to.
QString PathOf(const QString& folder, const QString& stream) { return folder + u'\\' + stream; }

template <class F>
QString ReadStream(Storage& storage, const QString& folder, const QString& stream, F&& read)
{
    FailureWatch watch(storage);
    // Stays 0 until FreeStream succeeds, so the close below is skipped when no stream number was
    // handed out, but still runs when OpenStream or the read fails after that.
    std::int16_t nr = 0;
    QString result;
    try {
        nr = storage.FreeStream();
        watch.Check();
        storage.OpenStream(nr, PathOf(folder, stream));
        watch.Check();
        result = read(nr, watch);
    } catch (...) {
        // Any failure, thrown or raised as an event, discards what was read so far: the caller
        // gets an empty string, never part of a stream.
        result = QString();
    }
    // The close has its own try, and its failure is ignored, so a result already read survives a
    // failing CloseStream.
    try {
        if (nr > 0)
            storage.CloseStream(nr);
    } catch (...) {
    }
    return result;
}

} // namespace

QString ReadStreamText(Storage& storage, const QString& folder, const QString& stream)
{
    return ReadStream(storage, folder, stream, [&](std::int16_t nr, const FailureWatch& watch) {
        QString text;
        for (;;) {
            const bool eof = storage.Eof(nr);
            watch.Check();
            if (eof)
                break;
            text += storage.LineInput(nr);
            watch.Check();
            text += QStringLiteral("\r\n");
        }
        // Every line got CR LF after it, so dropping two characters removes only the last break:
        // lines "a" and "b" become "a\r\nb\r\n", then "a\r\nb"; an empty stream stays empty.
        text.chop(2);
        return text;
    });
}

QString ReadStreamData(Storage& storage, const QString& folder, const QString& stream)
{
    return ReadStream(storage, folder, stream, [&](std::int16_t nr, const FailureWatch& watch) {
        const std::uint32_t length = storage.Length(nr);
        watch.Check();
        // Input counts in a signed 32-bit number; longer streams are read in pieces.
        QString data;
        for (std::uint64_t left = length; left > 0;) {
            // Each piece is at most 0x40000000 characters, which fits Input's signed count: a
            // length of 0x50000000 is read as 0x40000000, then 0x10000000.
            const auto piece = static_cast<std::int32_t>(std::min<std::uint64_t>(left, 0x40000000u));
            const QString part = storage.Input(nr, piece);
            watch.Check();
            // An empty piece ends the loop before `left` reaches zero, so a stream shorter than
            // Length reported cannot loop for ever.
            if (part.isEmpty())
                break;
            data += part;
            // Subtracts what Input returned, not what was asked for, so a short piece leads to
            // another request for the rest.
            left -= static_cast<std::uint64_t>(part.size());
        }
        return data;
    });
}

bool ReadStreamBytes(Storage& storage, const QString& folder, const QString& stream, QByteArray& bytes)
{
    FailureWatch watch(storage);
    try {
        // The result goes into a local and reaches `bytes` only after Check, so `bytes` never
        // holds data from a call that raised the event.
        QByteArray read = storage.StreamToBytes(PathOf(folder, stream));
        watch.Check();
        bytes = std::move(read);
        return true;
    } catch (...) {
    }
    // Reached only on failure: `bytes` is emptied, whatever the caller passed in.
    bytes.clear();
    return false;
}

bool CheckResourceVersion(Storage& storage)
{
    // An exact comparison; a missing stream or any failure gives empty text and so false.
    return ReadStreamText(storage, QStringLiteral("INFO"), QStringLiteral("Version")) == u"Velmora Hintbox 1.0";
}

} // namespace storage
