// Where segmenting's results are kept for Python: each writer copies the items or tokens of one
// document after another into blocks of its own, so that a call makes a few allocations per block
// rather than several per document, and the Python objects made from them later free a block
// once, not each document's pieces. A block never moves what it holds: once it is full the next
// document goes into a new block, so views into a block stay valid while the block lives.
//
// Ownership: a block is shared (std::shared_ptr) by its writer, by the batch whose documents it
// holds and by every Items or Tokens object made from it, so one result kept alive keeps its block
// (16 KB of text or more, with its views or tokens) alive. Thread safety: a writer and the block it
// fills belong to one thread; a filled block is only read, by any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "tavrin/tavrin.h"

namespace tavrin::python {

// Results of many documents: their text, and the views (of Items) or tokens, documents one after
// another. Neither the text nor the views or tokens ever grow past the room given at the start.
struct ResultBlock {
  ResultBlock(std::size_t textBytes, std::size_t entries, bool tokens);

  std::unique_ptr<char[]> text;
  std::size_t used = 0;
  std::size_t capacity = 0;
  std::size_t entries = 0;              // the room in views or tokens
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

  std::span<const std::string_view> words() const;
  std::span<const std::string_view> runs() const;
  std::span<const Token> tokens() const;
};

// Copies documents' results into blocks, one block in use at a time (segment()'s own writer).
class BlockWriter {
 public:
  // A copy of one document's results, at the end of the current block (a new one when it has no
  // room left).
  ResultSlot add(const Items& items);
  ResultSlot add(const Tokens& tokens);

 private:
  std::shared_ptr<ResultBlock> block_;
};

// Where a batch keeps one document's results: the writer (thread) and its block, and the place in
// the block as in ResultSlot. Twenty bytes and no reference count, so that a batch of short
// documents spends nothing per document on keeping its blocks alive.
struct BatchPlace {
  uint32_t block = 0;
  uint32_t begin = 0;
  uint32_t middle = 0;
  uint32_t end = 0;
  uint32_t writer = 0;
};

// A batch thread's writer: like BlockWriter, but it keeps every block it filled.
class BatchWriter {
 public:
  BatchPlace add(const Items& items);
  BatchPlace add(const Tokens& tokens);

  std::vector<std::shared_ptr<const ResultBlock>> takeBlocks() { return std::move(blocks_); }

 private:
  std::vector<std::shared_ptr<const ResultBlock>> blocks_;
  std::shared_ptr<ResultBlock> block_;  // the last of blocks_, being filled
};

// The results of a whole batch, in input order: what tavrin.Batch reads its documents from.
struct BatchResults {
  bool tokens = false;             // of tokenize_many (Tokens), else of segment_many (Items)
  std::vector<BatchPlace> places;  // one per document
  std::vector<std::vector<std::shared_ptr<const ResultBlock>>> blocks;  // per writer

  ResultSlot slot(std::size_t document) const;
};

}  // namespace tavrin::python
