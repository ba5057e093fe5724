// SPDX-License-Identifier: MIT
#pragma once

// Splitting and replacing text, as the course reader and the resource maker use it.
// Positions count from 1; comparisons are exact unless a mode says otherwise.

#include <QString>

#include <cstdint>

namespace shared {

// Count of non-overlapping occurrences of the delimiter; 0 for an empty delimiter.
std::int16_t CountOf(const QString& text, const QString& delimiter);

// The n-th field (from 1) of the text split at the delimiter; empty when there is no
// such field, when n < 1 or when the delimiter is empty. An empty text has one field.
// Walking a text field by field (n, n + 1, ...) costs time linear in the text.
QString FieldOf(const QString& text, const QString& delimiter, int n);

// Every occurrence of the search text replaced. Mode "NORMAL" (any case) matches
// exactly; "ALLES" ignores case; any other mode gives empty text, as does an empty
// search text. The search goes on after each inserted replacement, so a replacement
// that contains the search text is inserted once per occurrence.
QString ReplaceText(const QString& text, const QString& search, const QString& replacement, const QString& mode);

// The mode words of ReplaceText, as callers write them.
inline const QString kExactCase = QStringLiteral("NORMAL");
inline const QString kIgnoringCase = QStringLiteral("alles");

} // namespace shared
