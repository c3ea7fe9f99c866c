// What a tavrin::Tagger holds: the dictionary it tags with and the scratch of one thread. Internal
// to the library (the keyword extractor tags through it too).
//
// Ownership: owned by its Tagger. Thread safety: one thread at a time.
#pragma once

#include <string>
#include <vector>

#include "segmenter/pos_cut.h"
#include "tavrin/keywords.h"

namespace tavrin {

struct Tagger::State {
  explicit State(const Dictionary& dictionary);
  // The words of `input` (with tags, or the words alone) into `out`.
  void run(std::string_view input, bool hmm, bool tags, std::vector<TaggedWord>& out);

  Dictionary dictionary;  // keeps the tables the cutter reads alive
  PosCutter cutter;
  std::u16string text;
  std::u16string folded;
  std::vector<uint32_t> byteOf;
  std::vector<CutWord> words;
};

}  // namespace tavrin
