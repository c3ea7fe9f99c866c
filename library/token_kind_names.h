// The names of the token kinds, in the order of TokenKind, as the JSON output and tokenKindName()
// give them. Internal to the library. Thread safety: constant data.
#pragma once

#include <string_view>

#include "tavrin/tokens.h"

namespace tavrin {

// Each name is a string literal, so .data() is also its NUL-terminated form.
inline constexpr std::string_view kTokenKindNames[] = {"word",   "stretch", "char",
                                                       "number", "latin",   "run"};
static_assert(std::size(kTokenKindNames) == static_cast<std::size_t>(TokenKind::Run) + 1);

inline constexpr std::string_view tokenKindView(TokenKind kind) {
  return kTokenKindNames[static_cast<std::size_t>(kind)];
}

}  // namespace tavrin
