// SPDX-License-Identifier: MIT
#pragma once

// Positions and sizes of windows and controls in twips. A top-level window is measured
// by its outer frame; a child by its place in its parent.

class QWidget;

namespace platform {

int LeftOf(const QWidget* w);
int TopOf(const QWidget* w);
int WidthOf(const QWidget* w);
int HeightOf(const QWidget* w);

void SetLeft(QWidget* w, double twips);
void SetTop(QWidget* w, double twips);
void SetWidth(QWidget* w, double twips);
void SetHeight(QWidget* w, double twips);
// Moves and sizes at once; a negative width or height keeps the current one.
void MoveTo(QWidget* w, double left, double top, double width = -1, double height = -1);

// The outer frame of a window in screen pixels (GetWindowRect).
struct RectPx {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const RectPx&) const = default;
};
RectPx WindowRect(const QWidget* w);

} // namespace platform
