// SPDX-License-Identifier: MIT
#pragma once

// Keyboard events the way the controls report them: virtual-key codes (13 Enter, 27 Escape,
// 65..90 letters, 48..57 digits, 112.. F1..) and the character code of a key press.

class QKeyEvent;

namespace platform {

// The virtual-key code of the key; 0 for keys that have none.
int KeyCodeOf(const QKeyEvent* event);
// The character code (0..255) that the key types; 0 when it types none.
int KeyAsciiOf(const QKeyEvent* event);

namespace keycode {
inline constexpr int Back = 8;
inline constexpr int Tab = 9;
inline constexpr int Return = 13;
inline constexpr int Shift = 16;
inline constexpr int Control = 17;
inline constexpr int Menu = 18;
inline constexpr int Escape = 27;
inline constexpr int Space = 32;
} // namespace keycode

} // namespace platform
