// SPDX-License-Identifier: MIT
#pragma once

// A control's saved settings: named values in the order they were written. A value equal
// to its default is left out; a missing key reads as the default. Fonts and pictures are
// objects and always written. On disk the bag is JSON with the value kinds kept.

#include "platformexport.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace VelmoraHintbox {

class HB_PLATFORM_PUBLIC PropertyBag {
public:
    QVariant ReadProperty(const QString& key, const QVariant& defaultValue = {}) const;
    void WriteProperty(const QString& key, const QVariant& value, const QVariant& defaultValue = {});

    bool Contains(const QString& key) const;
    QStringList Keys() const;
    int Count() const { return static_cast<int>(entries_.size()); }
    void Clear() { entries_.clear(); }

    QByteArray ToJson() const;
    // Returns false (and leaves the bag empty) for text that is not a saved bag.
    bool FromJson(const QByteArray& json);
    bool SaveFile(const QString& path) const;
    bool LoadFile(const QString& path);

    // Spelled out rather than defaulted: hosts may include this header as C++17.
    bool operator==(const PropertyBag& other) const { return entries_ == other.entries_; }
    bool operator!=(const PropertyBag& other) const { return !(*this == other); }

private:
    QList<QPair<QString, QVariant>> entries_;
};

} // namespace VelmoraHintbox

// The name that hosts written against the first releases use.
namespace platform {
using VelmoraHintbox::PropertyBag;
} // namespace platform
