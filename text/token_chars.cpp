#include "text/token_chars.h"

#include <array>

namespace tavrin {

namespace {

// Computed during the build (text/token_maps.h).
constexpr std::array<uint16_t, 0x10000> kTokenCharMap = {
#include "token_char_map.inc"
};

}  // namespace

const uint16_t* tokenCharMap() {
  return kTokenCharMap.data();
}

}  // namespace tavrin
