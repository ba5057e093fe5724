// SPDX-License-Identifier: MIT
#pragma once

// A picture as the controls pass it around: an image with the kind it was loaded as.
// Bitmaps are written back as Windows bitmap files, icons as icon files. A picture never
// changes once made, so one loaded from an icon or a Windows bitmap file keeps that file
// and writes exactly those bytes back.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace platform {

class Picture {
public:
    enum class Kind { None = 0, Bitmap = 1, Icon = 3, Other = 4 };

    Picture() = default;
    explicit Picture(QImage image, Kind kind = Kind::Bitmap);

    // Loads BMP, ICO, PNG, GIF, JPEG and what else the image reader knows; bytes that
    // are no image give an empty picture.
    static Picture FromBytes(const QByteArray& bytes);
    static Picture FromFile(const QString& path);

    bool IsEmpty() const { return image_.isNull(); }
    Kind kind() const { return image_.isNull() ? Kind::None : kind_; }
    int WidthPx() const { return image_.width(); }
    int HeightPx() const { return image_.height(); }
    const QImage& Image() const { return image_; }

    // The picture as a file: BMP for bitmaps (and other images), ICO for icons; empty
    // for an empty picture. A picture loaded from an icon or a Windows bitmap file gives
    // that file back unchanged.
    QByteArray Save() const;
    // A Windows bitmap file: 24 bits per pixel, or 32 when the image has alpha.
    static QByteArray EncodeBmp(const QImage& image);

    bool operator==(const Picture& other) const;

private:
    QImage image_;
    Kind kind_ = Kind::None;
    QByteArray fileBytes_; // the icon or Windows bitmap file it came from, saved unchanged
};

// The image with every pixel of colour `key` (alpha ignored) made fully transparent: a
// bitmap's see-through colour as the window system draws it.
QImage KeyedTransparent(const QImage& image, QRgb key);

} // namespace platform
