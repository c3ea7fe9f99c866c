#include "text/token_chars.h"

#include <array>

namespace tavrin {

// Computed during the build (text/token_maps.h).
constexpr std::array<uint16_t, 0x10000> kTokenCharMap = {
#include "token_char_map.inc"
};

}  // namespace tavrin
