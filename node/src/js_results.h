// Between JavaScript values and the library: JavaScript strings read as UTF-16 (so the library's
// offsets, in code units for UTF-16 input, are JavaScript string indexes as they come), and the
// library's results made into packed JavaScript values that lib/index.js unpacks. Making one
// string per result and splitting it in JavaScript, and the tokens' numbers as one typed array from
// which JavaScript makes the objects, costs a fraction of a napi call per string and per property.
// Texts are joined with NUL, which no token or item holds (every character that is not Han, a
// digit or a Latin letter separates runs).
//
// Ownership: the made values belong to the JavaScript heap; the library's results are only read.
// Thread safety: the JavaScript thread only, as every napi call.
#pragma once

#include <napi.h>
#include <tavrin/tavrin.h>

#include <string>

namespace tavrin_node {

// Copies the string `value` into `out` (reusing its memory); throws a TypeError naming `what`
// when `value` is not a string.
void readText(Napi::Env env, Napi::Value value, std::u16string& out, const char* what);

// Reads {mode: 'index' | 'query', wholeRuns: boolean, characterModel: boolean} (undefined: the
// defaults, index mode without whole runs or character model); throws a TypeError naming `what` for
// anything else.
tavrin::TokenOptions readTokenOptions(Napi::Env env, Napi::Value options, const char* what);

// The numbers of a token in the typed array of packedTokens, in this order.
constexpr std::size_t kTokenFields = 5;  // kind, position, colocated (0 or 1), start, end

// [words, runs]: each list's strings joined with NUL. `scratch` is reused memory.
Napi::Array packedItems(Napi::Env env, const tavrin::Items& items, std::string& scratch);
// [texts, numbers]: the token texts joined with NUL, and a Uint32Array of kTokenFields numbers a
// token. Offsets are UTF-16 code units (JavaScript string indexes) for UTF-16 input.
Napi::Array packedTokens(Napi::Env env, const tavrin::Tokens& tokens, std::string& scratch);
// The token texts joined with NUL.
Napi::String joinedTexts(Napi::Env env, const tavrin::Tokens& tokens, std::string& scratch);

}  // namespace tavrin_node
