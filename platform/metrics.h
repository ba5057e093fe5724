// SPDX-License-Identifier: MIT
#pragma once

// Sizes of the window parts that the assistant window draws itself, in pixels.
// They stand for the classic desktop's caption and dialog frame.

namespace platform::Metrics {

inline constexpr int CaptionHeight = 19;   // height of a caption band
inline constexpr int DialogFrameX = 3;     // width of a fixed dialog frame, left and right
inline constexpr int DialogFrameY = 3;     // height of a fixed dialog frame, top and bottom

} // namespace platform::Metrics
