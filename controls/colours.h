// SPDX-License-Identifier: MIT
#pragma once

/// \file colours.h
/// \brief Turning the controls' colour values into QColor and back.
///
/// Colour properties hold 0x00BBGGRR, or 0x800000nn for the desktop palette's colour of
/// system colour nn (0x8000000F: button face, 0x80000008: window text, ...).

#include "hbctl/hbctl_export.h"

#include <QColor>
#include <QtGlobal>

namespace VelmoraHintbox {

/// The colour of a colour value; a system colour becomes the current palette's colour for
/// that role.
HBCTL_EXPORT QColor ColourToQColor(quint32 colour);
/// The 0x00BBGGRR value of \a colour (its alpha is dropped).
HBCTL_EXPORT quint32 ColourFromQColor(const QColor& colour);

} // namespace VelmoraHintbox
