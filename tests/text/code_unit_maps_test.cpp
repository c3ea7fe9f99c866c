#include "text/code_unit_maps.h"

#include <gtest/gtest.h>

#include <string>

#include "text/ftoj.h"
#include "text/normalise.h"

namespace tavrin {
namespace {

// The maps are compiled in from the ICU of the build machine; these check them against the ICU the
// tests run with, so a build whose ICU differs (another code page table, other case mappings) is
// caught instead of silently converting differently.
std::u16string everyCodeUnit() {
  std::u16string all(0x10000, u'\0');
  for (std::size_t c = 0; c < all.size(); ++c) all[c] = static_cast<char16_t>(c);
  return all;
}

void expectSameMap(const std::u16string& compiled, const CodeUnitMap& computed) {
  ASSERT_EQ(compiled.size(), computed.size());
  int differences = 0;
  for (std::size_t c = 0; c < computed.size() && differences < 10; ++c) {
    if (compiled[c] != computed[c]) {
      ++differences;
      ADD_FAILURE() << "code unit U+" << std::hex << c << ": compiled " << unsigned{compiled[c]}
                    << ", ICU now gives " << unsigned{computed[c]};
    }
  }
}

TEST(CodeUnitMaps, CompiledMapsEqualTheOnesComputedFromIcuNow) {
  expectSameMap(FToJ(everyCodeUnit()), computeFToJMap());
  expectSameMap(normaliseText(everyCodeUnit()), computeNormaliseMap());
}

}  // namespace
}  // namespace tavrin
