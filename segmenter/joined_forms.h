// Joined forms of the parts of mixed runs (segmenter/mixed_runs.h): a stretch of parts tied by a
// hyphen or an underscore is given without them, since people write the same name both ways
// (Wi-Fi and WiFi, COVID-19 and COVID19, e-mail and email), and a query of the hyphenated form is
// the phrase of its runs. Other joiners stay: 3.14 is not 314, C++ is not C. Index mode only; the
// token keeps the offsets of the stretch, hyphens included.
//
// Ownership: none; pure functions. Thread safety: any thread.
#pragma once

#include <string>
#include <string_view>

#include "tavrin/tokens.h"

namespace tavrin {

inline bool isDroppedJoiner(char c) {
  return c == '-' || c == '_';
}

// Whether the token text `text` of `kind` has a joined form.
inline bool hasJoinedForm(TokenKind kind, std::string_view text) {
  if (kind != TokenKind::Latin && kind != TokenKind::Number) return false;
  for (char c : text) {
    if (isDroppedJoiner(c)) return true;
  }
  return false;
}

// Appends the joined form of `text` to `out`.
inline void appendJoinedForm(std::string_view text, std::string& out) {
  for (char c : text) {
    if (!isDroppedJoiner(c)) out += c;
  }
}

}  // namespace tavrin
