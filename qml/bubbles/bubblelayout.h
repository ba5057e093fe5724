// SPDX-License-Identifier: MIT
#pragma once

// What a Qt Quick bubble shows and where its window goes: plain functions of the text, the
// bubble's size, the character's body and the screen, so that they can be tested and
// fuzzed without a window.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

namespace hbqml {

// The message look's measures in pixels, as the widget bubbles have them at 15 twips per
// pixel (radius 130, pointer 100 by 100 twips, 100 twips from the body's end).
namespace messagelook {
inline constexpr int kRadius = 9;
inline constexpr int kPointer = 7;
inline constexpr int kOffSet = 7;
inline constexpr int kGap = 7;          // icon to text, text to line, line to buttons
inline constexpr int kButtonHeight = 22;
inline constexpr int kButtonBall = 21;  // the ball at a button's left end, and as much room on the right
inline constexpr int kButtonSpacing = 3;
inline constexpr int kMinTextWidth = 200;
inline constexpr int kIconSize = 32;
// A message shows at most this many characters; the lines that fit the screen are fewer.
inline constexpr int kMaxText = 20000;
// Buttons beyond these are not shown: a row wider than the screen could not be answered.
inline constexpr int kMaxButtons = 8;
} // namespace messagelook

// The words said so far: the first `count` characters (all for a negative count), and of a
// long text its end only, after an ellipsis.
QString ShownWords(const QString& text, int count);

// Whether the bubble is mirrored: a right-to-left application, or a text whose first strong
// character is right-to-left.
bool IsMirrored(const QString& text);

// A caption as shown: without its access-key marker "|" and surrounding blanks.
QString BareCaption(const QString& caption);

// The access key a caption's "|" marks (the character after it, in upper case); empty when
// there is none.
QString AccessKey(const QString& caption);

// A caption for Qt Quick's styled text: the bare caption with every character that could be
// read as markup escaped, its white space kept as wide as it is, and the access key's letter
// underlined. Host text never becomes markup of its own. With `keep` at 0 or more, only that
// many characters of the bare caption are shown, then an ellipsis.
QString CaptionMarkup(const QString& caption, qsizetype keep = -1);

// The button (from 1) that Escape presses: the one whose caption says Cancel, Close or Abort
// (in English or in the application's language), else the only one; 0 when there is none
// or two of them.
int EscapeButton(const QStringList& captions);

// Where a bubble's window goes and where its tail is.
struct Placement {
    QPoint topLeft;
    bool below = false;       // under the body, the tail up
    double tipX = 0;          // the tail's tip, from the window's left edge
    bool pointerRight = false; // the message pointer at the right end of the body
};

// The word bubble (`size` with its tail): above the body, the tail's tip on the middle of
// the body's top; below it when there is no room above; on the screen.
Placement PlaceWordBubble(const QSize& size, const QRect& body, const QRect& area, bool mirrored);

// The message bubble (`size` with its pointer band): like the word bubble, its square-cornered
// pointer at the body's left end (the right end when mirrored, or when the bubble would
// leave the screen otherwise).
Placement PlacePointerBubble(const QSize& size, const QRect& body, const QRect& area, bool mirrored);

} // namespace hbqml
