// SPDX-License-Identifier: MIT
#include "version.h"

// HBCTL_VERSION comes from the project's version in CMake, the one place it is set.
const char* HbctlVersion()
{
    return HBCTL_VERSION;
}
