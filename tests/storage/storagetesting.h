// SPDX-License-Identifier: MIT
#pragma once

// Helpers the storage tests share: scratch files, whole-tree listings and the outside
// reader.

#include "storage/cfb/document.h"
#include "storage/storage.h"
#include "tests/support/testing.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include <fcntl.h>

namespace storage_testing {

inline QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

inline QByteArray Bytes(const QString& text) { return text.toLatin1(); }
inline QString Text(const QByteArray& bytes) { return QString::fromLatin1(bytes); }

// Runs an operation and gives the number of the error it raised (0 for none).
inline int ErrorOf(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const storage::StorageFailure& f) {
        return f.number();
    }
    return 0;
}

// The number and the detail of the error an operation raised ({0, ""} for none).
inline std::pair<int, QString> FailureOf(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const storage::StorageFailure& f) {
        return {f.number(), f.detail()};
    }
    return {0, QString()};
}

inline QString DetailOf(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const storage::StorageFailure& f) {
        return f.detail();
    }
    return QString();
}

// Every element below the current storage, in the component's listing order:
// "path|S|0|" for storages, "path|F|size|sha1" for streams (the outside reader's form).
inline void ListTree(storage::Storage& s, const QString& prefix, QStringList& out)
{
    QList<QPair<QString, int>> items;
    for (QString name = s.Dir(QStringLiteral(".")); !name.isEmpty(); name = s.Dir())
        items.append({name, s.DirInfo()});
    for (const auto& [name, kind] : items) {
        const QString path = prefix.isEmpty() ? name : prefix + u'\\' + name;
        if (kind == 1) {
            out << path + QStringLiteral("|S|0|");
            s.ChDir(name);
            ListTree(s, path, out);
            s.ChDir(QStringLiteral(".."));
        } else {
            const std::int16_t nr = s.FreeStream();
            s.OpenStream(nr, name);
            const QByteArray bytes = Bytes(s.Input(nr, static_cast<std::int32_t>(s.Length(nr))));
            s.CloseStream(nr);
            out << QStringLiteral("%1|F|%2|%3")
                       .arg(path)
                       .arg(bytes.size())
                       .arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()));
        }
    }
}

inline QStringList TreeOf(storage::Storage& s)
{
    QStringList out;
    s.ChDir(QStringLiteral("\\"));
    ListTree(s, QString(), out);
    return out;
}

// Opens a file read only and lists it.
inline QStringList TreeOfFile(const QString& path)
{
    storage::Storage s;
    s.setFlagReadWrite(0);
    s.Open(path);
    QStringList tree = TreeOf(s);
    s.Close();
    return tree;
}

// The tree of a file that an instance may hold open: read through the codec, without
// the lock. Same form as TreeOf.
inline QStringList PeekTree(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    auto doc = cfb::Document::Load(cfb::File::Adopt(fd, path.toStdString()));
    QStringList out;
    std::function<void(cfb::NodeId, const QString&)> walk = [&](cfb::NodeId at, const QString& prefix) {
        for (cfb::NodeId c : doc->Children(at)) {
            const QString p = prefix.isEmpty() ? doc->Name(c) : prefix + u'\\' + doc->Name(c);
            if (doc->IsStorage(c)) {
                out << p + QStringLiteral("|S|0|");
                walk(c, p);
            } else {
                QByteArray bytes(static_cast<qsizetype>(doc->Size(c)), '\0');
                doc->Read(c, 0, bytes.data(), static_cast<std::size_t>(bytes.size()));
                out << QStringLiteral("%1|F|%2|%3")
                           .arg(p)
                           .arg(bytes.size())
                           .arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()));
            }
        }
    };
    walk(cfb::kRootNode, QString());
    return out;
}

// Waits until `condition` holds: a direct-mode change reaches the file moments after the
// call that makes it, once what it wrote is on the disk. A file that fails to read while
// it is being written counts as not yet. False when it never holds.
inline bool Eventually(const std::function<bool()>& condition)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        try {
            if (condition())
                return true;
        } catch (const std::exception&) {
        }
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The outside reader's view of a file (see olecheck.py).
inline QStringList OleCheck(const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(QStringLiteral(HB_DEBIAN_PYTHON), QStringList{QStringLiteral(HB_OLECHECK)} + args);
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitCode();
    const QString err = QString::fromUtf8(p.readAllStandardError());
    if (!err.isEmpty())
        ADD_FAILURE() << err.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Writes one stream with the given bytes through the component.
inline void PutStream(storage::Storage& s, const QString& path, const QByteArray& bytes)
{
    const std::int16_t nr = s.FreeStream();
    s.OpenStream(nr, path);
    s.WriteData(nr, Text(bytes), static_cast<std::int32_t>(bytes.size()));
    s.CloseStream(nr);
}

inline QByteArray GetStream(storage::Storage& s, const QString& path)
{
    const std::int16_t nr = s.FreeStream();
    s.OpenStream(nr, path);
    const QByteArray bytes = Bytes(s.Input(nr, static_cast<std::int32_t>(s.Length(nr))));
    s.CloseStream(nr);
    return bytes;
}

// Bytes 0..255 repeated, so that every byte value and the zero byte are in it.
inline QByteArray Pattern(qsizetype n, int seed = 0)
{
    QByteArray b(n, '\0');
    for (qsizetype i = 0; i < n; ++i)
        b[i] = static_cast<char>((i * 7 + seed + i / 251) & 0xFF);
    return b;
}

} // namespace storage_testing
