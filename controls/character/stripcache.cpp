// SPDX-License-Identifier: MIT
#include "stripcache.h"

namespace hbctl {

// A hit splices its entry to the front, so the back always holds the least recently used one;
// splice moves no element, so the returned pointer stays valid until the next call.
const StripCache::Strips* StripCache::Get(const QString& key, const std::function<bool(Strips&)>& read)
{
    for (auto it = kept_.begin(); it != kept_.end(); ++it)
        if (it->key == key) {
            kept_.splice(kept_.begin(), kept_, it);
            return &kept_.front().strips;
        }
    Strips strips;
    // A failed read, or one that leaves the strip null, returns null and keeps nothing.
    if (!read(strips) || strips.strip.isNull())
        return nullptr;
    // The opaque copy is made only when the reader gave none; a strip already in RGB32 shares its
    // data.
    if (strips.opaque.isNull())
        strips.opaque = strips.strip.format() == QImage::Format_RGB32 ? strips.strip
                                                                       : strips.strip.convertToFormat(QImage::Format_RGB32);
    strips.id = nextId_++;
    // Shared copies count once.
    qint64 bytes = strips.strip.sizeInBytes() + strips.strip2x.sizeInBytes();
    // When the opaque copy shares the strip's data, its bytes would otherwise be counted twice.
    if (strips.opaque.constBits() != strips.strip.constBits())
        bytes += strips.opaque.sizeInBytes();
    if (bytes > kMaxBytes) {
        passing_ = std::move(strips);
        return &passing_;
    }
    // Evicts from the back until the new entry fits both bounds; with 32 kept, one goes even when
    // bytes allow.
    while (!kept_.empty() && (static_cast<int>(kept_.size()) >= kMaxStrips || bytes_ + bytes > kMaxBytes)) {
        bytes_ -= kept_.back().bytes;
        kept_.pop_back();
    }
    kept_.push_front(Entry{key, std::move(strips), bytes});
    bytes_ += bytes;
    // The oversized strips from an earlier call are released once something is kept.
    passing_ = Strips();
    return &kept_.front().strips;
}

void StripCache::Clear()
{
    // nextId_ keeps counting, so strips read again after a clear still get new ids.
    kept_.clear();
    passing_ = Strips();
    bytes_ = 0;
}

} // namespace hbctl
