// SPDX-License-Identifier: MIT
#pragma once

// What the previewer finds in an animation resource file: the INFO block, the animations
// and every problem that would keep a character from playing as its maker meant.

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
};

struct ResourceReport {
    bool opened = false;
    QList<QPair<QString, QString>> info; // INFO text streams, name and text
    bool hasLegalBitmap = false;
    QList<AnimationEntry> animations;
    QStringList problems; // one sentence each
};

// Opens the file read only, reads everything a player would read, and closes it.
ResourceReport CheckResourceFile(const QString& path);

// The report as text: INFO lines, animations, then "path: problem" lines.
QString FormatReport(const QString& path, const ResourceReport& report);

// Whether text is a display time a course may carry: a plain whole number (or one with a
// fraction, rounded) from 0 to 65535.
bool IsValidTime(const QString& text);

} // namespace hbview
