// SPDX-License-Identifier: MIT
#pragma once

// Wrapping the text of the built-in message bubble. A line ends after the word in which it
// reaches the limit (a third of the screen), measured in the bubble form's own font; no
// line may get wider than the working area allows in the font the text is shown in.
//
// The work is linear in the length of the text: every character is measured once on its
// own, and a line is measured as a whole only where that cannot tell the answer.

#include <QFont>
#include <QString>

namespace hbctl {

struct WrapLimits {
    QFont measured;          // decides where a line reaches the limit
    QFont shown;             // the text is drawn in it
    int twipsPerPixel = 15;  // horizontal
    double limitTwips = 0;   // a line ends after the word in which it reaches this width
    double widestTwips = 0;  // no line is drawn wider than this
};

// CR LF and LF CR each become one CR; a lone CR or LF stays as it is.
QString NormaliseLineBreaks(const QString& text);

// The normalised text with a CR after every line but the last. When only the first
// `shownLines` lines are shown, the text after the line that follows them may be left as
// it is.
QString WrapMessage(const QString& text, const WrapLimits& limits, qsizetype shownLines = -1);

// The first `count` lines of a text (its lines end at CR, LF, CR LF or LF CR, as a label
// shows them), the last of them ending in an ellipsis when lines were left out.
QString KeepLines(const QString& text, qsizetype count);

} // namespace hbctl
