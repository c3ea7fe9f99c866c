// Items and Tokens: result objects that own the UTF-8 their views point into. A copy gets its own
// text; a move may carry the text inline (a short std::string keeps its bytes in the object), so
// both re-point every view that pointed into the old text.
#include <cstddef>
#include <functional>
#include <string_view>

#include "tavrin/tavrin.h"

namespace tavrin {

namespace {

// The same bytes in `to` when `view` pointed into [from, from + size); other views are the
// caller's own and stay as they are.
std::string_view rebased(std::string_view view, const char* from, std::size_t size,
                         const char* to) {
  const std::less_equal<const char*> le;
  if (!le(from, view.data()) || !le(view.data() + view.size(), from + size)) return view;
  return std::string_view(to + (view.data() - from), view.size());
}

}  // namespace

void Items::clear() {
  words.clear();
  runs.clear();
}

void Items::repoint(const char* from, std::size_t size) {
  if (from == text_.data()) return;
  for (std::string_view& w : words) w = rebased(w, from, size, text_.data());
  for (std::string_view& r : runs) r = rebased(r, from, size, text_.data());
}

Items::Items(const Items& other) {
  *this = other;
}

Items& Items::operator=(const Items& other) {
  if (this != &other) {
    words = other.words;
    runs = other.runs;
    text_ = other.text_;
    repoint(other.text_.data(), other.text_.size());
  }
  return *this;
}

Items::Items(Items&& other) noexcept {
  *this = std::move(other);
}

Items& Items::operator=(Items&& other) noexcept {
  if (this != &other) {
    const char* const from = other.text_.data();
    const std::size_t size = other.text_.size();
    words = std::move(other.words);
    runs = std::move(other.runs);
    text_ = std::move(other.text_);
    repoint(from, size);
    other.clear();
  }
  return *this;
}

void Tokens::clear() {
  tokens_.clear();
}

void Tokens::repoint(const char* from, std::size_t size) {
  if (from == text_.data()) return;
  for (Token& t : tokens_) t.text = rebased(t.text, from, size, text_.data());
}

Tokens::Tokens(const Tokens& other) {
  *this = other;
}

Tokens& Tokens::operator=(const Tokens& other) {
  if (this != &other) {
    tokens_ = other.tokens_;
    text_ = other.text_;
    repoint(other.text_.data(), other.text_.size());
  }
  return *this;
}

Tokens::Tokens(Tokens&& other) noexcept {
  *this = std::move(other);
}

Tokens& Tokens::operator=(Tokens&& other) noexcept {
  if (this != &other) {
    const char* const from = other.text_.data();
    const std::size_t size = other.text_.size();
    tokens_ = std::move(other.tokens_);
    text_ = std::move(other.text_);
    repoint(from, size);
    other.clear();
  }
  return *this;
}

}  // namespace tavrin
