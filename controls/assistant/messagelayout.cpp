// SPDX-License-Identifier: MIT
// The built-in message bubble's layout: the text wrapped to a third of the screen, the
// icon, the line under the text and the buttons under the line.
#include "helpassistent_p.h"

#include "controls/bubble/captionfont.h"
#include "controls/bubble/frmbubble.h"
#include "controls/bubble/helpbubble.h"
#include "controls/bubble/helpbutton.h"
#include "controls/bubble/resources.h"
#include "platform/geometry.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/linecontrol.h"
#include "platform/screen.h"
#include "shared/textroutines.h"

#include <QFontMetrics>
#include <QTextBoundaryFinder>

namespace {

// Latin text breaks after a space or a punctuation mark, whatever stands next; other scripts
// also where the line-breaking rules of Unicode allow it (between ideographs, between Thai
// words, after an Arabic comma and its space), so that a text without spaces is wrapped.
bool BreaksAfter(const QTextBoundaryFinder& opportunities, const QString& text, qsizetype pos)
{
    const QChar c = text.at(pos - 1);
    if (c == QLatin1Char(' ') || c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char(';'))
        return true;
    if (pos >= text.size() || c.unicode() < 32)
        return false; // a line break in the text is no place for a second one
    auto latin = [](QChar ch) {
        const QChar::Script s = ch.script();
        return s == QChar::Script_Common || s == QChar::Script_Latin || s == QChar::Script_Greek ||
               s == QChar::Script_Cyrillic || s == QChar::Script_Inherited;
    };
    if (latin(c) && latin(text.at(pos)))
        return false; // a hyphen or a slash between Latin words stays as it was
    QTextBoundaryFinder at(opportunities);
    at.setPosition(pos);
    return at.isAtBoundary() && (at.boundaryReasons() & QTextBoundaryFinder::BreakOpportunity);
}

} // namespace

QString HelpAssistent::Private::WrapMessageText(hbctl::frmBubble* form, const QString& text) const
{
    const double limit = platform::Screen::Width() / 3.0;
    platform::Label* label = form->MsgText();
    label->setHeight(20000);
    label->setWidth(20000);
    label->setLabelFont(bubbleFont);

    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QString(QChar(0)));
    normal.replace(QStringLiteral("\n\r"), QString(QChar(0)));
    normal.replace(QChar(0), QLatin1Char('\r'));

    // Measured in the bubble form's own font; a text with breaks is as wide as its widest line.
    const QFontMetrics metrics(form->font());
    const int tppx = platform::Screen::TwipsPerPixelX();
    auto width = [&](const QString& s) {
        int widest = 0;
        for (QString line : s.split(QLatin1Char('\r'))) {
            line.remove(QLatin1Char('\n'));
            widest = std::max(widest, metrics.horizontalAdvance(line));
        }
        return static_cast<double>(widest) * tppx;
    };

    // A word wider than the bubble can be on the screen's working area is broken where
    // it reaches that width (in the font the text is shown in), or the bubble is cut off.
    const platform::Image* icon = form->MsgIcon();
    const double textLeft = bubbleIcon != msNone ? icon->Left() + icon->Width() + 100.0 : icon->Left();
    const double widest = platform::Screen::WorkAreaPx().width() * static_cast<double>(tppx) - icon->Left() - textLeft;
    const QFontMetrics shown(label->font());
    auto tooWide = [&](const QString& s) {
        for (QString line : s.split(QLatin1Char('\r'))) {
            line.remove(QLatin1Char('\n'));
            if (static_cast<double>(shown.horizontalAdvance(line)) * tppx > widest)
                return true;
        }
        return false;
    };
    auto fits = [&](const QString& s) { return width(s) < limit && !tooWide(s); };

    QString rest = normal;
    QString line;
    QString result;
    qsizetype pos = 0; // rest is normal.mid(pos)
    auto endLine = [&] {
        result += line + QLatin1Char('\r');
        line.clear();
        if (fits(rest.mid(pos))) {
            result += rest.mid(pos);
            pos = rest.size();
        }
    };
    // The text grows a whole character at a time (a letter with its marks, a surrogate pair),
    // so that no break falls inside one.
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
        if (!line.isEmpty() && tooWide(line + c)) {
            pos -= c.size(); // c starts the next line
            endLine();
            continue;
        }
        if (width(line + c) < limit) {
            line += c;
            continue;
        }
        line += c;
        // On to the end of the word: at least one more character, up to and including
        // the next break, unless the line would be too wide.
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
    if (result.isEmpty())
        return line;
    // A remainder that never reached the limit is kept, not dropped.
    return result + line;
}

