/*
 * Shared types that the control classes' event handlers take: modifier and button enums, a point,
 * the action a close handler chooses, the virtual key codes the controls check, and std::function
 * handler signatures. Sender always comes first, and some parameters are references through which
 * a handler writes its answer back: Key, Handled and Action.
 */
#pragma once

#include "platform/core/EnumSet.h"

#include <QObject>
#include <cstdint>
#include <functional>

// The event vocabulary of the platform's controls. Handlers are std::function
// members named as the platform names them (OnChange, OnEnter, ...), Sender first.

using TObject = QObject;

enum class TShiftFlag : std::uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };

using TShiftState = EnumSet<TShiftFlag>;

enum class TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };

struct TPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TPoint&) const = default;
};

// TForm::closeEvent starts at caHide and acts on what OnClose leaves here. caNone keeps the window
// open, caMinimize minimizes it instead of closing, caFree closes it and deletes the form later,
// and caHide only closes it.
enum class TCloseAction : std::uint8_t { caNone, caHide, caFree, caMinimize };

// Virtual key codes the program looks at.
constexpr std::uint16_t VK_BACK = 8;
constexpr std::uint16_t VK_TAB = 9;
constexpr std::uint16_t VK_RETURN = 13;
constexpr std::uint16_t VK_ESCAPE = 27;
constexpr std::uint16_t VK_PRIOR = 33;
constexpr std::uint16_t VK_NEXT = 34;
constexpr std::uint16_t VK_END = 35;
constexpr std::uint16_t VK_HOME = 36;
constexpr std::uint16_t VK_LEFT = 37;
constexpr std::uint16_t VK_UP = 38;
constexpr std::uint16_t VK_RIGHT = 39;
constexpr std::uint16_t VK_DOWN = 40;
constexpr std::uint16_t VK_INSERT = 45;
constexpr std::uint16_t VK_DELETE = 46;

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseWheelUpDownEvent = std::function<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;
using TKeyEvent = std::function<void(TObject* Sender, std::uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char32_t& Key)>;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
