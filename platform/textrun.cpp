// SPDX-License-Identifier: MIT
#include "textrun.h"

#include <QPainter>
#include <QTextLayout>

namespace platform {

// Returns false at the first character that is a surrogate, a combining mark or a format
// character, has a right-to-left or embedding/isolate direction class, or belongs to a script
// other than Common, Latin, Greek or Cyrillic; an empty line passes. For example, a precomposed
// "é" passes, but "e" followed by a combining acute fails at the mark.
bool DrawsPerCharacter(const QString& line)
{
    for (const QChar c : line) {
        if (c.isSurrogate() || c.isMark() || c.category() == QChar::Other_Format)
            return false;
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirLRI:
        case QChar::DirFSI:
        case QChar::DirPDF:
        case QChar::DirPDI:
            return false;
        default:
            break;
        }
        switch (c.script()) {
        case QChar::Script_Common:
        case QChar::Script_Latin:
        case QChar::Script_Greek:
        case QChar::Script_Cyrillic:
            break;
        default:
            return false;
        }
    }
    return true;
}

void DrawShapedLine(QPainter& painter, double x, double baseline, const QString& line, qsizetype underline)
{
    QTextLayout layout(line, painter.font(), painter.device());
    QTextOption option;
    // The caption box starts at x whatever the direction: the line is placed at its left.
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setTextDirection(line.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    // An index outside the line, including the default -1, adds no underline format.
    if (underline >= 0 && underline < line.size()) {
        QTextLayout::FormatRange key;
        key.start = static_cast<int>(underline);
        key.length = 1;
        key.format.setFontUnderline(true);
        layout.setFormats({key});
    }
    layout.beginLayout();
    QTextLine text = layout.createLine();
    // The layout is still closed with endLayout before returning when no line could be made.
    if (!text.isValid()) {
        layout.endLayout();
        return;
    }
    text.setLineWidth(1e6); // one line, never wrapped
    layout.endLayout();
    // draw takes the layout's top-left corner, so the ascent is subtracted to put the baseline at
    // `baseline`: with a baseline of 20 and an ascent of 14, the top lands at 6.
    layout.draw(&painter, QPointF(x, baseline - text.ascent()));
}

} // namespace platform
