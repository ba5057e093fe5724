// SPDX-License-Identifier: MIT
#pragma once

// The public enumerations of the controls. Their values are fixed: hosts store them.
// Properties of these types accept any number; what an unknown value does is up to the
// member that reads it.

#include "hbctl/hbctl_export.h"

#include <QObject>

namespace VelmoraHintbox {
Q_NAMESPACE_EXPORT(HBCTL_EXPORT)

enum Directions : int {
    diTopLeft = 0,
    diTopCenter = 1,
    diTopRight = 2,
    diMidLeft = 3,
    diMidCenter = 4,
    diMidRight = 5,
    diBottomLeft = 6,
    diBottomCenter = 7,
    diBottomRight = 8,
};
Q_ENUM_NS(Directions)

enum Animations : int {
    anNo = 0,
    anObject = 1,
    anTray = 2,
    anDirection = 3,
    anForm = 4,
    anMousePointer = 5,
};
Q_ENUM_NS(Animations)

enum ButtonTyps : int {
    meOne = 1,
    meTwo = 2,
    meTree = 3,
};
Q_ENUM_NS(ButtonTyps)

enum MessageIcons : int {
    msNone = 0,
    msCriticals = 16,
    msExclamations = 48,
    msInformations = 64,
    msQuestions = 32,
};
Q_ENUM_NS(MessageIcons)

enum BubbleStyleTyp : int {
    buTopLeft = 0,
    buTopRight = 1,
    buBottomLeft = 2,
    buBottomRight = 3,
    buLeftTop = 4,
    buLeftBottom = 5,
    buRightTop = 6,
    buRightBottom = 7,
    buNone = 8,
};
Q_ENUM_NS(BubbleStyleTyp)

enum LabelStyleTyp : int {
    laRound = 0,
    laBottom = 1,
    laTop = 2,
};
Q_ENUM_NS(LabelStyleTyp)

enum AligmentTyp : int {
    alToLeft = 0,
    alToMiddle = 1,
    alToRight = 2,
};
Q_ENUM_NS(AligmentTyp)

// How a queued request of the assistant ended (RequestComplete).
enum RequestStatus : int {
    rsDone = 0,
    rsCancelled = 1,
    rsFailed = 2,
};
Q_ENUM_NS(RequestStatus)

} // namespace VelmoraHintbox
