// SPDX-License-Identifier: MIT
#include "colours.h"

#include "platform/colour.h"

namespace VelmoraHintbox {

// Both directions go straight to the platform layer's conversion; these only give them exported
// names.
QColor ColourToQColor(quint32 colour) { return platform::ToQColor(colour); }
quint32 ColourFromQColor(const QColor& colour) { return platform::FromQColor(colour); }

} // namespace VelmoraHintbox
