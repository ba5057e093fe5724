// SPDX-License-Identifier: MIT
#pragma once

// The message wrap as it was first written: every line end measures the rest of the text
// again, so it takes quadratic time, but it follows the wrap rules to the letter. The
// tests and the message fuzzer hold the linear wrap against it.

#include "controls/assistant/messagewrap.h"

#include <QFontMetrics>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace wrap_reference {

// Tells whether a line may end between pos - 1 and pos; pos must be at least 1. A space, '.', ','
// or ';' always allows a break, even at the text's end. The end of the text and a control
// character below 32 never do. Between two characters of Latin-like scripts no break is made, so
// such words break only after that punctuation. Otherwise the Unicode line-break opportunity
// decides.
inline bool BreaksAfter(const QTextBoundaryFinder& opportunities, const QString& text, qsizetype pos)
{
    const QChar c = text.at(pos - 1);
    if (c == QLatin1Char(' ') || c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char(';'))
        return true;
    if (pos >= text.size() || c.unicode() < 32)
        return false;
    auto latin = [](QChar ch) {
        const QChar::Script s = ch.script();
        return s == QChar::Script_Common || s == QChar::Script_Latin || s == QChar::Script_Greek ||
               s == QChar::Script_Cyrillic || s == QChar::Script_Inherited;
    };
    if (latin(c) && latin(text.at(pos)))
        return false;
    // Works on a copy, because setPosition moves the finder and `opportunities` is const.
    QTextBoundaryFinder at(opportunities);
    at.setPosition(pos);
    return at.isAtBoundary() && (at.boundaryReasons() & QTextBoundaryFinder::BreakOpportunity);
}

inline QString Wrap(const QString& text, const hbctl::WrapLimits& limits)
{
    const double limit = limits.limitTwips;
    const QString normal = hbctl::NormaliseLineBreaks(text);
    const QFontMetrics metrics(limits.measured);
    const int tppx = limits.twipsPerPixel;
    // Takes the widest of the '\r'-separated lines in the measuring font, with '\n' dropped, in
    // pixels times twipsPerPixel. For example, 120 px at 15 twips per pixel gives 1800.
    auto width = [&](const QString& s) {
        int widest = 0;
        for (QString line : s.split(QLatin1Char('\r'))) {
            line.remove(QLatin1Char('\n'));
            widest = std::max(widest, metrics.horizontalAdvance(line));
        }
        return static_cast<double>(widest) * tppx;
    };
    const double widest = limits.widestTwips;
    const QFontMetrics shown(limits.shown);
    // Is checked against widestTwips in the font that is shown, separately from the measured
    // limit.
    auto tooWide = [&](const QString& s) {
        for (QString line : s.split(QLatin1Char('\r'))) {
            line.remove(QLatin1Char('\n'));
            if (static_cast<double>(shown.horizontalAdvance(line)) * tppx > widest)
                return true;
        }
        return false;
    };
    // Needs the measured width strictly below the limit, so a text exactly at the limit does not
    // fit.
    auto fits = [&](const QString& s) { return width(s) < limit && !tooWide(s); };

    QString rest = normal;
    QString line;
    QString result;
    qsizetype pos = 0;
    // Closes the line with '\r'. If all of the unread rest fits, it is appended unchanged,
    // including its own '\r's, and the loop stops.
    auto endLine = [&] {
        result += line + QLatin1Char('\r');
        line.clear();
        if (fits(rest.mid(pos))) {
            result += rest.mid(pos);
            pos = rest.size();
        }
    };
    // Steps by grapheme clusters, so a cluster is never split. toNextBoundary gives -1 at the end,
    // and then the rest of the text is taken.
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, rest);
    auto next = [&](qsizetype from) {
        clusters.setPosition(from);
        const qsizetype to = clusters.toNextBoundary();
        return rest.mid(from, (to < 0 ? rest.size() : to) - from);
    };
    const QTextBoundaryFinder opportunities(QTextBoundaryFinder::Line, rest);
    while (pos < rest.size()) {
        const QString c = next(pos);
        pos += c.size();
        // A cluster that makes the shown line too wide goes back and the line ends before it. On
        // an empty line a lone cluster is kept even when it is too wide, so the loop always moves
        // forward.
        if (!line.isEmpty() && tooWide(line + c)) {
            pos -= c.size();
            endLine();
            continue;
        }
        if (width(line + c) < limit) {
            line += c;
            continue;
        }
        // The cluster that reaches the limit is kept, and the line then runs on to the next break
        // opportunity unless it would get too wide. For "ab cd" where "ab" reaches the limit, " "
        // is added and BreaksAfter stops at it, giving the line "ab " with "cd" left.
        line += c;
        while (pos < rest.size()) {
            const QString m = next(pos);
            if (tooWide(line + m))
                break;
            line += m;
            pos += m.size();
            if (BreaksAfter(opportunities, rest, pos))
                break;
        }
        endLine();
    }
    // When no line end was ever made, the text fits on one line and comes back without a '\r'.
    if (result.isEmpty())
        return line;
    return result + line;
}

} // namespace wrap_reference
