// SPDX-License-Identifier: MIT
#pragma once

// A compound document: the tree of storages and streams read from a file, with pending
// changes kept until it is written out again. Stream contents stay in the file and are
// read on demand; a stream's chain is followed (and checked) the first time the stream is
// used. New contents wait in a spill file beside the document: whole streams imported
// or set, and streams written on past 1 MiB, which grow there in place. Small streams
// and edits stay in memory, as does everything where there is no spill file.

#include "chain.h"
#include "directory.h"
#include "fileio.h"
#include "flusher.h"
#include "header.h"
#include "sectorfile.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace cfb {

using NodeId = std::uint32_t;
inline constexpr NodeId kRootNode = 0;

class Document {
    struct Node;

public:
    // Siblings in the container's order (CompareNames), found and inserted in O(log n).
    struct NameOrder {
        using is_transparent = void;
        const std::vector<Node>* nodes = nullptr;
        bool operator()(NodeId a, NodeId b) const;
        bool operator()(NodeId a, QStringView b) const;
        bool operator()(QStringView a, NodeId b) const;
    };
    using ChildSet = std::set<NodeId, NameOrder>;

    // Reads the header, the DIFAT and the directory of a compound file, checking each.
    // The document keeps the file (and so its lock) and reads streams from it later.
    static std::unique_ptr<Document> Load(File file);
    // A document that holds nothing but its root. `file`, if open, is kept for its lock.
    static std::unique_ptr<Document> CreateEmpty(File file = File());

    // Cuts off what lies past every sector the file's tables can reach: the leftover of
    // a change that a killed process did not finish. For documents open for writing.
    void CutTail();

    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // The tree.
    bool IsAlive(NodeId node) const;
    bool IsStorage(NodeId node) const; // the root counts as a storage
    bool IsStream(NodeId node) const;
    const QString& Name(NodeId node) const;
    NodeId Parent(NodeId node) const; // the root is its own parent
    const ChildSet& Children(NodeId storage) const; // in the container's order
    std::optional<NodeId> Find(NodeId storage, QStringView name) const; // case does not count
    bool IsInside(NodeId node, NodeId ancestor) const; // or the same
    QString Path(NodeId node) const; // for messages

    // Changes. Names must be valid (InvalidName) and new in their storage (FileAlreadyExists).
    NodeId CreateStorage(NodeId parent, const QString& name);
    NodeId CreateStream(NodeId parent, const QString& name);
    void Remove(NodeId node); // with everything inside

    // Streams. Check() follows the stream's chain now, so that a damaged stream fails when
    // it is opened rather than halfway through reading it.
    void Check(NodeId stream) const;
    std::uint64_t Size(NodeId stream) const;
    // Up to n bytes from offset; fewer near the end, none beyond it.
    std::size_t Read(NodeId stream, std::uint64_t offset, void* out, std::size_t n) const;
    // Writes n bytes at offset; the stream then ends right after them.
    void Write(NodeId stream, std::uint64_t offset, const void* data, std::size_t n);
    void SetContent(NodeId stream, std::vector<char> content);
    void SetContent(NodeId stream, const void* data, std::size_t n);
    // The stream becomes what `fd` holds from its position to its end.
    void SetContentFromFile(NodeId stream, int fd);

    bool HasChanges() const { return changed_; }

    // Direct mode: writes the pending changes into the document's own file, in place.
    // New contents and tables go to sectors that no state the disk may hold uses (or
    // after the file's end); the header, written once they are on the disk, makes them
    // the file's state (see Flusher), so a killed process or a power cut leaves one whole
    // state. Costs what changed plus the tables. False (with nothing done) where only a
    // whole new file will do.
    bool CommitInPlace();
    // Waits until every change CommitInPlace made is on the disk.
    void Flush();
    void MarkChanged() { changed_ = true; }

    // Writes the whole document as a version 3 file (version 4 where it was one or needs
    // more than 2 GB) to `target`, replacing it atomically
    // (see ReplaceFile). With `rebind` the document then reads from the new file, holds
    // its lock instead of the old one's and has no pending changes.
    void SaveTo(const std::string& target, unsigned mode, bool rebind);

