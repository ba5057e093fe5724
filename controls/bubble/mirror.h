// SPDX-License-Identifier: MIT
#pragma once

// Right-to-left bubbles are the mirror image of the left-to-right ones: the pointer at the
// other end of its side, the buttons' balls at their right end, the icon of a link on its
// right. Every control computes its left-to-right look as always and flips what it drew,
// so that the left-to-right look stays exactly as it was.

#include <QImage>
#include <QRegion>
#include <QString>
#include <QWidget>

namespace hbctl {

// A control's contents run from right to left when its layout direction says so: the
// application's, or the one its host gave its form.
inline bool IsMirrored(const QWidget* widget)
{
    return widget && widget->layoutDirection() == Qt::RightToLeft;
}

// Whether the built-in message shows a text right to left: in a right-to-left application,
// or when the text's first strong character is right-to-left.
bool IsRightToLeftMessage(const QString& text);

// The picture with its columns in reverse order.
QImage MirroredPicture(const QImage& picture);

// The region flipped inside a width of `widthPx` pixels: column x becomes widthPx - 1 - x.
QRegion MirroredRegion(const QRegion& region, int widthPx);

// The left edge that a box `width` wide gets when it is mirrored inside a container
// `containerWidth` wide, in any one unit.
constexpr double MirroredLeft(double left, double width, double containerWidth)
{
    return containerWidth - left - width;
}

} // namespace hbctl
