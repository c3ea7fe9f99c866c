// What a tavrin::StopWords holds: the folded set that the token pass reads. Internal to the
// library.
//
// Ownership: owned by its StopWords. Thread safety: immutable; any number of threads may read it.
#pragma once

#include "segmenter/stop_words.h"
#include "tavrin/tavrin.h"

namespace tavrin {

struct StopWords::Data {
  StopWordSet set;
};

}  // namespace tavrin
