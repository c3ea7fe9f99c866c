// Writing segmentation results as the tavrin command line prints them: UTF-8 text, items or
// tokens separated by one space, or one JSON object per document ({"words":[...],"runs":[...]} or
// {"tokens":[...]}). Bindings that must give the command line's bytes (the cluster engine, say)
// write through these.
//
// Ownership: none; every function appends to the caller's buffer, so a reused buffer does not
// allocate once it has grown. Thread safety: may be called from any thread.
#pragma once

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
void appendPlainTokens(std::string& out, const std::vector<Token>& tokens);

// {"tokens":[{"text":..,"kind":..,"pos":..,"start":..,"end":..},...]}, start and end as byte
// offsets into the input line. No line end.
void appendJsonTokens(std::string& out, const std::vector<Token>& tokens);

}  // namespace tavrin
