// SPDX-License-Identifier: MIT
#pragma once

// The property bag under the short name the library's own code uses; the installed header
// (hostpropertybag.h) takes no name outside the library's namespace.

#include "platform/hostpropertybag.h"

namespace platform {
using VelmoraHintbox::PropertyBag;
} // namespace platform
