#pragma once

#include "platform/core/EnumSet.h"

#include <cstdint>

// What the platform tells an owner-drawn item about itself.
enum class TOwnerDrawFlag : std::uint8_t { odSelected, odFocused, odComboBoxEdit };

using TOwnerDrawState = EnumSet<TOwnerDrawFlag>;
