#pragma once

#include "platform/widgets/Events.h"

#include <Qt>
#include <cstdint>

class QKeyEvent;

// The virtual key code of a Qt key event, as key-down handlers see it:
// letters as 'A'..'Z', digits as '0'..'9', the named keys by their codes;
// 0 for a key without a code.
std::uint16_t VirtualKeyCode(const QKeyEvent& event);

// Shift, Ctrl and Alt of a set of keyboard modifiers.
TShiftState KeyShiftState(Qt::KeyboardModifiers modifiers);
