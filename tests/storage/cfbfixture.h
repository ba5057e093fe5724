// SPDX-License-Identifier: MIT
#pragma once

// Compound files built sector by sector in the tests, with none of the codec's code: the
// files that other writers make (version 4, scattered directories, DIFAT sectors, free
// space), and valid files to damage one field at a time.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstring>
#include <vector>

namespace fixture {

// These are the values a FAT entry can take besides the next sector of a chain: unused, end of
// chain, a sector holding FAT, and a sector holding DIFAT. kNone marks an absent sibling or child
// in a directory entry.
inline constexpr std::uint32_t kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFat = 0xFFFFFFFD, kDif = 0xFFFFFFFC;
inline constexpr std::uint32_t kNone = 0xFFFFFFFF;

inline void Put16(QByteArray& b, qsizetype at, std::uint16_t v)
{
    b[at] = static_cast<char>(v);
    b[at + 1] = static_cast<char>(v >> 8);
}
inline void Put32(QByteArray& b, qsizetype at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>(v >> (8 * i));
}
// Reads bytes from the highest down, shifting each one in, so the bytes are taken as
// little-endian. This matches Put32.
inline std::uint32_t Get32(const QByteArray& b, qsizetype at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(b[at + i]);
    return v;
}

// Holds a directory entry before it is serialised. The defaults leave the entry unlinked to
// siblings or children, with no content.
struct Entry {
    QString name;
    std::uint8_t type = 2; // 1 storage, 2 stream, 5 root
    std::uint8_t color = 1;
    std::uint32_t left = kNone, right = kNone, child = kNone;
    std::uint32_t start = kEnd;
    std::uint64_t size = 0;
};

class Builder {
public:
    // Version 4 uses 4096-byte sectors and every other value uses 512-byte sectors. The root entry
    // is always entries[0], so stream and storage ids start at 1.
    explicit Builder(int version = 3) : version_(version), ss_(version == 4 ? 4096u : 512u)
    {
        Entry root;
        root.name = QStringLiteral("Root Entry");
        root.type = 5;
        entries.push_back(root);
    }

    std::uint32_t SectorSize() const { return ss_; }

    // Sectors holding `data` as one chain (in reverse order when `reversed`, so the chain
    // runs backwards through the file); returns the first sector of the chain.
    std::uint32_t AddChain(const QByteArray& data, bool reversed = false)
    {
        // Rounds up, so 513 bytes in 512-byte sectors need 2 sectors. Empty data allocates nothing
        // and returns end of chain.
        const auto n = static_cast<std::uint32_t>((data.size() + ss_ - 1) / ss_);
        if (n == 0)
            return kEnd;
        const auto base = static_cast<std::uint32_t>(sectors_.size());
        for (std::uint32_t i = 0; i < n; ++i) {
            sectors_.push_back(QByteArray(static_cast<qsizetype>(ss_), '\0'));
            fat_.push_back(kFree);
        }
        // For example, with base 5 and n 3, a reversed chain runs 7→6→5→End and the call returns
        // 7.
        auto place = [&](std::uint32_t k) { return reversed ? base + n - 1 - k : base + k; };
        for (std::uint32_t k = 0; k < n; ++k) {
            const QByteArray piece = data.mid(static_cast<qsizetype>(k) * ss_, ss_);
            std::memcpy(sectors_[place(k)].data(), piece.constData(), static_cast<size_t>(piece.size()));
            fat_[place(k)] = k + 1 < n ? place(k + 1) : kEnd;
        }
        return place(0);
    }

    // Free sectors (a deleted stream's leftovers).
    void AddFreeSectors(std::uint32_t n)
    {
        for (std::uint32_t i = 0; i < n; ++i) {
            sectors_.push_back(QByteArray(static_cast<qsizetype>(ss_), 'x'));
            fat_.push_back(kFree);
        }
    }

    // A stream's bytes in the mini stream; returns its first mini sector.
    std::uint32_t AddMini(const QByteArray& data)
    {
        // Mini sectors are 64 bytes and are numbered by their place in the mini stream. For
        // example, 100 bytes take 2 mini sectors and are padded to 128.
        const auto first = static_cast<std::uint32_t>(mini_.size() / 64);
        const auto n = static_cast<std::uint32_t>((data.size() + 63) / 64);
        QByteArray padded = data;
        padded.append(QByteArray(static_cast<qsizetype>(n) * 64 - data.size(), '\0'));
        mini_.append(padded);
        for (std::uint32_t k = 0; k < n; ++k)
            miniFat_.push_back(k + 1 < n ? first + k + 1 : kEnd);
        return first;
    }

