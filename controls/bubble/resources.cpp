// SPDX-License-Identifier: MIT
#include "resources.h"

#include "platform/error.h"

#include <QFile>
#include <QHash>

namespace hbctl {

namespace {

// Returns the picture at the resource path, read and decoded only the first time. Each later call
// with the same path gets the copy in the process-wide cache. A failure is never cached, so a
// missing or undecodable resource throws again on every call.
platform::Picture Load(const QString& path, int id, platform::Picture::Kind kind)
{
    // Loaded once: the pictures never change and buttons rebuild their skin often.
    static QHash<QString, platform::Picture> cache;
    const auto it = cache.constFind(path);
    if (it != cache.constEnd())
        return *it;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::Error(326, QStringLiteral("Resource with identifier '%1' not found").arg(id));
    platform::Picture picture = platform::Picture::FromBytes(file.readAll());
    if (picture.IsEmpty())
        throw platform::Error(326, QStringLiteral("Resource with identifier '%1' not found").arg(id));
    // Bitmaps lose their alpha by conversion to RGB32, while icons keep their transparency.
    if (kind == platform::Picture::Kind::Bitmap)
        picture = platform::Picture(picture.Image().convertToFormat(QImage::Format_RGB32), kind);
    cache.insert(path, picture);
    return picture;
}

} // namespace

// The number names the file, e.g. 100 reads :/hbctl/bitmap100.bmp, and it goes into the error text
// as well.
platform::Picture LoadResBitmap(int id)
{
    return Load(QStringLiteral(":/hbctl/bitmap%1.bmp").arg(id), id, platform::Picture::Kind::Bitmap);
}

platform::Picture LoadResIcon(int id)
{
    return Load(QStringLiteral(":/hbctl/icon%1.ico").arg(id), id, platform::Picture::Kind::Icon);
}

} // namespace hbctl
