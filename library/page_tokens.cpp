// The Segmenter's calls on a PageText (tavrin/page.h): the page's text segmented or tokenised as
// UTF-8, each token's offsets then taken back into the page; the page's count of bad byte
// sequences stands as the input's.
#include "library/segmenter_state.h"
#include "tavrin/page.h"
#include "tavrin/tavrin.h"

namespace tavrin {

namespace {

void placeInPage(const PageText& page, Token& token) {
  const PageSpan span = page.pageSpanOfChars(token.charStart, token.charEnd);
  token.start = span.start;
  token.end = span.end;
  token.charStart = span.charStart;
  token.charEnd = span.charEnd;
}

}  // namespace

void Segmenter::tokenize(const PageText& page, const TokenOptions& options, Tokens& out) {
  tokenize(page.text, options, out, Encoding::Utf8);
  for (Token& token : out.tokens_) placeInPage(page, token);
  state_->invalidSequences = page.invalidSequences;
}

bool Segmenter::tokenize(const PageText& page, const TokenOptions& options, TokenCallback callback,
                         void* context) {
  struct Forward {
    const PageText& page;
    TokenCallback callback;
    void* context;
  } forward{page, callback, context};
  const bool finished = tokenize(
      page.text, options, Encoding::Utf8,
      [](void* c, const Token& token) -> bool {
        const Forward& f = *static_cast<const Forward*>(c);
        Token placed = token;
        placeInPage(f.page, placed);
        return f.callback(f.context, placed);
      },
      &forward);
  state_->invalidSequences = page.invalidSequences;
  return finished;
}

void Segmenter::segment(const PageText& page, Items& out) {
  segment(page.text, out, Encoding::Utf8);
  state_->invalidSequences = page.invalidSequences;
}

std::size_t Segmenter::appendItemKeys(const PageText& page, std::vector<WordKey>& keys) {
  const std::size_t added = appendItemKeys(page.text, Encoding::Utf8, keys);
  state_->invalidSequences = page.invalidSequences;
  return added;
}

}  // namespace tavrin
