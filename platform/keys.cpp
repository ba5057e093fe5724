// SPDX-License-Identifier: MIT
#include "keys.h"

#include <QKeyEvent>

namespace platform {

int KeyCodeOf(const QKeyEvent* event)
{
    if (!event)
        return 0;
    const int key = event->key();
    // Qt's letter keys carry the ASCII codes of the upper-case letters, so 'a' and 'A' both report
    // 65.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key; // the letters' codes are the upper-case characters
    // Keypad digits move into their own block: keypad 5 reports 96 + 5 = 101, while the top-row 5
    // keeps Qt's ASCII value 53.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (event->modifiers() & Qt::KeypadModifier) ? 96 + (key - Qt::Key_0) : key;
    // Function keys count on from F1 = 112, so F3 reports 112 + 2 = 114.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return keycode::Back;
    case Qt::Key_Tab:
    // Shift+Tab arrives from Qt as Backtab but reports the plain Tab code; the Shift state is left
    // for the modifiers.
    case Qt::Key_Backtab: return keycode::Tab;
    case Qt::Key_Clear: return 12;
    case Qt::Key_Return:
    // The main Enter key and the keypad Enter share one code.
    case Qt::Key_Enter: return keycode::Return;
    case Qt::Key_Shift: return keycode::Shift;
    case Qt::Key_Control: return keycode::Control;
    case Qt::Key_Alt: return keycode::Menu;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return keycode::Escape;
    case Qt::Key_Space: return keycode::Space;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Print: return 44;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Help: return 47;
    case Qt::Key_Asterisk: return 106;
    case Qt::Key_Plus: return 107;
    case Qt::Key_Minus: return 109;
    case Qt::Key_Period: return 110;
    case Qt::Key_Slash: return 111;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    // Any key that is not listed, such as a media key, reports 0, the code for no key.
    default: return 0;
    }
}

int KeyAsciiOf(const QKeyEvent* event)
{
    if (!event)
        return 0;
    // Enter is answered before the text is read, so it reports 13 whatever text Qt attached to it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return 13;
    const QString text = event->text();
    // Empty text (a modifier or dead key) and text of two or more characters both report 0.
    if (text.size() != 1)
        return 0;
    const ushort c = text.at(0).unicode();
    // Only Latin-1 characters pass: 'é' (0xE9) reports 233, while a character above 0xFF reports
    // 0.
    return c <= 0xFF ? c : 0;
}

} // namespace platform
