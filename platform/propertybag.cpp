// SPDX-License-Identifier: MIT
#include "propertybag.h"

#include "picture.h"

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace VelmoraHintbox {

using namespace platform;

// The entries in the order written. WriteProperty keeps at most one per key, ignoring case, but
// FromJson appends whatever the file lists.
class PropertyBag::Private : public QSharedData {
public:
    QList<QPair<QString, QVariant>> entries;
};

namespace {

// Fonts and images count as objects: WriteProperty stores them even when they equal their default.
bool IsObject(const QVariant& v)
{
    const int id = v.metaType().id();
    return id == QMetaType::QFont || id == QMetaType::QImage;
}

// Each entry becomes an object with key, type and value. Types not listed below are stored as text
// through toString, so they come back from Decode as strings.
QJsonObject Encode(const QString& key, const QVariant& v)
{
    QJsonObject o;
    o[QStringLiteral("key")] = key;
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        o[QStringLiteral("type")] = QStringLiteral("bool");
        o[QStringLiteral("value")] = v.toBool();
        break;
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        // Short is tagged int16 and every other integer kind int32, so Decode returns them as
        // short or int. The value itself is written as a 64-bit number.
        o[QStringLiteral("type")] = v.metaType().id() == QMetaType::Short ? QStringLiteral("int16") : QStringLiteral("int32");
        o[QStringLiteral("value")] = v.toLongLong();
        break;
    case QMetaType::Float:
    case QMetaType::Double:
        o[QStringLiteral("type")] = QStringLiteral("double");
        o[QStringLiteral("value")] = v.toDouble();
        break;
    case QMetaType::QFont: {
        const QFont f = v.value<QFont>();
        QJsonObject font;
        font[QStringLiteral("name")] = f.family();
        font[QStringLiteral("size")] = f.pointSizeF();
        font[QStringLiteral("bold")] = f.bold();
        font[QStringLiteral("italic")] = f.italic();
        font[QStringLiteral("underline")] = f.underline();
        font[QStringLiteral("strikethrough")] = f.strikeOut();
        o[QStringLiteral("type")] = QStringLiteral("font");
        o[QStringLiteral("value")] = font;
        break;
    }
    case QMetaType::QImage:
        o[QStringLiteral("type")] = QStringLiteral("picture");
        // A picture is stored as the base64 text of a Windows bitmap file, so alpha survives as a
        // 32-bit bitmap.
        o[QStringLiteral("value")] = QString::fromLatin1(Picture::EncodeBmp(v.value<QImage>()).toBase64());
        break;
    default:
        o[QStringLiteral("type")] = QStringLiteral("text");
        o[QStringLiteral("value")] = v.toString();
        break;
    }
    return o;
}

// A missing or unknown type reads as text. A missing value gives false, 0 or an empty string,
// depending on the type.
QVariant Decode(const QJsonObject& o)
{
    const QString type = o.value(QStringLiteral("type")).toString();
    const QJsonValue value = o.value(QStringLiteral("value"));
    if (type == QLatin1String("bool"))
        return value.toBool();
    if (type == QLatin1String("int16"))
        return QVariant::fromValue<short>(static_cast<short>(value.toInteger()));
    if (type == QLatin1String("int32"))
        return QVariant::fromValue<int>(static_cast<int>(value.toInteger()));
    if (type == QLatin1String("double"))
        return value.toDouble();
    if (type == QLatin1String("font")) {
        const QJsonObject f = value.toObject();
        QFont font(f.value(QStringLiteral("name")).toString());
        const double size = f.value(QStringLiteral("size")).toDouble();
        // A size of zero, or none at all, keeps the font's default point size.
        if (size > 0)
            font.setPointSizeF(size);
        font.setBold(f.value(QStringLiteral("bold")).toBool());
        font.setItalic(f.value(QStringLiteral("italic")).toBool());
        font.setUnderline(f.value(QStringLiteral("underline")).toBool());
        font.setStrikeOut(f.value(QStringLiteral("strikethrough")).toBool());
        return font;
    }
    if (type == QLatin1String("picture"))
        return Picture::FromBytes(QByteArray::fromBase64(value.toString().toLatin1())).Image();
    return value.toString();
}

// Compares a value with its default. An invalid variant equals only another invalid one.
bool SameValue(const QVariant& a, const QVariant& b)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    // Numbers of different kinds compare by value: a 16-bit 10 equals a 32-bit 10.
    const bool numA = a.canConvert<double>() && a.metaType().id() != QMetaType::QString;
    const bool numB = b.canConvert<double>() && b.metaType().id() != QMetaType::QString;
    // Bools and strings are kept out of the numeric path, so true does not equal 1 and "10" does
    // not equal 10. A short 10 and an int 10 both become 10.0 and are equal.
    if (numA && numB && a.metaType().id() != QMetaType::Bool && b.metaType().id() != QMetaType::Bool)
        return a.toDouble() == b.toDouble();
    return a == b;
}

} // namespace

