// Writing segmentation results as the tavrin command line prints them: UTF-8 text, items or
// tokens separated by one space, or one JSON object per document ({"words":[...],"runs":[...]} or
// {"tokens":[...]}). Bindings that must give the command line's bytes (the cluster engine, say)
// write through these.
//
// Ownership: none; every function appends to the caller's buffer, so a reused buffer does not
// allocate once it has grown. Thread safety: may be called from any thread.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/tavrin.h"

namespace tavrin {

// Appends UTF-8 text as a JSON string literal: quotes, backslashes and control characters
// escaped (\n, \r, \t, else \u00XX), everything else as it is.
void appendJsonString(std::string& out, std::string_view utf8);

// The classic items of a document: the words, then the runs, each after one space from the one
// before. No line end.
void appendPlainItems(std::string& out, const Items& items);

// {"words":[...],"runs":[...]}. No line end.
void appendJsonItems(std::string& out, const Items& items);

// The token texts, each after one space from the one before. No line end.
void appendPlainTokens(std::string& out, std::span<const Token> tokens);

// {"tokens":[{"text":..,"kind":..,"pos":..,"start":..,"end":..},...]}, start and end as byte
// offsets into the input line. No line end.
void appendJsonTokens(std::string& out, std::span<const Token> tokens);

// The tokens of one document written as they come, from the streaming Segmenter::tokenize(): the
// same bytes as appendPlainTokens() or appendJsonTokens() of all of them at once, without holding
// them. One object per document; add() each token in order, then finish().
class StreamedTokenOutput {
 public:
  explicit StreamedTokenOutput(bool json) : json_(json) {}
  void add(std::string& out, const Token& token);
  void finish(std::string& out);  // the end of the document (no line end)

 private:
  bool json_;
  std::size_t count_ = 0;
};

}  // namespace tavrin
