// SPDX-License-Identifier: MIT
#pragma once

// The frame strips of the animations played lately, as read from the character file. Reading
// a strip decodes a picture, many times the work of showing all its frames; an animation
// played again (a host repeating a gesture, idling) finds them here. Bounded in strips and in
// bytes, the least recently used going first.

#include <QImage>
#include <QString>

#include <functional>
#include <list>

namespace hbctl {

class StripCache {
public:
    struct Strips {
        QImage strip;   // as the file gives it, alpha kept
        QImage opaque;  // the same without alpha, as the player wants it
        QImage strip2x; // double size, or null
        quint64 id = 0; // never given to other strips, not even to these read again
    };

    static constexpr int kMaxStrips = 32;
    static constexpr qint64 kMaxBytes = qint64{32} * 1024 * 1024;

    // The strips kept under `key`, or those `read` fills in (false: nothing there, nothing
    // kept). Strips larger than the whole bound are given but not kept. Valid until the next
    // call.
    const Strips* Get(const QString& key, const std::function<bool(Strips&)>& read);
    void Clear();
    qint64 Bytes() const { return bytes_; }
    int Count() const { return static_cast<int>(kept_.size()); }

private:
    struct Entry {
        QString key;
        Strips strips;
        qint64 bytes = 0;
    };
    std::list<Entry> kept_; // most recently used first
    Strips passing_;        // too large to keep
    qint64 bytes_ = 0;
    quint64 nextId_ = 1;
};

} // namespace hbctl
