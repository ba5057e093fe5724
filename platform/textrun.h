// SPDX-License-Identifier: MIT
#pragma once

// Lines of caption text. Latin-like text keeps its placement one character at a time (each
// after the width of the text before it); every other script is handed to Qt's text engine
// as a whole line, so that it is joined, reordered and given its marks as a QLabel would.

#include <QString>

class QPainter;

namespace platform {

// Whether drawing the line one character at a time gives what shaping it as a whole gives:
// left-to-right characters of the alphabetic scripts without joining, without combining
// marks, format characters or surrogate pairs.
bool DrawsPerCharacter(const QString& line);

// Draws the line shaped as a whole in the painter's font and pen, in its own direction (that
// of its first strong character), its left edge at x and its baseline at `baseline`. The
// character at index `underline` is underlined (-1: none).
void DrawShapedLine(QPainter& painter, double x, double baseline, const QString& line, qsizetype underline = -1);

} // namespace platform
