// SPDX-License-Identifier: MIT
#pragma once

/// \file version.h
/// \brief The control library's version.

#include "hbctl/hbctl_export.h"

/// The version of the control library that is running, such as "1.0.83", as its About box
/// shows it.
HBCTL_EXPORT const char* HbctlVersion();
