#pragma once

#include <cstdint>

// What the platform tells an owner-drawn item about itself.
enum class TOwnerDrawFlag : std::uint8_t { odSelected, odFocused, odComboBoxEdit };

class TOwnerDrawState final {
public:
    constexpr bool Contains(TOwnerDrawFlag f) const { return (m_bits & bit(f)) != 0; }
    constexpr void Include(TOwnerDrawFlag f) { m_bits |= bit(f); }
    constexpr bool operator==(const TOwnerDrawState&) const = default;

private:
    static constexpr std::uint8_t bit(TOwnerDrawFlag f)
    {
        return static_cast<std::uint8_t>(1u << static_cast<unsigned>(f));
    }
    std::uint8_t m_bits = 0;
};
