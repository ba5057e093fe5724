// SPDX-License-Identifier: MIT
#pragma once

#include "platform/hosterror.h"

namespace platform {

// Inside the library the error is known by its short name.
using Error = VelmoraHintbox::Error;

// Numbers of the run-time errors that the system raises itself.
namespace errors {
inline constexpr int Overflow = 6;
inline constexpr int InvalidProcedureCall = 5;
inline constexpr int TypeMismatch = 13;
inline constexpr int InvalidPropertyValue = 380;
} // namespace errors

} // namespace platform
