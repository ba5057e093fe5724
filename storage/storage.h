// SPDX-License-Identifier: MIT
#pragma once

// The Storage component: one compound file presented as storages (directories) and
// numbered streams (open files). Every failure throws StorageFailure with the component's
// number and text, unless ErrorToEvent is set, in which case the StorageError signal is
// raised instead and the operation returns an empty result.
//
// Text crosses this interface one character per byte (Latin-1, see platform/bytetext.h).
//
// Readers share a file, a writer has it alone; direct mode writes a stream's new bytes at
// its CloseStream and orders every change onto the disk with flushes. docs/storage.md
// tells what a crash or a power cut can take.

#include "platform/error.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

namespace platform {
class Picture;
}

namespace storage {

class StorageFailure : public platform::Error {
public:
    using platform::Error::Error;
    StorageFailure(int number, QString text, QString detail)
        : platform::Error(number, std::move(text)), detail_(std::move(detail)) {}

    // What exactly went wrong, for logs and tests: the structure, what was expected and
    // what was found. Hosts see only number() and text().
    const QString& detail() const noexcept { return detail_; }

private:
    QString detail_;
};

class Storage : public QObject {
    Q_OBJECT

public:
    explicit Storage(QObject* parent = nullptr);
    ~Storage() override;

    // Settings.
    QString PathSeparator() const;
    void setPathSeparator(const QString& separator);
    bool ErrorToEvent() const;
    void setErrorToEvent(bool on);
    std::int16_t SaveMode() const;           // 0 direct, 1 transacted
    void setSaveMode(std::int16_t mode);      // any value but 0 is stored as 1
    std::int16_t FlagReadWrite() const;       // 0 read only, 2 read and write
    void setFlagReadWrite(std::int16_t flag);
    std::int16_t FlagShare() const;           // 1: readers share a file, a writer has it alone
    void setFlagShare(std::int16_t flag);

    // The document.
    void Open(const QString& fileName);
    void Close();
    bool Opened() const;
    bool Named() const;
    // True when the open document holds changes that no Save has written yet.
    bool HasChanges() const;
    void Save();
    void SaveAs(const QString& fileName);
    void Compress(const QString& fileName);

    // Storages.
    void MkDir(const QString& path);
    void ChDir(const QString& path);
    void Del(const QString& path);
    QString Dir(const QString& path = QString());
    std::int16_t DirInfo() const;             // 1 storage, 2 stream

    // Streams.
    std::int16_t FreeStream();
    void OpenStream(std::int16_t streamNr, const QString& streamName);
    void CloseStream(std::int16_t streamNr);
    void WriteLine(std::int16_t streamNr, const QString& text);
    void WriteData(std::int16_t streamNr, const QString& data, std::int32_t length);
    bool Eof(std::int16_t streamNr);
    QString LineInput(std::int16_t streamNr);
    std::uint32_t Length(std::int16_t streamNr);
    QString Input(std::int16_t streamNr, std::int32_t count);
    void FileToStream(const QString& fileName, const QString& streamName);
    // Pictures need Qt Gui: these two live in the hbstorage_pictures library (pictures.cpp),
    // so that the component itself needs Qt Core only.
    void PictureToStream(const platform::Picture& picture, const QString& streamName);
    platform::Picture StreamToPicture(const QString& streamName);
    // What they stand on: the whole stream's bytes set and read, the stream opened as
    // OpenStream opens it. `what` names the operation in a refusal.
    void BytesToStream(const QByteArray& bytes, const QString& streamName, const QString& what);
    QByteArray StreamToBytes(const QString& streamName);

signals:
    void StorageError(std::int16_t ErrorNumber, const QString& ErrorName);

private:
    template <class R, class F>
    R Run(R empty, F&& body);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace storage
