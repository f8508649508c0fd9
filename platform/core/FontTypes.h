#pragma once

#include <cstdint>
#include <initializer_list>

// Font style flags and the set of them that text attributes carry.
enum class TFontStyle : std::uint8_t { fsBold = 0, fsItalic = 1, fsUnderline = 2, fsStrikeOut = 3 };

class TFontStyles final {
public:
    constexpr TFontStyles() = default;
    constexpr TFontStyles(std::initializer_list<TFontStyle> styles)
    {
        for (TFontStyle s : styles)
            m_bits |= bit(s);
    }

    constexpr bool Contains(TFontStyle s) const { return (m_bits & bit(s)) != 0; }
    constexpr bool Empty() const { return m_bits == 0; }
    constexpr void Include(TFontStyle s) { m_bits |= bit(s); }
    constexpr void Exclude(TFontStyle s) { m_bits &= static_cast<std::uint8_t>(~bit(s)); }
    constexpr std::uint8_t Bits() const { return m_bits; }
    static constexpr TFontStyles FromBits(std::uint8_t bits)
    {
        TFontStyles s;
        s.m_bits = bits & 0x0F;
        return s;
    }
    constexpr bool operator==(const TFontStyles&) const = default;

private:
    static constexpr std::uint8_t bit(TFontStyle s)
    {
        return static_cast<std::uint8_t>(1u << static_cast<unsigned>(s));
    }
    std::uint8_t m_bits = 0;
};

enum class TFontPitch : std::uint8_t { fpDefault, fpVariable, fpFixed };

// Character sets the program names.
constexpr int DEFAULT_CHARSET = 1;
constexpr int RUSSIAN_CHARSET = 204;