    // A stream entry with its content placed by the size rule; returns its entry id.
    std::uint32_t AddStream(const QString& name, const QByteArray& data)
    {
        Entry e;
        e.name = name;
        e.size = static_cast<std::uint64_t>(data.size());
        // Content of 4096 bytes or more gets ordinary sectors. This matches the cutoff that Build
        // writes at header offset 0x38.
        e.start = data.isEmpty() ? kEnd : data.size() < 4096 ? AddMini(data) : AddChain(data);
        entries.push_back(e);
        return static_cast<std::uint32_t>(entries.size() - 1);
    }

    std::uint32_t AddStorage(const QString& name)
    {
        Entry e;
        e.name = name;
        e.type = 1;
        // A storage has no content, so its start is 0 and its size is left at 0.
        e.start = 0;
        entries.push_back(e);
        return static_cast<std::uint32_t>(entries.size() - 1);
    }

    // An entry's index here is its id. Tests link left, right and child by these ids.
    std::vector<Entry> entries;
    bool reverseDirectory = false;
    std::uint32_t minimumFatSectors = 0; // more FAT sectors than needed, to need DIFAT sectors
    std::uint32_t freeDirectoryEntries = 0;

    // Offsets of things in the built file, for tests that patch them.
    std::uint32_t dirStart = 0, miniFatStart = kEnd, fatStart = 0;
    // Sector 0 begins after the header, which takes one sector's worth of bytes. In version 3,
    // sector 0 is at 512.
    qsizetype SectorOffset(std::uint32_t s) const { return static_cast<qsizetype>(s + 1) * ss_; }
    qsizetype EntryOffset(const QByteArray& file, std::uint32_t id) const
    {
        // Follows the directory chain in the built file.
        std::uint32_t s = dirStart;
        // There are 128 bytes per entry, so 4 entries fit in each version 3 sector. For example,
        // id 9 is two FAT hops from dirStart, at byte 128 of that sector.
        const std::uint32_t per = ss_ / 128;
        for (std::uint32_t k = 0; k < id / per; ++k)
            s = FatEntry(file, s);
        return SectorOffset(s) + (id % per) * 128;
    }
    // Reads the built file, so it is only meaningful after Build has set fatStart. FAT sectors are
    // contiguous, so entry s lies in FAT sector s / (ss_/4).
    std::uint32_t FatEntry(const QByteArray& file, std::uint32_t s) const
    {
        return Get32(file, SectorOffset(fatStart + s / (ss_ / 4)) + (s % (ss_ / 4)) * 4);
    }
    qsizetype FatEntryOffset(std::uint32_t s) const { return SectorOffset(fatStart + s / (ss_ / 4)) + (s % (ss_ / 4)) * 4; }

