// Words and their parts of speech as jieba cuts them (jieba.posseg.cut), and the words alone as
// jieba.cut gives them, on a text decoded to UTF-16: every character of the text ends up in exactly
// one word, in order, so the words joined give the text back.
//
//   - The text is cut into blocks of jieba's word characters (U+4E00..U+9FD5, ASCII letters and
//     digits, + # & . _; for the words alone also % and -) and the characters between them.
//   - A block is cut by the most probable path through its words, as the pieces of tokens are
//     (jieba's DAG and route over the same words and frequencies; words of up to 13 characters).
//     Lookups use the text folded as tokens fold it (simplified, lower case), so 中國 finds 中国.
//   - Without the model (hmm false), single letters and digits in a row on the path are one word,
//     tagged "eng"; every other word takes its tag, or "x" when it has none.
//   - With the model, single characters in a row on the path that are not a word together are cut
//     by the character model: for parts of speech, jieba's posseg model (segmenter/pos_model.h)
//     over their Han characters, which tags them as well, and numbers ("m"), letters ("eng") and
//     other characters ("x") between them; for the words alone, the begin/middle/end/single model
//     (segmenter/char_model_cut.h).
//   - Between blocks, each character is a word of its own ("x"); CR LF is one.
//
// Ownership: reads the dictionary, the tags and the models; writes the caller's list; the cutter
// owns its scratch, reused between texts. Thread safety: one cutter per thread; what it reads may
// be shared.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "dictionary/char_model.h"
#include "dictionary/prefix_hashes.h"
#include "dictionary/table.h"
#include "dictionary/word_tags.h"
#include "segmenter/char_model_cut.h"
#include "segmenter/pos_model.h"

namespace tavrin {

struct CutWord {
  uint32_t start;  // code units into the text
  uint32_t end;
  std::string_view tag;  // empty for the words alone
};

// What the cutter reads. Any pointer but the table may be null: no tags (every word "x"), or no
// model of that kind (single characters stay single). When the base list holds words, a text that
// the table takes for a word (by its 32-bit key) is one only when the lists hold it too: the
// user's words as normalised; the base list's as written, or as normalised where folding changed
// the text (a word the text writes in traditional characters or capitals). So text in simplified
// characters is cut into the words of jieba's list as jieba cuts it, and traditional text by the
// simplified words as well.
struct CutSources {
  const DictionaryTable* table = nullptr;
  const WordTags* userTags = nullptr;  // the words added at run time; asked first
  const WordTags* tags = nullptr;      // the base list's, with dic.txt's
  const PosModel* posModel = nullptr;
  const CharacterModel* charModel = nullptr;
};

class PosCutter {
 public:
  explicit PosCutter(const CutSources& sources) : sources_(sources) {}

  // Replaces `out` with the words of `text` and their tags; `folded` is the text folded for tokens
  // (text/token_fold.h), of the same length.
  void tag(std::u16string_view text, std::u16string_view folded, bool hmm,
           std::vector<CutWord>& out);
  // The same words as jieba.cut gives them, without tags.
  void cut(std::u16string_view text, std::u16string_view folded, bool hmm,
           std::vector<CutWord>& out);

 private:
  void cutText(std::u16string_view text, std::u16string_view folded, bool hmm, bool tags,
               std::vector<CutWord>& out);
  // The path through text[start, end): next_[i] is where the step from i ends.
  void route(std::u16string_view text, std::u16string_view folded, std::size_t start,
             std::size_t end);
  void block(std::u16string_view text, std::u16string_view folded, std::size_t start,
             std::size_t end, bool hmm, bool tags, std::vector<CutWord>& out);
  // Single characters text[start, end) of the path, gathered, as jieba hands them on.
  void flush(std::u16string_view text, std::u16string_view folded, std::size_t start,
             std::size_t end, bool tags, std::vector<CutWord>& out);
  void detailTagged(std::u16string_view text, std::size_t start, std::size_t end,
                    std::vector<CutWord>& out);
  void detailWords(std::u16string_view text, std::size_t start, std::size_t end,
                   std::vector<CutWord>& out);
  std::string_view tagOf(std::u16string_view written, std::u16string_view folded) const;
  // Whether the lists hold the word; `frequency` becomes the base list's frequency of the word as
  // written when that is the one to weigh it by (else 0: the table's).
  bool holds(std::u16string_view written, std::u16string_view folded,
             uint32_t* frequency = nullptr) const;
  bool isFrequentWord(std::u16string_view written, std::u16string_view folded) const;

  CutSources sources_;
  std::vector<uint16_t> masks_;
  std::vector<std::array<double, kMaxHashedPrefix + 1>> weights_;
  std::vector<double> best_;
  std::vector<uint32_t> next_;
  // Words of the block longer than the table's lookups reach, by where they start.
  struct LongWord {
    uint32_t start;
    uint32_t length;
    double weight;
  };
  std::vector<LongWord> longWords_;
  void findLongWords(std::u16string_view text, std::u16string_view folded, std::size_t start,
                     std::size_t end);
  PosModelScratch posScratch_;
  std::vector<PosModelWord> posWords_;
  CharModelScratch charScratch_;
  uint8_t charEnds_[kMaxRunLength];
};

}  // namespace tavrin
