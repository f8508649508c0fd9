#pragma once

#include <cstdint>
#include <initializer_list>

// Layout vocabulary of forms: anchors, alignment and placement on show.
enum class TAnchorKind : std::uint8_t { akLeft, akTop, akRight, akBottom };

class TAnchors final {
public:
    constexpr TAnchors() = default;
    constexpr TAnchors(std::initializer_list<TAnchorKind> kinds)
    {
        for (TAnchorKind k : kinds)
            m_bits |= bit(k);
    }
    constexpr bool Contains(TAnchorKind k) const { return (m_bits & bit(k)) != 0; }
    constexpr bool operator==(const TAnchors&) const = default;

private:
    static constexpr std::uint8_t bit(TAnchorKind k)
    {
        return static_cast<std::uint8_t>(1u << static_cast<unsigned>(k));
    }
    std::uint8_t m_bits = 0;
};

enum class TAlign : std::uint8_t { alNone, alBottom };

enum class TPosition : std::uint8_t { poDesigned, poScreenCenter };
