// SPDX-License-Identifier: MIT
// Bytes as a script of changes to a new document, run on the component and on a plain
// model of storages and streams side by side (streams written, appended to, imported). Trees, bytes, listing order and error
// numbers must agree, also after saving, reopening and compressing; transacted and
// direct mode are both driven.
#include "storage/cfb/directory.h"
#include "storage/storage.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <unistd.h>

namespace {

// A node of the model: a storage with kids when storage is true, otherwise a stream whose bytes
// are data. Kids keep the order Insert gives them, which the listing check compares with the
// component's Dir order.
struct Node {
    QString name;
    bool storage = true;
    QByteArray data;
    std::vector<Node> kids; // in the container's order
};

// Matches a child when CompareNames returns 0, so a name that compares equal under the container's
// rules finds it whatever its spelling; null when none matches.
Node* Find(Node& at, const QString& name)
{
    for (Node& k : at.kids)
        if (cfb::CompareNames(k.name, name) == 0)
            return &k;
    return nullptr;
}

// Puts the node before the first child that CompareNames does not rank below it, so kids stay in
// that order while every insertion goes through here.
void Insert(Node& at, Node n)
{
    auto it = at.kids.begin();
    while (it != at.kids.end() && cfb::CompareNames(it->name, n.name) < 0)
        ++it;
    at.kids.insert(it, std::move(n));
}

// One line per entry, depth first: a storage as its path and a slash, followed by its children; a
// stream as path, '=' and the hex of its bytes, e.g. stream "a" under the root holding 01 02 gives
// \a=0102.
void Lines(const Node& at, const QString& prefix, QStringList& out)
{
    for (const Node& k : at.kids) {
        const QString p = prefix + u'\\' + k.name;
        out << p + (k.storage ? QStringLiteral("/") : QStringLiteral("=") + QString::fromLatin1(k.data.toHex()));
        if (k.storage)
            Lines(k, p, out);
    }
}

// The same lines read from the component, starting at its current storage. The whole listing is
// taken before any ChDir or stream read, so the Dir enumeration is finished before the current
// storage changes. Kind 1 is a storage; any other kind is read as a stream through number 1.
void Lines(storage::Storage& s, const QString& prefix, QStringList& out)
{
    QList<QPair<QString, int>> items;
    for (QString n = s.Dir(QStringLiteral(".")); !n.isEmpty(); n = s.Dir())
        items.append({n, s.DirInfo()});
    for (const auto& [name, kind] : items) {
        const QString p = prefix + u'\\' + name;
        if (kind == 1) {
            out << p + QStringLiteral("/");
            s.ChDir(name);
            Lines(s, p, out);
            s.ChDir(QStringLiteral(".."));
        } else {
            s.OpenStream(1, name);
            const QByteArray bytes = s.Input(1, static_cast<std::int32_t>(s.Length(1))).toLatin1();
            s.CloseStream(1);
            out << p + QStringLiteral("=") + QString::fromLatin1(bytes.toHex());
        }
    }
}

// Aborting makes the fuzzer keep the input that showed the mismatch.
[[noreturn]] void Differ(const char* what, const QString& ours, const QString& model)
{
    std::fprintf(stderr, "%s differs:\n%s\n--- model:\n%s\n", what, qPrintable(ours), qPrintable(model));
    std::abort();
}

// Returns the number of the StorageFailure the call throws, or 0 when it returns normally; other
// exceptions pass through.
int ErrorOf(const std::function<void()>& op)
{
    try {
        op();
    } catch (const storage::StorageFailure& f) {
        return f.number();
    }
    return 0;
}

// Pairs differing only in case or accent, names of 31 and 32 characters and one with a colon, so
// both IsValidName and CompareNames are driven by the script.
const QString kNames[] = {
    QStringLiteral("a"),  QStringLiteral("A"),  QStringLiteral("b"),   QStringLiteral("B"),
    QStringLiteral("ab"), QStringLiteral("aB"), QStringLiteral("Ab"),  QStringLiteral("ba"),
    QStringLiteral("_"),  QStringLiteral("\xE9"), QStringLiteral("\xC9"), QStringLiteral("zz"),
    QStringLiteral("abc"), QString(31, u'x'),   QString(32, u'y'),     QStringLiteral("a:b"),
};

// Hands out input bytes one at a time and 0 once they run out, so a script cut short still reads
// as whole steps.
struct Reader {
    const std::uint8_t* p;
    std::size_t n;
    std::uint8_t Take() { return n ? (--n, *p++) : 0; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One directory per process, made once and removed at exit; the document is deleted before
    // each input, so every run starts from a new file.
    static const QString dir = QStringLiteral("/dev/shm/hbops-%1").arg(getpid());
    static const bool made = QDir().mkpath(dir);
    static const int cleanUp = std::atexit([] { QDir(QStringLiteral("/dev/shm/hbops-%1").arg(getpid())).removeRecursively(); });
    (void)made;
    (void)cleanUp;
    const QString path = dir + QStringLiteral("/doc.anr");
    const QString copy = dir + QStringLiteral("/copy.anr");
    QFile::remove(path);

    Reader in{data, size};
    // The low bit of the first byte picks direct (save mode 0) or transacted (1).
    const bool direct = in.Take() & 1;
    storage::Storage s;
    s.setSaveMode(direct ? 0 : 1);
    s.Open(path);
    // current models what the component shows now; saved models what a transacted reopen brings
    // back.
    Node current, saved;
    std::vector<QString> where; // the current storage, from the root

    // Each name in where was pushed only after Find found it as a storage.
    auto here = [&]() -> Node& {
        Node* n = &current;
        for (const QString& w : where)
            n = Find(*n, w);
        return *n;
    };
    auto check = [&](const char* what, int got, int want) {
        if (got != want)
            Differ(what, QString::number(got), QString::number(want));
    };
    // Moves the component to the root; both sides must give the same lines in the same order.
    auto compareAll = [&](storage::Storage& st, const Node& model, const char* what) {
        QStringList ours, theirs;
        st.ChDir(QStringLiteral("\\"));
        Lines(st, QString(), ours);
        Lines(model, QString(), theirs);
        if (ours != theirs)
            Differ(what, ours.join(u'\n'), theirs.join(u'\n'));
    };

    // At most 64 steps; each takes an op byte and a name byte, some one more.
    for (int step = 0; step < 64 && in.n > 0; ++step) {
        const std::uint8_t op = in.Take() % 10;
        const QString name = kNames[in.Take() % std::size(kNames)];
        const bool valid = cfb::IsValidName(name);
        Node& at = here();
        Node* found = Find(at, name);
        switch (op) {
        case 0: { // MkDir
            // A refused name gives 1106 and an existing entry of either kind 1113; the model only
            // grows when the call must succeed.
            const int want = !valid ? 1106 : found ? 1113 : 0;
            check("MkDir", ErrorOf([&] { s.MkDir(name); }), want);
            if (want == 0)
                Insert(at, Node{name, true, {}, {}});
            break;
        }
        case 1: { // a stream written from the start
            // Below 9000 bytes, e.g. a byte of 3 gives 111; the content depends on step, so a
            // rewrite changes the bytes.
            const int length = in.Take() * 37 % 9000;
            QByteArray bytes(length, '\0');
            for (int i = 0; i < length; ++i)
                bytes[i] = static_cast<char>(i * 31 + step);
            // An existing stream opens and the written bytes become its whole content in the
            // model; an existing storage gives 1113.
            const int want = found ? (found->storage ? 1113 : 0) : (valid ? 0 : 1106);
            check("OpenStream", ErrorOf([&] { s.OpenStream(1, name); }), want);
            if (want == 0) {
                s.WriteData(1, QString::fromLatin1(bytes), length);
                s.CloseStream(1);
                if (found)
                    found->data = bytes;
                else
                    Insert(at, Node{name, false, bytes, {}});
            }
            break;
        }
        case 2: { // a line appended after reading to the end
            const int want = found ? (found->storage ? 1113 : 0) : (valid ? 0 : 1106);
            check("OpenStream", ErrorOf([&] { s.OpenStream(1, name); }), want);
            if (want == 0) {
                // Every line is read first so the write lands at the end; the model appends the
                // name and a line feed.
                while (!s.Eof(1))
                    s.LineInput(1);
                s.WriteLine(1, name);
                s.CloseStream(1);
                const QByteArray line = name.toLatin1() + '\n';
                if (found)
                    found->data += line;
                else
                    Insert(at, Node{name, false, line, {}});
            }
            break;
        }
        case 3: { // Del
            // Deleting a missing name must give 1102; on success the entry leaves the model at the
            // position found points to.
            check("Del", ErrorOf([&] { s.Del(name); }), found ? 0 : 1102);
            if (found)
                at.kids.erase(at.kids.begin() + (found - at.kids.data()));
            break;
        }
        case 4: { // ChDir into a child, up, or to the root
            const std::uint8_t how = in.Take() % 3;
            if (how == 0) {
                // Only an existing storage may be entered; the model records the stored spelling,
                // since the lookup may have matched another one.
                const int want = found && found->storage ? 0 : 1102;
                check("ChDir", ErrorOf([&] { s.ChDir(name); }), want);
                if (want == 0)
                    where.push_back(found->name);
            } else if (how == 1) {
                // Called outside ErrorOf, so it must not throw, even at the root.
                s.ChDir(QStringLiteral(".."));
                if (!where.empty())
                    where.pop_back();
            } else {
                s.ChDir(QStringLiteral("\\"));
                where.clear();
            }
            break;
        }
        case 5: // Save
            s.Save();
            // The model of a reopen now equals the present tree, and where is cleared, treating
            // the component as back at the root.
            saved = current;
            where.clear();
            break;
        case 6: // Close and open again: transacted changes since the last save are gone
            s.Close();
            s.Open(path);
            // A direct document keeps every change, so a reopen shows current; a transacted one
            // falls back to saved.
            if (direct)
                saved = current;
            else
                current = saved;
            where.clear();
            compareAll(s, current, "reopened tree");
            break;
        case 7: { // Compress: the copy holds the present state
            s.Compress(copy);
            storage::Storage c;
            c.setFlagReadWrite(0);
            c.Open(copy);
            compareAll(c, current, "compressed copy");
            c.Close();
            // The component goes back to the root so that where, cleared next, matches it.
            s.ChDir(QStringLiteral("\\"));
            where.clear();
            break;
        }
        case 8: { // a file imported into a stream: large ones wait beside the document
            // Below 20000 bytes, e.g. a byte of 200 gives 19400, written to a file first; the
            // import follows the same error rules as opening a stream.
            const int length = in.Take() * 97 % 20000;
            QByteArray bytes(length, '\0');
            for (int i = 0; i < length; ++i)
                bytes[i] = static_cast<char>(i * 13 + step);
            const QString source = dir + QStringLiteral("/import.bin");
            QFile f(source);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != length)
                std::abort();
            f.close();
            const int want = found ? (found->storage ? 1113 : 0) : (valid ? 0 : 1106);
            check("FileToStream", ErrorOf([&] { s.FileToStream(source, name); }), want);
            if (want == 0) {
                if (found)
                    found->data = bytes;
                else
                    Insert(at, Node{name, false, bytes, {}});
            }
            break;
        }
        // The component's DirInfo must be 1 for a storage and 2 for a stream, in the model's
        // Insert order.
        default: { // the listing of the current storage, in order
            QStringList ours, theirs;
            for (QString n = s.Dir(QStringLiteral(".")); !n.isEmpty(); n = s.Dir())
                ours << n + QString::number(s.DirInfo());
            for (const Node& k : here().kids)
                theirs << k.name + (k.storage ? QStringLiteral("1") : QStringLiteral("2"));
            if (ours != theirs)
                Differ("listing", ours.join(u' '), theirs.join(u' '));
        }
        }
    }
    // The tree must match at the end, and again after a save, a close and a read-only reopen.
    compareAll(s, current, "final tree");
    s.Save();
    s.Close();
    storage::Storage r;
    r.setFlagReadWrite(0);
    r.Open(path);
    compareAll(r, current, "saved tree");
    return 0;
}