PropertyBag::PropertyBag() : d(new Private) {}
PropertyBag::PropertyBag(const PropertyBag& other) = default;
PropertyBag& PropertyBag::operator=(const PropertyBag& other) = default;
PropertyBag::~PropertyBag() = default;

// The first entry whose key matches, ignoring case, wins: "Width" finds "width".
QVariant PropertyBag::ReadProperty(const QString& key, const QVariant& defaultValue) const
{
    for (const auto& [k, v] : d->entries)
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return v;
    return defaultValue;
}

void PropertyBag::WriteProperty(const QString& key, const QVariant& value, const QVariant& defaultValue)
{
    // The old entry goes first, so a rewritten key moves to the end. A value left out below
    // removes the key entirely, and reading it then gives the default.
    for (qsizetype i = 0; i < d->entries.size(); ++i) {
        if (d->entries[i].first.compare(key, Qt::CaseInsensitive) == 0) {
            d->entries.removeAt(i);
            break;
        }
    }
    if (!value.isValid() || value.isNull())
        return;
    // WriteProperty("Top", short 0, int 0) stores nothing, while a font equal to its default is
    // still appended.
    if (!IsObject(value) && SameValue(value, defaultValue))
        return;
    // The key keeps the spelling given here, which Keys and ToJson report.
    d->entries.append({key, value});
}

bool PropertyBag::Contains(const QString& key) const
{
    for (const auto& e : d->entries)
        if (e.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList PropertyBag::Keys() const
{
    QStringList keys;
    for (const auto& e : d->entries)
        keys.append(e.first);
    return keys;
}

int PropertyBag::Count() const { return static_cast<int>(d->entries.size()); }

void PropertyBag::Clear() { d->entries.clear(); }

// Entries must match in order as well as content: the same keys written in a different order
// compare unequal.
bool PropertyBag::operator==(const PropertyBag& other) const { return d == other.d || d->entries == other.d->entries; }

bool PropertyBag::operator!=(const PropertyBag& other) const { return !(*this == other); }

QByteArray PropertyBag::ToJson() const
{
    QJsonArray array;
    for (const auto& [k, v] : d->entries)
        array.append(Encode(k, v));
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

bool PropertyBag::FromJson(const QByteArray& json)
{
    // Clearing comes first, so any failure leaves the bag empty.
    d->entries.clear();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return false;
    for (const QJsonValue& item : doc.array()) {
        const QJsonObject o = item.toObject();
        const QString key = o.value(QStringLiteral("key")).toString();
        // An item that is not an object reads as one with an empty key and rejects the whole file.
        if (key.isEmpty()) {
            d->entries.clear();
            return false;
        }
        d->entries.append({key, Decode(o)});
    }
    return true;
}

bool PropertyBag::SaveFile(const QString& path) const
{
    // QSaveFile writes to a temporary file and replaces the path only on commit. A failed save
    // leaves any earlier file in place, and commit returns false when the write failed.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(ToJson());
    return f.commit();
}

bool PropertyBag::LoadFile(const QString& path)
{
    QFile f(path);
    // An unreadable file returns false before FromJson runs, so the bag keeps its current entries.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return FromJson(f.readAll());
}

} // namespace VelmoraHintbox
