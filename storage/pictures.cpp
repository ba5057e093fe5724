// SPDX-License-Identifier: MIT
// Pictures in streams: the part of the component that needs Qt Gui, kept in a library of
// its own so that Storage, the codec and their tests need Qt Core only.
#include "platform/picture.h"
#include "storage.h"
#include "streamreaders.h"

namespace storage {

void Storage::PictureToStream(const platform::Picture& picture, const QString& streamName)
{
    // BMP for bitmaps, ICO for icons; an empty picture gives an empty stream.
    BytesToStream(picture.Save(), streamName, QStringLiteral("PictureToStream"));
}

platform::Picture Storage::StreamToPicture(const QString& streamName)
{
    return platform::Picture::FromBytes(StreamToBytes(streamName));
}

bool ReadStreamPicture(Storage& storage, const QString& folder, const QString& stream, platform::Picture& picture)
{
    QByteArray bytes;
    if (ReadStreamBytes(storage, folder, stream, bytes)) {
        platform::Picture loaded = platform::Picture::FromBytes(bytes);
        if (!loaded.IsEmpty()) {
            picture = std::move(loaded);
            return true;
        }
    }
    picture = platform::Picture();
    return false;
}

} // namespace storage
