// SPDX-License-Identifier: MIT
#include "bitmapsdefs.h"

#include "platform/error.h"

namespace hbctl {

namespace {

// Raised for every index or key that names no element, so no lookup returns a dangling reference.
[[noreturn]] void BadIndex()
{
    throw platform::Error(platform::errors::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
}

// Keys of a collection are compared without regard to case.
QString Fold(const QString& key) { return key.toLower(); }

} // namespace

// Keys are folded to lower case first, so "Walk" and "walk" collide. An empty key may be used any
// number of times and never enters the map.
BitmapsDef& BitmapsDefs::Add(const QString& NrOrWave, std::int32_t ShowTime, bool IsWave, const QString& sKey)
{
    const QString key = Fold(sKey);
    if (!key.isEmpty() && keys_.contains(key))
        throw platform::Error(457, QStringLiteral("This key is already associated with an element of this collection"));
    // Each element has its own heap block, so the returned reference stays valid while others are
    // added or removed.
    auto item = std::make_unique<BitmapsDef>(BitmapsDef{NrOrWave, ShowTime, IsWave});
    BitmapsDef& ref = *item;
    items_.push_back({std::move(item), key});
    if (!key.isEmpty())
        keys_.insert(key, &ref);
    // generation_ rises on every add, remove and clear.
    ++generation_;
    return ref;
}

// Indices are one-based: Item(1) is the first element, while 0 and Count()+1 raise the error.
BitmapsDef& BitmapsDefs::Item(int index)
{
    if (index < 1 || index > Count())
        BadIndex();
    return *items_[static_cast<size_t>(index - 1)].item;
}

BitmapsDef& BitmapsDefs::Item(const QString& key)
{
    const auto it = keys_.constFind(Fold(key));
    // An empty key never matches, although elements may have been added without a key.
    if (key.isEmpty() || it == keys_.constEnd())
        BadIndex();
    return **it;
}

// Gives the key's one-based position, or 0 when the key is absent or empty.
int BitmapsDefs::IndexOfKey(const QString& key) const
{
    const QString folded = Fold(key);
    for (size_t i = 0; i < items_.size(); ++i)
        if (!folded.isEmpty() && items_[i].key == folded)
            return static_cast<int>(i) + 1;
    return 0;
}

void BitmapsDefs::Remove(int index)
{
    if (index < 1 || index > Count())
        BadIndex();
    const auto at = items_.begin() + (index - 1);
    // Only keyed elements have a map entry to drop.
    if (!at->key.isEmpty())
        keys_.remove(at->key);
    items_.erase(at);
    ++generation_;
}

void BitmapsDefs::Remove(const QString& key)
{
    const int index = IndexOfKey(key);
    if (index == 0)
        BadIndex();
    Remove(index);
}

void BitmapsDefs::Clear()
{
    items_.clear();
    keys_.clear();
    ++generation_;
}

} // namespace hbctl
