// Where a batch's threads keep their documents' results: each thread copies the items or tokens of
// one document after another into blocks of its own, so that a batch makes a few allocations per
// block rather than several per document, and the Python objects made from them later free a
// block once, not each document's pieces.
//
// Ownership: a block is shared (std::shared_ptr) by its writer and by every result slot that
// points into it, so one result kept alive keeps its block (16 KB of text or more, with its views
// or tokens) alive. Thread safety: a BlockWriter and the block it fills belong to one thread; a
// finished block is only read, by any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "tavrin/tavrin.h"

namespace tavrin::python {

// Results of many documents: their text, whose bytes never move once written (the views point
// into it), and the views or tokens, documents one after another.
struct ResultBlock {
  explicit ResultBlock(std::size_t capacity);

  std::unique_ptr<char[]> text;
  std::size_t used = 0;
  std::size_t capacity = 0;
  std::vector<std::string_view> views;  // of Items: a document's words, then its runs
  std::vector<Token> tokens;
};

// One document's results: [begin, middle) and [middle, end) of its block's views (words, runs),
// or [begin, end) of its block's tokens.
struct ResultSlot {
  std::shared_ptr<const ResultBlock> block;
  uint32_t begin = 0;
  uint32_t middle = 0;
  uint32_t end = 0;

  std::span<const std::string_view> words() const;  // only once the block is finished
  std::span<const std::string_view> runs() const;
  std::span<const Token> tokens() const;
};

class BlockWriter {
 public:
  // A copy of one document's results, at the end of the current block (a new one when it has no
  // room left).
  ResultSlot add(const Items& items);
  ResultSlot add(const Tokens& tokens);

 private:
  // Room for `bytes` more bytes of text in block_, a new block's room for tokens or views
  // reserved.
  void makeRoom(std::size_t bytes, bool tokens);
  std::string_view copy(std::string_view text);

  std::shared_ptr<ResultBlock> block_;
};

}  // namespace tavrin::python
