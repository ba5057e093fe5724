// SPDX-License-Identifier: MIT
#pragma once

namespace hbctl {

// The size, in twips, of a control that is only a picture on the host form: the assistant
// control, and the animation control inside a designer.
inline constexpr int kControlSizeTw = 480;

} // namespace hbctl
