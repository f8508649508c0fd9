#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <initializer_list>

// The event vocabulary of the platform's controls. Handlers are std::function
// members named as the platform names them (OnChange, OnEnter, ...), Sender first.

using TObject = QObject;

enum class TShiftFlag : std::uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };

class TShiftState final {
public:
    constexpr TShiftState() = default;
    constexpr TShiftState(std::initializer_list<TShiftFlag> flags)
    {
        for (TShiftFlag f : flags)
            Include(f);
    }
    constexpr bool Contains(TShiftFlag f) const { return (m_bits & bit(f)) != 0; }
    constexpr void Include(TShiftFlag f) { m_bits |= bit(f); }
    constexpr bool operator==(const TShiftState&) const = default;

private:
    static constexpr std::uint8_t bit(TShiftFlag f)
    {
        return static_cast<std::uint8_t>(1u << static_cast<unsigned>(f));
    }
    std::uint8_t m_bits = 0;
};

enum class TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };

struct TPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TPoint&) const = default;
};

enum class TCloseAction : std::uint8_t { caNone, caHide, caFree, caMinimize };

// Virtual key codes the program looks at.
constexpr std::uint16_t VK_BACK = 8;
constexpr std::uint16_t VK_TAB = 9;
constexpr std::uint16_t VK_RETURN = 13;
constexpr std::uint16_t VK_ESCAPE = 27;
constexpr std::uint16_t VK_INSERT = 45;
constexpr std::uint16_t VK_DELETE = 46;

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseWheelUpDownEvent = std::function<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;
using TKeyEvent = std::function<void(TObject* Sender, std::uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
