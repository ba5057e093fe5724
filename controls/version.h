// SPDX-License-Identifier: MIT
#pragma once

#include "hbctl/hbctl_export.h"

// Version of the control library, as its About box shows it.
HBCTL_EXPORT const char* HbctlVersion();