    const File& BackingFile() const { return file_; }

private:
    struct Node {
        QString name;
        ObjectType type = ObjectType::Stream;
        NodeId parent = kRootNode;
        bool alive = true;
        ChildSet children; // storages
        std::array<std::uint8_t, 16> clsid{};
        std::uint32_t stateBits = 0;
        std::uint64_t created = 0;
        std::uint64_t modified = 0;
        // Streams (and the root, for the mini stream): where the content lies in the file,
        // unless `data` or the spill file (at `spillAt`) holds content not in the file yet.
        std::uint64_t size = 0;
        std::uint32_t start = kEndOfChain;
        std::uint64_t fileSize = 0; // the size that `start` was written for
        std::unique_ptr<std::vector<char>> data;
        bool spilled = false;
        std::uint64_t spillAt = 0;
        bool Pending() const { return data || spilled; }
        mutable std::unique_ptr<Chain> chain;
    };
    struct Placement {
        NodeId node;
        std::uint32_t start;
    };
    Document();
    Node NewNode() const
    {
        Node n;
        n.children = ChildSet(NameOrder{&nodes_});
        return n;
    }

    Node& At(NodeId node);
    const Node& At(NodeId node) const;
    NodeId Insert(NodeId parent, const QString& name, ObjectType type);
    void ReadDirectory();
    const Chain& Locate(NodeId stream) const;
    const Chain& MiniStream() const;
    void CheckFits(std::uint64_t size, const std::string& what) const;
    const AllocationTable& MiniFat() const;
    void Materialize(Node& node);
    void WriteSpilled(Node& node, NodeId stream, SpillFile& spill, std::uint64_t offset, const void* data,
                      std::size_t n);
    static constexpr std::uint64_t kInMemoryLimit = 1 << 20;
    SpillFile* Spill();
    void Replace(Node& node, std::uint64_t size, std::uint64_t spillAt);
    std::uint32_t SectorShiftForSave() const;
    std::vector<DirEntry> BuildEntries(const std::vector<NodeId>& order, const std::vector<std::uint32_t>& entryOf,
                                       const std::vector<Placement>& placed, std::uint64_t miniBytes) const;
    // The entries in breadth-first order, the root first, and each node's entry number.
    std::vector<NodeId> EntryOrder(std::vector<std::uint32_t>& entryOf) const;
    void WriteFile(OutputFile& out, std::vector<Placement>& placed, bool inPlace, std::uint32_t shift) const;
    bool CanSaveInPlace(const std::string& target, std::uint32_t shift) const;
    void CopyContent(NodeId stream, OutputFile& out, std::vector<char>& buffer) const;
    void Rebind(File file, const std::vector<Placement>& placed);
    void ReadHeader();
    void OpenStructures(); // from header_
    // In-place changes: the present FAT whole, every table sector marked in use, and
    // where its sectors lie.
    std::vector<std::uint32_t> PresentFat(std::vector<std::uint32_t>& locations);
    void Unblock(std::uint64_t durable);
    void StopFlushing();

    std::vector<Node> nodes_;
    File file_;
    Header header_;
    std::unique_ptr<SectorFile> sectors_;
    std::unique_ptr<AllocationTable> fat_;
    mutable std::unique_ptr<AllocationTable> miniFat_;
    mutable std::unique_ptr<Chain> miniStream_;
    std::unique_ptr<SpillFile> spill_;
    bool spillTried_ = false;
    bool changed_ = false;
    std::vector<std::uint32_t> presentFat_; // as the last in-place change wrote it
    std::vector<std::uint32_t> presentFatLoc_;
    // Sectors that states not yet known to be on the disk use, though the newest does
    // not: by the state that stopped using them, oldest first.
    std::uint64_t state_ = Flusher::kOpened; // of the newest in-place change
    std::vector<bool> blocked_;
    std::deque<std::pair<std::uint64_t, std::vector<std::uint32_t>>> freed_;
    std::uint64_t blockedCount_ = 0;
    // Last, so that it is gone (its last header written) before the file closes.
    std::unique_ptr<Flusher> flusher_;
};

} // namespace cfb
