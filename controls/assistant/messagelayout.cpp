// SPDX-License-Identifier: MIT
// The built-in message bubble's layout: the text wrapped to a third of the screen, the
// icon, the line under the text and the buttons under the line.
#include "helpassistent_p.h"
#include "messagewrap.h"

#include "controls/bubble/captionfont.h"
#include "controls/bubble/frmbubble.h"
#include "controls/bubble/helpbubble.h"
#include "controls/bubble/helpbutton.h"
#include "controls/bubble/mirror.h"
#include "controls/bubble/resources.h"
#include "platform/geometry.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/linecontrol.h"
#include "platform/screen.h"
#include "shared/textroutines.h"

#include <QFontMetrics>

#include <algorithm>

QString HelpAssistent::Private::WrapMessageText(hbctl::frmBubble* form, const QString& text) const
{
    platform::Label* label = form->MsgText();
    label->setHeight(20000);
    label->setWidth(20000);
    label->setLabelFont(bubbleFont);

    // Measured in the bubble form's own font. A word wider than the bubble can be on the
    // screen's working area is broken where it reaches that width (in the font the text is
    // shown in), or the bubble is cut off.
    const platform::Image* icon = form->MsgIcon();
    const int tppx = platform::Screen::TwipsPerPixelX();
    const double textLeft = bubbleIcon != msNone ? icon->Left() + icon->Width() + 100.0 : icon->Left();
    hbctl::WrapLimits limits;
    limits.measured = form->font();
    limits.shown = label->font();
    limits.twipsPerPixel = tppx;
    limits.limitTwips = platform::Screen::Width() / 3.0;
    limits.widestTwips = platform::Screen::WorkAreaPx().width() * static_cast<double>(tppx) - icon->Left() - textLeft;
    // A text taller than the working area would push the buttons off the screen, and the
    // message could not be answered: only the lines that fit are shown, the last one ending
    // in an ellipsis.
    const HelpBubble* bubble = form->Bubble();
    const int tppy = platform::Screen::TwipsPerPixelY();
    const double room = platform::Screen::WorkAreaPx().height() * static_cast<double>(tppy) - icon->Top() -
                        bubble->TriangleHeight() - 2.0 * bubble->Radius() - 300 - platform::HeightOf(form->Button(0));
    const int lineHeight = QFontMetrics(label->font()).height() * tppy;
    const qsizetype fitting = std::max<qsizetype>(1, static_cast<qsizetype>(room / std::max(1, lineHeight)));
    return hbctl::KeepLines(hbctl::WrapMessage(text, limits, fitting), fitting);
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
    // Right to left, the row is mirrored about the line's middle: the first button (the
    // default one, unless another is chosen) at the right.
    if (hbctl::IsMirrored(form)) {
        for (HelpButton* b : {b0, b1, b2})
            platform::SetLeft(b, hbctl::MirroredLeft(platform::LeftOf(b), platform::WidthOf(b), x1 + x2));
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
