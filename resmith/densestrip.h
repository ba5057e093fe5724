// SPDX-License-Identifier: MIT
#pragma once

// How a double-resolution strip is stored: as PNG. At twice the width and height a strip
// has four times the pixels, and as an uncompressed bitmap a character file grew by
// megabytes per animation; drawn art compresses to a fraction of that, without loss.

#include <QByteArray>
#include <QImage>

namespace resmith {

// The image as PNG bytes of 8 bits per channel: with an alpha channel when the image has
// one, else RGB. Only the pixels are kept (no text, colour space or resolution of the
// source), so the same art always gives the same bytes. Empty for a null image.
QByteArray DoubleStripBytes(const QImage& image);

} // namespace resmith