void HelpAssistent::Private::SetMessageIcon(hbctl::frmBubble* form) const
{
    platform::Image* icon = form->MsgIcon();
    const int which = static_cast<int>(bubbleIcon);
    int resource = 0;
    switch (which) {
    case msCriticals: resource = 600; break;
    case msExclamations: resource = 601; break;
    case msInformations: resource = 602; break;
    case msQuestions: resource = 603; break;
    default: break;
    }
    if (which == msNone) {
        icon->setPicture(QImage());
        icon->setWidth(0);
        icon->setHeight(0);
    } else if (resource != 0) {
        try {
            icon->setPicture(hbctl::LoadResIcon(resource).Image());
        } catch (const std::exception&) {
        }
    }
    HelpBubble* bubble = form->Bubble();
    icon->setTop(bubble->TopVisible() + bubble->Radius());
    icon->setLeft(bubble->LeftVisible() + bubble->Radius());
}

void HelpAssistent::Private::PlaceMessageText(hbctl::frmBubble* form) const
{
    platform::Label* text = form->MsgText();
    platform::Image* icon = form->MsgIcon();
    text->setAutoSize(true);
    text->setAutoSize(false);
    if (text->Width() < 3000)
        text->setWidth(3000);
    // The buttons share the line's width; a caption must clear its button's ball on both
    // sides, or a centred "Cancel" is drawn over it.
    const int tppx = platform::Screen::TwipsPerPixelX();
    const int count = static_cast<int>(bubbleButtons);
    const int configured = count == 2 || count == 3 ? count : 1;
    double buttonWidth = 0;
    for (int k = 0; k < configured; ++k) {
        const QString caption = shared::ReplaceText(buttons[k].caption, QStringLiteral("|"), QString(),
                                                    shared::kIgnoringCase);
        const int captionPx = std::max(QFontMetrics(buttons[k].font).horizontalAdvance(caption),
                                       QFontMetrics(hbctl::CaptionFont(buttons[k].font)).horizontalAdvance(caption));
        buttonWidth = std::max(buttonWidth, (captionPx + 2.0 * hbctl::kButtonBallPx) * tppx);
    }
    const double lineWidth = 3.0 * buttonWidth + 350.0;
    if (text->Width() < lineWidth)
        text->setWidth(lineWidth);
    text->setTop(icon->Top());
    text->setLeft(bubbleIcon != msNone ? icon->Left() + icon->Width() + 100 : icon->Left());
}

void HelpAssistent::Private::PlaceMessageLine(hbctl::frmBubble* form)
{
    platform::Label* text = form->MsgText();
    platform::Image* icon = form->MsgIcon();
    const int bottom = icon->Height() > text->Height() ? icon->Top() + icon->Height() : text->Top() + text->Height();
    form->MsgLine()->SetPoints(icon->Left(), bottom + 100, text->Left() + text->Width(), bottom + 100);
}

void HelpAssistent::Private::LayoutMessageButtons(hbctl::frmBubble* form) const
{
    platform::LineControl* line = form->MsgLine();
    const double x1 = line->X1();
    const double x2 = line->X2();
    const double centre = x1 + (x2 - x1) / 2.0;
    const double width = (x2 - x1 - 350.0) / 3.0;
    const int count = static_cast<int>(bubbleButtons);

    for (int k = 1; k <= 3; ++k) {
        if (k == 2 && count != 2 && count != 3)
            continue;
        if (k == 3 && count != 3)
            continue;
        HelpButton* b = form->Button(k - 1);
        const ButtonSettings& s = buttons[k - 1];
        b->setFontColor(s.fontColor);
        b->setFont(s.font);
        b->setCaption(s.caption);
        platform::SetTop(b, line->Y1() + 100);
        platform::SetWidth(b, width);
        b->setAutoRefresh(true);
        b->setBackColor(bubbleBackColor);
        b->setButtonColor(s.color);
        b->setAligment(static_cast<int>(s.alignment));
        b->setFocusColor(bubbleFocusColor);
    }

    HelpButton* b0 = form->Button(0);
    HelpButton* b1 = form->Button(1);
    HelpButton* b2 = form->Button(2);
    const double w0 = platform::WidthOf(b0);
    const double w1 = platform::WidthOf(b1);
    switch (count) {
    case 1:
        b1->setVisible(false);
        b2->setVisible(false);
        platform::SetLeft(b0, centre - w0 / 2.0);
        break;
    case 2:
        b2->setVisible(false);
        platform::SetLeft(b0, centre - w0 - 50.0);
        platform::SetLeft(b1, platform::LeftOf(b0) + w0 + 50.0);
        break;
    case 3:
        platform::SetLeft(b1, centre - w1 / 2.0);
        platform::SetLeft(b2, platform::LeftOf(b1) + w1 + 50.0);
        platform::SetLeft(b0, platform::LeftOf(b1) - w0 - 50.0);
        break;
    default:
        break; // positions and visibility as the form has them
    }

    // The tab order; its first button has the focus when the bubble comes up.
    HelpButton* order[3] = {b0, b1, b2};
    switch (static_cast<int>(bubbleDefaultButton)) {
    case 2: order[0] = b1; order[1] = b2; order[2] = b0; break;
    case 3: order[0] = b2; order[1] = b0; order[2] = b1; break;
    default: break;
    }
    QWidget::setTabOrder(order[0], order[1]);
    QWidget::setTabOrder(order[1], order[2]);
    order[0]->setFocus(Qt::TabFocusReason);
}
