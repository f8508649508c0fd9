/*
 * Turns Qt key events into the virtual key codes and shift states that key-down handlers take.
 * Letters, digits and function keys are computed from their contiguous Qt ranges; every other key
 * goes through a fixed table scanned in order, and a key found nowhere gives 0.
 */
#include "platform/widgets/RichEditKeys.h"

#include <QKeyEvent>

namespace {

// One row of the table: a Qt key and the code it reports. Several Qt keys share a code, since a
// shifted punctuation character comes from the same key as its unshifted one, as Key_Colon and
// Key_Semicolon do.
struct KeyCode {
    int qtKey;
    std::uint16_t vk;
};

// Named keys, and the punctuation keys of a US layout by their unshifted and
// shifted characters (Qt reports the character, the platform the key).
constexpr KeyCode kKeyCodes[] = {
    {Qt::Key_Backspace, VK_BACK},
    {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Clear, 12},
    {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, 16},
    {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18},
    {Qt::Key_Pause, 19},
    {Qt::Key_CapsLock, 20},
    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, 32},
    {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Print, 44},
    {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Meta, 91},
    {Qt::Key_Menu, 93},
    {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145},
    {Qt::Key_Semicolon, 186},
    {Qt::Key_Colon, 186},
    {Qt::Key_Equal, 187},
    {Qt::Key_Plus, 187},
    {Qt::Key_Comma, 188},
    {Qt::Key_Less, 188},
    {Qt::Key_Minus, 189},
    {Qt::Key_Underscore, 189},
    {Qt::Key_Period, 190},
    {Qt::Key_Greater, 190},
    {Qt::Key_Slash, 191},
    {Qt::Key_Question, 191},
    {Qt::Key_QuoteLeft, 192},
    {Qt::Key_AsciiTilde, 192},
    {Qt::Key_BracketLeft, 219},
    {Qt::Key_BraceLeft, 219},
    {Qt::Key_Backslash, 220},
    {Qt::Key_Bar, 220},
    {Qt::Key_BracketRight, 221},
    {Qt::Key_BraceRight, 221},
    {Qt::Key_Apostrophe, 222},
    {Qt::Key_QuoteDbl, 222},
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
};

} // namespace

std::uint16_t VirtualKeyCode(const QKeyEvent& event)
{
    const int key = event.key();
    // Qt's letter keys are contiguous and uppercase, so Key_C gives 'A' + 2 = 'C' whether or not
    // Shift is held.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<std::uint16_t>('A' + (key - Qt::Key_A));
    // Keypad digits give 96 plus the digit, so keypad 3 gives 99 while the top-row 3 gives '3'.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // The keypad's digits have codes of their own (VK_NUMPAD0 is 96).
        const int base = event.modifiers().testFlag(Qt::KeypadModifier) ? 96 : '0';
        return static_cast<std::uint16_t>(base + (key - Qt::Key_0));
    }
    // F1 to F24 map to consecutive codes from 112: F5 gives 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<std::uint16_t>(112 + (key - Qt::Key_F1));
    for (const KeyCode& k : kKeyCodes) {
        if (k.qtKey == key)
            return k.vk;
    }
    // Keys with neither a range nor an entry give 0.
    return 0;
}

TShiftState KeyShiftState(Qt::KeyboardModifiers modifiers)
{
    // Only Shift, Ctrl and Alt are carried over; any other modifier is dropped.
    TShiftState shift;
    if (modifiers.testFlag(Qt::ShiftModifier))
        shift.Include(TShiftFlag::ssShift);
    if (modifiers.testFlag(Qt::ControlModifier))
        shift.Include(TShiftFlag::ssCtrl);
    if (modifiers.testFlag(Qt::AltModifier))
        shift.Include(TShiftFlag::ssAlt);
    return shift;
}
