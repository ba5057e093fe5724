// SPDX-License-Identifier: MIT
#include "textroutines.h"

#include "platform/events.h"

#include <limits>

namespace shared {

std::int16_t CountOf(const QString& text, const QString& delimiter)
{
    if (delimiter.isEmpty())
        return 0;
    platform::DoEventsThrottled();
    qint64 count = 0;
    for (qsizetype at = text.indexOf(delimiter); at >= 0; at = text.indexOf(delimiter, at + delimiter.size()))
        ++count;
    // The count is a 16-bit number; a text with more occurrences reports the largest one.
    return static_cast<std::int16_t>(std::min<qint64>(count, std::numeric_limits<std::int16_t>::max()));
}

namespace {

// Where the last FieldOf call stopped, so that the next field of the same text starts there.
struct Cursor {
    QString text;
    QString delimiter;
    int field = 0;       // number of the field that starts at offset
    qsizetype offset = 0;
};

Cursor& LastCursor()
{
    thread_local Cursor cursor;
    return cursor;
}

} // namespace

QString FieldOf(const QString& text, const QString& delimiter, int n)
{
    if (n < 1 || delimiter.isEmpty())
        return {};
    platform::DoEventsThrottled();

    Cursor& c = LastCursor();
    // Identity is checked cheaply first: implicitly shared copies of the same text have
    // the same data pointer.
    const bool same = c.field >= 1 && c.field <= n && c.delimiter == delimiter &&
                      (c.text.constData() == text.constData() ? c.text.size() == text.size() : c.text == text);
    int field = same ? c.field : 1;
    qsizetype offset = same ? c.offset : 0;

    while (true) {
        const qsizetype end = text.indexOf(delimiter, offset);
        if (field == n) {
            // The text has one more field after its last delimiter.
            const qsizetype stop = end < 0 ? text.size() : end;
            c.text = text;
            c.delimiter = delimiter;
            c.field = field;
            c.offset = offset;
            return text.mid(offset, stop - offset);
        }
        if (end < 0)
            return {};
        offset = end + delimiter.size();
        ++field;
    }
}

QString ReplaceText(const QString& text, const QString& search, const QString& replacement, const QString& mode)
{
    const QString m = mode.toUpper();
    Qt::CaseSensitivity cs;
    if (m == QLatin1String("NORMAL"))
        cs = Qt::CaseSensitive;
    else if (m == QLatin1String("ALLES"))
        cs = Qt::CaseInsensitive;
    else
        return {};
    if (search.isEmpty())
        return {};

    QString out;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(search, 0, cs); at >= 0; at = text.indexOf(search, from, cs)) {
        out += QStringView(text).mid(from, at - from);
        out += replacement;
        from = at + search.size();
    }
    out += QStringView(text).mid(from);
    return out;
}

} // namespace shared
