#pragma once

#include "platform/core/EnumSet.h"

#include <cstdint>

// Font style flags and the set of them that text attributes carry.
enum class TFontStyle : std::uint8_t { fsBold = 0, fsItalic = 1, fsUnderline = 2, fsStrikeOut = 3 };

using TFontStyles = EnumSet<TFontStyle>;

enum class TFontPitch : std::uint8_t { fpDefault, fpVariable, fpFixed };

// Character sets the program names.
constexpr int DEFAULT_CHARSET = 1;
constexpr int RUSSIAN_CHARSET = 204;
