#include "segmenter/classes.h"

namespace tavrin {

namespace {

// Character k of the argument, or U+0000 (class 0) when the argument is shorter.
inline char16_t unitAt(std::u16string_view hds, std::size_t k) {
  return k < hds.size() ? hds[k] : u'\0';
}

}  // namespace

uint8_t ban(std::u16string_view hds) {
  return banUnit(unitAt(hds, 0));
}

uint8_t bn3(std::u16string_view hds) {
  return bn3Unit(unitAt(hds, 0));
}

uint8_t bn4(std::u16string_view hds) {
  return bn4Units(unitAt(hds, 0), unitAt(hds, 1), unitAt(hds, 2));
}

uint8_t bn5(std::u16string_view hds) {
  return bn5Unit(unitAt(hds, 0));
}

}  // namespace tavrin
