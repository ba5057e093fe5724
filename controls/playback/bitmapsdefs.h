// SPDX-License-Identifier: MIT
#pragma once

// The course list: the items of the animation that plays, in order, positions from 1,
// optionally keyed by text. One list per character (window/characterparts.h).

#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace hbctl {

// One course item: a frame (its number as written, and how long it stays) or a sound
// (the wave file's bytes one character per byte; empty stops the sound).
struct BitmapsDef {
    QString NrOrWave;
    std::int32_t ShowTime = 0;
    bool IsWave = false;
};

class BitmapsDefs {
public:
    // The list of the process's shared character.
    static BitmapsDefs& Instance();

    // Appends an item; a non-empty key must not be in use yet (Error 457).
    BitmapsDef& Add(const QString& NrOrWave, std::int32_t ShowTime, bool IsWave, const QString& sKey = QString());
    // The item at a position (1 .. Count) or with a key; anything else raises Error 5.
    BitmapsDef& Item(int index);
    BitmapsDef& Item(const QString& key);
    int Count() const { return static_cast<int>(items_.size()); }
    void Remove(int index);
    void Remove(const QString& key);
    void Clear();

    // Changes with every change of the list: a step that processed events can tell
    // whether the course it was playing is still the one in the list.
    std::uint64_t Generation() const { return generation_; }

    void Reserve(int count) { items_.reserve(static_cast<size_t>(count)); }

private:
    struct Entry {
        std::unique_ptr<BitmapsDef> item;
        QString key; // folded to lower case; empty when none
    };
    int IndexOfKey(const QString& key) const;

    std::vector<Entry> items_;
    QHash<QString, BitmapsDef*> keys_;
    std::uint64_t generation_ = 0;
};

} // namespace hbctl