    QByteArray Build()
    {
        Entry& root = entries[0];
        // The mini stream and mini FAT take ordinary sectors. They are allocated before the
        // directory, so all data sectors exist before the FAT is sized.
        if (!mini_.isEmpty()) {
            root.start = AddChain(mini_);
            root.size = static_cast<std::uint64_t>(mini_.size());
            QByteArray mf;
            for (std::uint32_t v : miniFat_)
                mf.append(Le32(v));
            miniFatCount_ = static_cast<std::uint32_t>((mf.size() + ss_ - 1) / ss_);
            // Padding bytes of 0xFF make the unused mini FAT slots read as free.
            mf.append(QByteArray(static_cast<qsizetype>(miniFatCount_) * ss_ - mf.size(), '\xFF'));
            miniFatStart = AddChain(mf);
        }
        QByteArray dir;
        for (const Entry& e : entries)
            dir.append(EntryBytes(e));
        for (std::uint32_t i = 0; i < freeDirectoryEntries; ++i)
            dir.append(FreeEntry());
        // The directory fills whole sectors with free entries.
        while (dir.size() % ss_ != 0)
            dir.append(FreeEntry());
        dirStart = AddChain(dir, reverseDirectory);

        const std::uint32_t per = ss_ / 4;
        const auto data = static_cast<std::uint32_t>(sectors_.size());
        // The FAT must also map its own sectors and the DIFAT sectors. The loop grows it until it
        // covers them all. For example, 255 data sectors in version 3 need 2 FAT sectors at first,
        // but 256 < 257, so 3 are used.
        std::uint32_t fats = std::max<std::uint32_t>(minimumFatSectors, (data + per - 1) / per);
        std::uint32_t difs = 0;
        for (;;) {
            // The header lists 109 FAT sectors. Each DIFAT sector lists per-1 more, and its last
            // slot links to the next DIFAT sector.
            difs = fats > 109 ? (fats - 109 + per - 2) / (per - 1) : 0;
            if (fats * per >= data + fats + difs)
                break;
            ++fats;
        }
        // Sectors are laid out as all data sectors first, then the FAT sectors, then the DIFAT
        // sectors.
        fatStart = data;
        const std::uint32_t difStart = data + fats;
        std::vector<std::uint32_t> table(static_cast<std::size_t>(fats) * per, kFree);
        for (std::uint32_t i = 0; i < data; ++i)
            table[i] = fat_[i];
        for (std::uint32_t i = 0; i < fats; ++i)
            table[fatStart + i] = kFat;
        for (std::uint32_t i = 0; i < difs; ++i)
            table[difStart + i] = kDif;
        for (std::uint32_t i = 0; i < fats; ++i) {
            QByteArray s;
            for (std::uint32_t k = 0; k < per; ++k)
                s.append(Le32(table[static_cast<std::size_t>(i) * per + k]));
            sectors_.push_back(s);
        }
        for (std::uint32_t d = 0; d < difs; ++d) {
            QByteArray s;
            for (std::uint32_t k = 0; k + 1 < per; ++k) {
                const std::uint32_t f = 109 + d * (per - 1) + k;
                s.append(Le32(f < fats ? fatStart + f : kFree));
            }
            s.append(Le32(d + 1 < difs ? difStart + d + 1 : kEnd));
            sectors_.push_back(s);
        }

        QByteArray header(static_cast<qsizetype>(ss_), '\0');
        const char sig[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
        std::memcpy(header.data(), sig, 8);
        Put16(header, 0x18, 0x3E);
        Put16(header, 0x1A, static_cast<std::uint16_t>(version_));
        Put16(header, 0x1C, 0xFFFE);
        Put16(header, 0x1E, version_ == 4 ? 12 : 9);
        Put16(header, 0x20, 6);
        // Only version 4 records the directory sector count. Version 3 writes 0 there.
        Put32(header, 0x28, version_ == 4 ? static_cast<std::uint32_t>(dir.size() / ss_) : 0);
        Put32(header, 0x2C, fats);
        Put32(header, 0x30, dirStart);
        Put32(header, 0x38, 4096);
        Put32(header, 0x3C, miniFatStart);
        Put32(header, 0x40, miniFatCount_);
        Put32(header, 0x44, difs ? difStart : kEnd);
        Put32(header, 0x48, difs);
        for (std::uint32_t i = 0; i < 109; ++i)
            Put32(header, 0x4C + 4 * i, i < fats ? fatStart + i : kFree);
        QByteArray file = header;
        for (const QByteArray& s : sectors_)
            file.append(s);
        return file;
    }

private:
    static QByteArray Le32(std::uint32_t v)
    {
        QByteArray b(4, '\0');
        Put32(b, 0, v);
        return b;
    }
    // A zeroed entry whose left, right and child are set to kNone.
    static QByteArray FreeEntry()
    {
        QByteArray b(128, '\0');
        Put32(b, 0x44, kNone);
        Put32(b, 0x48, kNone);
        Put32(b, 0x4C, kNone);
        return b;
    }
    static QByteArray EntryBytes(const Entry& e)
    {
        QByteArray b(128, '\0');
        for (qsizetype i = 0; i < e.name.size(); ++i)
            Put16(b, 2 * i, e.name[i].unicode());
        // The name length is counted in bytes and includes the terminator, so "Root Entry" gives
        // 22. The buffer is zeroed, so the terminator is already in place.
        Put16(b, 0x40, static_cast<std::uint16_t>((e.name.size() + 1) * 2));
        b[0x42] = static_cast<char>(e.type);
        b[0x43] = static_cast<char>(e.color);
        Put32(b, 0x44, e.left);
        Put32(b, 0x48, e.right);
        Put32(b, 0x4C, e.child);
        Put32(b, 0x74, e.start);
        // The 64-bit size is written as a low word and then a high word.
        Put32(b, 0x78, static_cast<std::uint32_t>(e.size));
        Put32(b, 0x7C, static_cast<std::uint32_t>(e.size >> 32));
        return b;
    }

    int version_;
    std::uint32_t ss_;
    std::vector<QByteArray> sectors_;
    std::vector<std::uint32_t> fat_;
    QByteArray mini_;
    std::vector<std::uint32_t> miniFat_;
    std::uint32_t miniFatCount_ = 0;
};

} // namespace fixture
