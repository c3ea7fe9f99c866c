#include "batch_results.h"

#include <algorithm>
#include <cstring>

namespace tavrin::python {

namespace {

// Large enough that blocks are few, small enough that a result kept alive keeps little else
// (a tokens block of prose is some 200 KB in all). The room for views and tokens suits the text
// of prose, some 8 bytes of text a view and 5 a token; a block is full when either runs out.
constexpr std::size_t kBlockBytes = 16 * 1024;
constexpr std::size_t kBlockViews = kBlockBytes / 8;
constexpr std::size_t kBlockTokens = kBlockBytes / 5;

bool fits(const ResultBlock* block, std::size_t bytes, std::size_t entries) {
  return block != nullptr && block->capacity - block->used >= bytes &&
         block->entries - (block->views.size() + block->tokens.size()) >= entries;
}

// A block with room for at least `bytes` of text and `entries` views or tokens.
std::shared_ptr<ResultBlock> newBlock(std::size_t bytes, std::size_t entries, bool tokens) {
  return std::make_shared<ResultBlock>(
      std::max(bytes, kBlockBytes), std::max(entries, tokens ? kBlockTokens : kBlockViews), tokens);
}

std::string_view copy(ResultBlock& block, std::string_view text) {
  char* at = block.text.get() + block.used;
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  block.used += text.size();
  return std::string_view(at, text.size());
}

std::size_t textBytes(const Items& items) {
  std::size_t bytes = 0;
  for (std::string_view w : items.words) bytes += w.size();
  for (std::string_view r : items.runs) bytes += r.size();
  return bytes;
}

std::size_t textBytes(const Tokens& tokens) {
  std::size_t bytes = 0;
  for (const Token& t : tokens) bytes += t.text.size();
  return bytes;
}

// Appends the results to `block`, which has room for them; returns [begin, middle, end).
struct Range {
  uint32_t begin, middle, end;
};

Range append(ResultBlock& block, const Items& items) {
  std::vector<std::string_view>& views = block.views;
  Range r{static_cast<uint32_t>(views.size()), 0, 0};
  for (std::string_view w : items.words) views.push_back(copy(block, w));
  r.middle = static_cast<uint32_t>(views.size());
  for (std::string_view x : items.runs) views.push_back(copy(block, x));
  r.end = static_cast<uint32_t>(views.size());
  return r;
}

Range append(ResultBlock& block, const Tokens& tokens) {
  std::vector<Token>& out = block.tokens;
  Range r{static_cast<uint32_t>(out.size()), 0, 0};
  for (const Token& t : tokens) {
    out.push_back(t);
    out.back().text = copy(block, t.text);
  }
  r.end = r.middle = static_cast<uint32_t>(out.size());
  return r;
}

constexpr bool isTokens(const Items&) {
  return false;
}
constexpr bool isTokens(const Tokens&) {
  return true;
}

// The block that the results go into: `block` when they fit, else a new one (then `made` is set).
template <class Results>
ResultBlock& roomFor(std::shared_ptr<ResultBlock>& block, const Results& results, bool& made) {
  const std::size_t bytes = textBytes(results);
  made = !fits(block.get(), bytes, results.size());
  if (made) block = newBlock(bytes, results.size(), isTokens(results));
  return *block;
}

template <class Results>
ResultSlot addSlot(std::shared_ptr<ResultBlock>& block, const Results& results) {
  bool made = false;
  const Range r = append(roomFor(block, results, made), results);
  return ResultSlot{block, r.begin, r.middle, r.end};
}

template <class Results>
BatchPlace addPlace(std::vector<std::shared_ptr<const ResultBlock>>& blocks,
                    std::shared_ptr<ResultBlock>& block, const Results& results) {
  bool made = false;
  ResultBlock& into = roomFor(block, results, made);
  if (made) blocks.push_back(block);
  const Range r = append(into, results);
  return BatchPlace{static_cast<uint32_t>(blocks.size() - 1), r.begin, r.middle, r.end, 0};
}

}  // namespace

ResultBlock::ResultBlock(std::size_t textBytes, std::size_t entries_, bool tokens_)
    : text(std::make_unique_for_overwrite<char[]>(textBytes)),
      capacity(textBytes),
      entries(entries_) {
  if (tokens_) {
    tokens.reserve(entries);
  } else {
    views.reserve(entries);
  }
}

std::span<const std::string_view> ResultSlot::words() const {
  return std::span(block->views).subspan(begin, middle - begin);
}

std::span<const std::string_view> ResultSlot::runs() const {
  return std::span(block->views).subspan(middle, end - middle);
}

std::span<const Token> ResultSlot::tokens() const {
  return std::span(block->tokens).subspan(begin, end - begin);
}

ResultSlot BlockWriter::add(const Items& items) {
  return addSlot(block_, items);
}

ResultSlot BlockWriter::add(const Tokens& tokens) {
  return addSlot(block_, tokens);
}

BatchPlace BatchWriter::add(const Items& items) {
  return addPlace(blocks_, block_, items);
}

BatchPlace BatchWriter::add(const Tokens& tokens) {
  return addPlace(blocks_, block_, tokens);
}

ResultSlot BatchResults::slot(std::size_t document) const {
  const BatchPlace& p = places[document];
  return ResultSlot{blocks[p.writer][p.block], p.begin, p.middle, p.end};
}

}  // namespace tavrin::python
