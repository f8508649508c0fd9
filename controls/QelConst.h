#pragma once

#include <cstdint>

// The side of the text on which a shadowed label's shadow lies.
enum class TShadowPosition : std::uint8_t { spLeftTop = 0, spLeftBottom = 1, spRightBottom = 2, spRightTop = 3 };

// A shadowed label's preset look, or skCustom once the shadow was set by hand.
enum class TStyleKind : std::uint8_t { skRaised = 0, skLowered = 1, skShadow = 2, skNone = 3, skCustom = 4 };
