#pragma once

#include "platform/core/EnumSet.h"

#include <cstdint>

// Layout vocabulary of forms: anchors, alignment and placement on show.
enum class TAnchorKind : std::uint8_t { akLeft, akTop, akRight, akBottom };

using TAnchors = EnumSet<TAnchorKind>;

enum class TAlign : std::uint8_t { alNone, alBottom };

enum class TPosition : std::uint8_t { poDesigned, poScreenCenter };
