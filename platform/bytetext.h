// SPDX-License-Identifier: MIT
#pragma once

// Bytes cross the storage interface one character per byte. Latin-1 maps all 256 byte
// values to characters and back without loss.

#include <QByteArray>
#include <QString>

namespace platform {

inline QString TextFromBytes(const QByteArray& bytes) { return QString::fromLatin1(bytes); }
// Characters above 255 cannot be one byte; they become '?'.
inline QByteArray BytesFromText(const QString& text) { return text.toLatin1(); }

} // namespace platform
