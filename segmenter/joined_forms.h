// Joined forms of the parts of mixed runs (segmenter/mixed_runs.h): a stretch of parts tied by a
// hyphen or an underscore is also given without them, since people write the same name both ways
// (Wi-Fi and WiFi, COVID-19 and COVID19, e-mail and email). Other joiners stay: 3.14 is not 314,
// C++ is not C. Index mode only, colocated with the stretch it comes from.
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

// Whether any colocated token of the code units `units` among `spans` has a joined form, so that a
// document without one costs no pass that copies its tokens.
template <class Spans>
bool anyJoinedForm(const Spans& spans, std::u16string_view units) {
  for (const auto& s : spans) {
    if (!s.colocated || (s.kind != TokenKind::Latin && s.kind != TokenKind::Number)) continue;
    for (std::size_t i = s.start; i < s.end; ++i) {
      if (units[i] == u'-' || units[i] == u'_') return true;
    }
  }
  return false;
}

}  // namespace tavrin
