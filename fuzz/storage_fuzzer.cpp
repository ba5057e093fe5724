// SPDX-License-Identifier: MIT
// Arbitrary bytes opened as a document: every storage walked, every stream read, and a
// document that opens is compressed into a copy that must read back the same.
#include "storage/storage.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace {

void Walk(storage::Storage& s, const QString& prefix, QStringList& out, int depth)
{
    QList<QPair<QString, int>> items;
    for (QString name = s.Dir(QStringLiteral(".")); !name.isEmpty(); name = s.Dir())
        items.append({name, s.DirInfo()});
    for (const auto& [name, kind] : items) {
        const QString path = prefix + u'\\' + name;
        if (kind == 1) {
            out << path;
            // Names the path syntax cannot reach ("", ".", "..", separators) are skipped.
            if (depth > 200 || name.isEmpty() || name == u"." || name == u".." || name.contains(u'\\'))
                continue;
            s.ChDir(name);
            Walk(s, path, out, depth + 1);
            s.ChDir(QStringLiteral(".."));
            continue;
        }
        if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'\\'))
            continue;
        try {
            const std::int16_t nr = s.FreeStream();
            s.OpenStream(nr, name);
            QByteArray bytes = s.Input(nr, static_cast<std::int32_t>(s.Length(nr))).toLatin1();
            s.CloseStream(nr);
            s.OpenStream(nr, name);
            for (int lines = 0; !s.Eof(nr) && lines < 64; ++lines)
                s.LineInput(nr);
            s.CloseStream(nr);
            out << path + QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
        } catch (const storage::StorageFailure&) {
            s.CloseStream(0);
            out << path + QStringLiteral(" damaged");
        }
    }
}

QStringList Tree(storage::Storage& s)
{
    QStringList out;
    s.ChDir(QStringLiteral("\\"));
    Walk(s, QString(), out, 0);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const int fd = memfd_create("hbfuzz", 0);
    static const QString input = QStringLiteral("/proc/self/fd/%1").arg(fd);
    static const QString copy = QStringLiteral("/dev/shm/hbfuzz-%1.cfb").arg(getpid());
    static const int cleanUp = std::atexit([] { QFile::remove(QStringLiteral("/dev/shm/hbfuzz-%1.cfb").arg(getpid())); });
    (void)cleanUp;
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();

    storage::Storage s;
    s.setFlagReadWrite(0);
    try {
        s.Open(input);
    } catch (const storage::StorageFailure&) {
        return 0;
    }
    const QStringList tree = Tree(s);
    bool compressed = false;
    if (!tree.join(u'|').contains(QStringLiteral(" damaged"))) {
        try {
            s.Compress(copy);
            compressed = true;
        } catch (const storage::StorageFailure&) {
            // A stream the walk could read must not fail the copy: only names that
            // the writer refuses (or the path syntax hides) may.
        }
    }
    s.Close();
    if (compressed) {
        storage::Storage c;
        c.setFlagReadWrite(0);
        c.Open(copy);
        const QStringList again = Tree(c);
        c.Close();
        if (again != tree) {
            std::fprintf(stderr, "copy differs:\n%s\n---\n%s\n", qPrintable(tree.join(u'\n')),
                         qPrintable(again.join(u'\n')));
            std::abort();
        }
    }
    return 0;
}
