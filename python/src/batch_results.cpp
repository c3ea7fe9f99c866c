#include "batch_results.h"

#include <algorithm>
#include <cstring>

namespace tavrin::python {

namespace {

// Large enough that blocks are few, small enough that a result kept alive keeps little else
// (a tokens block of prose is some 200 KB in all). The views and tokens are reserved for the text
// of prose, to save growing them: some 8 bytes of text a view, 5 a token.
constexpr std::size_t kBlockBytes = 16 * 1024;
constexpr std::size_t kBlockViews = kBlockBytes / 8;
constexpr std::size_t kBlockTokens = kBlockBytes / 5;

}  // namespace

ResultBlock::ResultBlock(std::size_t capacity_)
    : text(std::make_unique_for_overwrite<char[]>(capacity_)), capacity(capacity_) {}

std::span<const std::string_view> ResultSlot::words() const {
  return std::span(block->views).subspan(begin, middle - begin);
}

std::span<const std::string_view> ResultSlot::runs() const {
  return std::span(block->views).subspan(middle, end - middle);
}

std::span<const Token> ResultSlot::tokens() const {
  return std::span(block->tokens).subspan(begin, end - begin);
}

void BlockWriter::makeRoom(std::size_t bytes, bool tokens) {
  if (block_ && block_->capacity - block_->used >= bytes) return;
  block_ = std::make_shared<ResultBlock>(std::max(bytes, kBlockBytes));
  if (tokens) {
    block_->tokens.reserve(kBlockTokens);
  } else {
    block_->views.reserve(kBlockViews);
  }
}

std::string_view BlockWriter::copy(std::string_view text) {
  char* at = block_->text.get() + block_->used;
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  block_->used += text.size();
  return std::string_view(at, text.size());
}

ResultSlot BlockWriter::add(const Items& items) {
  std::size_t bytes = 0;
  for (std::string_view w : items.words) bytes += w.size();
  for (std::string_view r : items.runs) bytes += r.size();
  makeRoom(bytes, false);
  std::vector<std::string_view>& views = block_->views;
  ResultSlot slot{block_, static_cast<uint32_t>(views.size()), 0, 0};
  for (std::string_view w : items.words) views.push_back(copy(w));
  slot.middle = static_cast<uint32_t>(views.size());
  for (std::string_view r : items.runs) views.push_back(copy(r));
  slot.end = static_cast<uint32_t>(views.size());
  return slot;
}

ResultSlot BlockWriter::add(const Tokens& tokens) {
  std::size_t bytes = 0;
  for (const Token& t : tokens) bytes += t.text.size();
  makeRoom(bytes, true);
  std::vector<Token>& out = block_->tokens;
  ResultSlot slot{block_, static_cast<uint32_t>(out.size()), 0, 0};
  for (const Token& t : tokens) {
    out.push_back(t);
    out.back().text = copy(t.text);
  }
  slot.end = slot.middle = static_cast<uint32_t>(out.size());
  return slot;
}

}  // namespace tavrin::python
