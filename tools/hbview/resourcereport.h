// SPDX-License-Identifier: MIT
#pragma once

// What the previewer finds in an animation resource file: the INFO block, the animations
// and every problem that would keep a character from playing as its maker meant.

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace hbview {

struct AnimationEntry {
    QString name;
    QString bitmap;
    QString course;
    int frames = 0; // frames in the strip
    int items = 0;  // items of the course
    bool repeats = false;        // the course starts again after its last item
    bool startsWithSound = false; // its first item is a sound item
};

struct ResourceReport {
    bool opened = false;
    QList<QPair<QString, QString>> info; // INFO text streams, name and text
    bool hasLegalBitmap = false;
    QList<AnimationEntry> animations;
    QStringList problems; // what keeps the character from playing as meant, one sentence each
    QStringList notes;    // what the character does without, or may not mean; no failure
};

// Opens the file read only, reads everything a player would read, and closes it: the
// INFO block, the animations and their strips, courses and sounds, the speech storage
// (voice, rate, pitch, mouth sets), and the animation names the request queue and idling
// look for.
ResourceReport CheckResourceFile(const QString& path);

// The report as text: INFO lines, animations, then "path: problem" and "path: note: …"
// lines and a last line that counts them. With problemsOnly, the problem lines alone.
QString FormatReport(const QString& path, const ResourceReport& report, bool problemsOnly = false);

// Why text cannot name an eSpeak NG voice (a name, a voice file's path such as "gmw/en",
// or a language such as "en-us", each with at most one "+variant"); empty when it can.
QString VoiceNameProblem(const QString& text);

// How many pixels of a picture drawn with a key colour (its top-left pixel's colour is
// see-through) blend that colour into a neighbour's, as anti-aliased edges drawn over the
// key do: those stay visible as a fringe of the key's tint.
int KeyFringePixels(const QImage& image);

// Whether text is a display time a course may carry: a plain whole number (or one with a
// fraction, rounded) from 0 to 65535.
bool IsValidTime(const QString& text);

} // namespace hbview
