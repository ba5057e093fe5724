// SPDX-License-Identifier: MIT
#pragma once

/// \file propertybag.h
/// \brief VelmoraHintbox::PropertyBag, where a control's settings are saved with its form.

#include "platformexport.h"

#include <QSharedDataPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace VelmoraHintbox {

/// \brief A control's saved settings: named values in the order they were written.
///
/// Each control writes its settings with WriteProperties() and reads them back with
/// ReadProperties(). A value equal to its default is left out, and a missing key reads as
/// the default, so a bag holds only what differs from a newly placed control. Fonts and
/// pictures are objects and always written. Keys ignore case.
///
/// On disk the bag is JSON (ToJson(), SaveFile()) that keeps the kind of each value
/// (Boolean, 16-bit or 32-bit integer, double, text, font, picture).
///
/// Bags are values: copies are cheap (implicitly shared) and independent. No member throws.
class HB_PLATFORM_PUBLIC PropertyBag {
public:
    /// An empty bag.
    PropertyBag();
    /// A copy; it shares the entries until one of the two changes.
    PropertyBag(const PropertyBag& other);
    /// Makes this bag a copy of \a other.
    PropertyBag& operator=(const PropertyBag& other);
    /// Releases the entries (when no copy shares them).
    ~PropertyBag();

    /// The value stored under \a key (case does not count), or \a defaultValue when the
    /// bag has no such key.
    QVariant ReadProperty(const QString& key, const QVariant& defaultValue = {}) const;
    /// Stores \a value under \a key, replacing an earlier value of that key and putting the
    /// key last. Nothing is stored when the value is null or invalid, or when it equals
    /// \a defaultValue (numbers of different kinds compare by value); fonts and pictures
    /// are always stored.
    void WriteProperty(const QString& key, const QVariant& value, const QVariant& defaultValue = {});

    /// True when the bag holds \a key (case does not count).
    bool Contains(const QString& key) const;
    /// The keys in the order they were written.
    QStringList Keys() const;
    /// The number of stored values.
    int Count() const;
    /// Removes every value.
    void Clear();

    /// The bag as indented JSON: an array of objects with "key", "type" and "value".
    QByteArray ToJson() const;
    /// Replaces the contents with the bag saved in \a json. Returns false, and leaves the
    /// bag empty, for text that is not a saved bag.
    bool FromJson(const QByteArray& json);
    /// Writes ToJson() to the file at \a path, atomically: an existing file is replaced only
    /// when the whole bag was written. Returns false when the file cannot be written.
    bool SaveFile(const QString& path) const;
    /// Replaces the contents with the bag saved in the file at \a path. Returns false when
    /// the file cannot be read or holds no saved bag.
    bool LoadFile(const QString& path);

    /// True when both bags hold the same keys, in the same order, with equal values.
    bool operator==(const PropertyBag& other) const;
    /// The opposite of operator==().
    bool operator!=(const PropertyBag& other) const;

private:
    class Private;
    QSharedDataPointer<Private> d;
};

} // namespace VelmoraHintbox
