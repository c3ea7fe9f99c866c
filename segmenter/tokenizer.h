// Tokens of a text folded for tokens (text/token_fold.h), cut into runs by segmenter/token_runs.h:
// every run and every piece the word matcher finds, each occurrence with its span, kind and phrase
// position, as include/tavrin/tavrin.h describes them. Spans are code-unit offsets into the folded
// text, which are the offsets in the decoded input too, since folding maps one code unit to one.
//
// Ownership: reads the dictionary; writes the caller's lists, which are reused between calls.
// Thread safety: the dictionary may be shared; each thread passes its own lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "dictionary/table.h"
#include "tavrin/tokens.h"

namespace tavrin {

// 16 bytes, since a long line gives millions: the text is shorter than 4G code units (the library
// refuses longer ones).
struct TokenSpan {
  uint32_t start = 0;  // code units into the text
  uint32_t end = 0;
  TokenKind kind = TokenKind::Word;
  bool colocated = false;
  uint32_t position = 0;
};

// The tokens of `text` a few runs at a time, for a caller that hands them on as they are made
// instead of holding the tokens of a whole long document. Positions go on from one call to the
// next, so the tokens are exactly those that tokenizeNormalised() gives for the whole text.
// Reads `text` and writes `longWords` (scratch) for as long as it is used.
class TokenStream {
 public:
  TokenStream(const DictionaryTable& dictionary, std::u16string_view text,
              const TokenOptions& options, std::vector<std::u16string_view>& longWords);

  // Appends the tokens of the next runs to `out`, run by run, until `out` holds at least `atLeast`
  // tokens or the text ends. Returns false, appending nothing, when the text was already done.
  bool next(std::vector<TokenSpan>& out, std::size_t atLeast);
  bool done() const { return from_ >= text_.size(); }
  // Whether the tokens of the last next() hold a part of a mixed run tied by - or _, whose token
  // text is its joined form (segmenter/joined_forms.h), which the spans cannot give.
  bool hyphenatedParts() const { return hyphenated_; }

 private:
  const DictionaryTable& dictionary_;
  std::u16string_view text_;
  TokenOptions options_;
  std::vector<std::u16string_view>& longWords_;
  std::size_t from_ = 0;  // where the next run is looked for
  uint32_t position_ = 0;
  bool hyphenated_ = false;
};

// Replaces `out` with the tokens of `text` in the order the public API gives them. `longWords` is
// scratch. Returns TokenStream::hyphenatedParts().
bool tokenizeNormalised(const DictionaryTable& dictionary, std::u16string_view text,
                        const TokenOptions& options, std::vector<TokenSpan>& out,
                        std::vector<std::u16string_view>& longWords);

}  // namespace tavrin
