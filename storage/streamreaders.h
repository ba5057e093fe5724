// SPDX-License-Identifier: MIT
#pragma once

// Reading the streams of an animation resource file. No error leaves these: a missing
// file, storage or stream, or any failure of the component, gives the empty result.

#include "storage.h"

#include <QString>

namespace storage {

// The stream "folder\stream" as lines joined by CR LF, no break after the last.
QString ReadStreamText(Storage& storage, const QString& folder, const QString& stream);
// All bytes of "folder\stream", one character per byte.
QString ReadStreamData(Storage& storage, const QString& folder, const QString& stream);
// All bytes of "folder\stream"; false (and no bytes) when the component failed.
bool ReadStreamBytes(Storage& storage, const QString& folder, const QString& stream, QByteArray& bytes);
// The picture in "folder\stream"; false (and an empty picture) when there is none. In
// the hbstorage_pictures library (pictures.cpp), as it needs Qt Gui.
bool ReadStreamPicture(Storage& storage, const QString& folder, const QString& stream, platform::Picture& picture);
// Whether INFO\Version is exactly "Velmora Hintbox 1.0".
bool CheckResourceVersion(Storage& storage);

} // namespace storage
