// SPDX-License-Identifier: MIT
#pragma once

/// \file enums.h
/// \brief The public enumerations of the controls, in the VelmoraHintbox namespace.
///
/// Their values are fixed: hosts store them. Properties of these types accept any number;
/// what an unknown value does is up to the member that reads it. All are unscoped, so an
/// `int` is taken where the controls' setters offer an `int` overload, and every value
/// converts to `int`.

#include "hbctl/hbctl_export.h"

#include <QObject>

/// \brief The library's namespace: enumerations, the property bag, the error type, the
/// control factory, design mode and colour conversion.
namespace VelmoraHintbox {
/// \cond internal
Q_NAMESPACE_EXPORT(HBCTL_EXPORT)
/// \endcond

/// Where the VelmoraHintbox::anDirection window transition starts or ends
/// (HelpAssistent::AssistOpenDirection, HelpAssistent::AssistCloseDirection): one of the
/// nine points of a 3 by 3 grid on the screen.
enum Directions : int {
    diTopLeft = 0,      ///< The screen's top left corner.
    diTopCenter = 1,    ///< The middle of the screen's top edge.
    diTopRight = 2,     ///< The screen's top right corner.
    diMidLeft = 3,      ///< The middle of the screen's left edge.
    diMidCenter = 4,    ///< The screen's centre.
    diMidRight = 5,     ///< The middle of the screen's right edge.
    diBottomLeft = 6,   ///< The screen's bottom left corner.
    diBottomCenter = 7, ///< The middle of the screen's bottom edge.
    diBottomRight = 8,  ///< The screen's bottom right corner.
};
Q_ENUM_NS(Directions)

/// The window transition played when the assistant opens or closes
/// (HelpAssistent::AssistOpenAnimation, HelpAssistent::AssistCloseAnimation). A value
/// outside 1 to 5 plays none.
enum Animations : int {
    anNo = 0,           ///< No transition.
    anObject = 1,       ///< From or to a widget's rectangle (HelpAssistent::AssistOpenObject, HelpAssistent::AssistCloseObject).
    anTray = 2,         ///< From or to the notification area.
    anDirection = 3,    ///< From or to a point given by a Directions value.
    anForm = 4,         ///< From or to the top left corner of that widget's window.
    anMousePointer = 5, ///< From or to the mouse pointer.
};
Q_ENUM_NS(Animations)

/// The number of buttons of the built-in message bubble, or one of them
/// (HelpAssistent::BubbleButtons, HelpAssistent::BubbleDefaultButton).
enum ButtonTyps : int {
    meOne = 1,  ///< One button, or the first.
    meTwo = 2,  ///< Two buttons, or the second.
    meTree = 3, ///< Three buttons, or the third.
};
Q_ENUM_NS(ButtonTyps)

/// The icon of the built-in message bubble (HelpAssistent::BubbleIcon).
enum MessageIcons : int {
    msNone = 0,          ///< No icon.
    msCriticals = 16,    ///< The critical (stop) icon.
    msExclamations = 48, ///< The exclamation (warning) icon.
    msInformations = 64, ///< The information icon.
    msQuestions = 32,    ///< The question icon.
};
Q_ENUM_NS(MessageIcons)

/// Where a bubble's pointer sits (HelpBubble::Style): the first word names the bubble's
/// edge, the second the end of that edge. A value outside 0 to 8 is kept and draws no
/// pointer.
enum BubbleStyleTyp : int {
    buTopLeft = 0,     ///< On the top edge, at its left end.
    buTopRight = 1,    ///< On the top edge, at its right end.
    buBottomLeft = 2,  ///< On the bottom edge, at its left end.
    buBottomRight = 3, ///< On the bottom edge, at its right end.
    buLeftTop = 4,     ///< On the left edge, at its top end.
    buLeftBottom = 5,  ///< On the left edge, at its bottom end.
    buRightTop = 6,    ///< On the right edge, at its top end.
    buRightBottom = 7, ///< On the right edge, at its bottom end.
    buNone = 8,        ///< No pointer: a plain rounded rectangle.
};
Q_ENUM_NS(BubbleStyleTyp)

/// The icon of a link label (HelpLabel::Style).
enum LabelStyleTyp : int {
    laRound = 0,  ///< A glass ball.
    laBottom = 1, ///< A triangle pointing down.
    laTop = 2,    ///< A triangle pointing up.
};
Q_ENUM_NS(LabelStyleTyp)

/// Where a bubble button's caption stands (HelpButton::Aligment,
/// HelpAssistent::BubbleBtn1Aligment and the other buttons'). Other values leave the
/// caption where it was.
enum AligmentTyp : int {
    alToLeft = 0,   ///< Beside the ball at the left end.
    alToMiddle = 1, ///< In the middle of the button.
    alToRight = 2,  ///< Towards the right end.
};
Q_ENUM_NS(AligmentTyp)

/// The mouse pointer shown over a control (the MousePointer property of HelpBubble,
/// HelpButton and HelpLabel). Any 16-bit value is taken; values without a name here show
/// the pointer of the control's parent, as VelmoraHintbox::mpDefault does.
enum MousePointers : int {
    mpDefault = 0,         ///< The pointer of the control's parent.
    mpArrow = 1,           ///< The arrow.
    mpCross = 2,           ///< A cross hair.
    mpIBeam = 3,           ///< The text cursor.
    mpIcon = 4,            ///< The old system's small square; shown as the arrow.
    mpSize = 5,            ///< Moving in all directions.
    mpSizeNESW = 6,        ///< Sizing from the top right or bottom left corner.
    mpSizeNS = 7,          ///< Sizing up or down.
    mpSizeNWSE = 8,        ///< Sizing from the top left or bottom right corner.
    mpSizeWE = 9,          ///< Sizing left or right.
    mpUpArrow = 10,        ///< An arrow pointing up.
    mpHourglass = 11,      ///< Waiting.
    mpNoDrop = 12,         ///< Forbidden.
    mpArrowHourglass = 13, ///< The arrow with a busy sign.
    mpArrowQuestion = 14,  ///< The arrow with a question mark.
    mpSizeAll = 15,        ///< Moving in all directions.
    mpCustom = 99,         ///< The control's MouseIcon picture (the parent's pointer without one).
};
Q_ENUM_NS(MousePointers)

/// How a queued request of the assistant ended (HelpAssistent::RequestComplete).
enum RequestStatus : int {
    rsDone = 0,      ///< It ran to its end.
    rsCancelled = 1, ///< HelpAssistent::Stop, HelpAssistent::StopAll or StopSpeaking cancelled it.
    rsFailed = 2,    ///< It could not run; the event's Reason says why.
};
Q_ENUM_NS(RequestStatus)

} // namespace VelmoraHintbox
