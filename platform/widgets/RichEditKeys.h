#pragma once

#include "platform/widgets/Events.h"

#include <Qt>
#include <cstdint>

class QKeyEvent;

// Virtual key codes of the navigation keys the rich edit handles itself.
constexpr std::uint16_t VK_PRIOR = 33;
constexpr std::uint16_t VK_NEXT = 34;
constexpr std::uint16_t VK_END = 35;
constexpr std::uint16_t VK_HOME = 36;
constexpr std::uint16_t VK_LEFT = 37;
constexpr std::uint16_t VK_UP = 38;
constexpr std::uint16_t VK_RIGHT = 39;
constexpr std::uint16_t VK_DOWN = 40;

// The virtual key code of a Qt key event, as key-down handlers see it:
// letters as 'A'..'Z', digits as '0'..'9', the named keys by their codes;
// 0 for a key without a code.
std::uint16_t VirtualKeyCode(const QKeyEvent& event);

// Shift, Ctrl and Alt of a set of keyboard modifiers.
TShiftState KeyShiftState(Qt::KeyboardModifiers modifiers);
