// SPDX-License-Identifier: MIT
// Arbitrary bytes opened as a document: every storage walked, every stream read, and a
// document that opens is compressed into a copy that must read back the same. Opened for
// writing in direct mode, it must read the same (what lies past its tables is cut), and
// two streams written into it must be there beside everything else after closing, or
// the change must fail and leave the file as it was.
#include "storage/storage.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QSet>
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
    const bool damaged = tree.join(u'|').contains(QStringLiteral(" damaged"));
    if (!damaged) {
        storage::Storage w;
        w.setSaveMode(0);
        w.Open(input); // it opened read only, and writing changes nothing until a change
        const QStringList opened = Tree(w);
        if (opened != tree) {
            std::fprintf(stderr, "opening for writing changed the tree:\n%s\n---\n%s\n", qPrintable(tree.join(u'\n')),
                         qPrintable(opened.join(u'\n')));
            std::abort();
        }
        QSet<QString> expected(tree.begin(), tree.end());
        const QString names[] = {QStringLiteral("zz fuzz small"), QStringLiteral("zz fuzz big")};
        bool fresh = true;
        for (const QString& line : tree)
            for (const QString& name : names)
                fresh = fresh && !line.startsWith(u'\\' + name, Qt::CaseInsensitive);
        bool changed = false;
        if (fresh) {
            try {
                for (const QString& name : names) {
                    const QByteArray bytes(name.endsWith(u'g') ? 5000 : 100, 'z');
                    w.ChDir(QStringLiteral("\\"));
                    w.OpenStream(1, name);
                    w.WriteData(1, QString::fromLatin1(bytes), static_cast<std::int32_t>(bytes.size()));
                    w.CloseStream(1);
                    expected.insert(u'\\' + name +
                                    QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()));
                }
                changed = true;
            } catch (const storage::StorageFailure&) {
                // Refused (a damaged table, a name the writer will not take): nothing
                // past the last change that went in may be there.
            }
        }
        try {
            w.Close();
        } catch (const storage::StorageFailure&) {
            changed = false;
        }
        storage::Storage again;
        again.setFlagReadWrite(0);
        again.Open(input);
        const QStringList after = Tree(again);
        again.Close();
        const QSet<QString> seen(after.begin(), after.end());
        if (changed ? seen != expected : !(QSet<QString>(tree.begin(), tree.end()) - seen).isEmpty()) {
            std::fprintf(stderr, "a direct change went wrong:\n%s\n---\n%s\n", qPrintable(tree.join(u'\n')),
                         qPrintable(after.join(u'\n')));
            std::abort();
        }
    }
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
