// Han runs longer than one run of the token path. The run splitter (segmenter/token_runs.h) cuts a
// Han run after kMaxRunLength characters, the classic items' rule; a word across that cut would be
// broken in tokens (`'我们' * 18 + '我银行'` would end … 我 银 行). So a run that was cut and goes
// on gives only its pieces that end at least kMaxHashedPrefix characters before the cut, where the
// path through the run still sees every word that starts there whole; the rest of the run is
// tokenised again with the text after it. Every word that starts in the pieces given lies inside
// the run, so index mode lists it, and the pieces after are cut knowing what follows.
//
// Ownership: none; pure functions. Thread safety: any thread.
#pragma once

#include <cstddef>
#include <string_view>

#include "dictionary/prefix_hashes.h"
#include "segmenter/splitter.h"
#include "segmenter/token_runs.h"

namespace tavrin {

// The end of the pieces a cut run may give: no piece may end past it (kMaxHashedPrefix is the
// longest word, so every word starting before it ends inside the run).
inline constexpr std::size_t kLongRunPieceLimit = kMaxRunLength - kMaxHashedPrefix;
static_assert(kLongRunPieceLimit > 0, "a cut run gives at least one piece");

// Whether the Han run `r` of `text` was cut by the run length and the Han text goes on after it.
inline bool hanRunGoesOn(std::u16string_view text, const RunSpan& r) {
  if (r.cls != CLASS_HAN || r.end - r.start < kMaxRunLength || r.end >= text.size()) return false;
  const RunSpan next = nextTokenRun(text, r.end);
  return next.start == r.end && next.cls == CLASS_HAN;
}

}  // namespace tavrin
