// Between JavaScript values and the library: JavaScript strings read as UTF-16 (so the library's
// offsets, in code units for UTF-16 input, are JavaScript string indexes as they come), and the
// library's results made into JavaScript values: classic items as {words, runs}, tokens as
// {text, kind, position, colocated, start, end} objects, token texts as arrays of strings.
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

// Reads {mode: 'index' | 'query', wholeRuns: boolean} (undefined: the defaults, index mode
// without whole runs); throws a TypeError naming `what` for anything else.
tavrin::TokenOptions readTokenOptions(Napi::Env env, Napi::Value options, const char* what);

Napi::Object itemsToJs(Napi::Env env, const tavrin::Items& items);
Napi::Array tokensToJs(Napi::Env env, const tavrin::Tokens& tokens);
Napi::Array tokenTextsToJs(Napi::Env env, const tavrin::Tokens& tokens);

}  // namespace tavrin_node
