// Segmenting a batch of texts off the JavaScript thread: an N-API async work item whose Execute
// runs on a thread of libuv's pool and spreads the texts over `threads` threads of its own, each
// with its own tavrin::Segmenter over the shared dictionary. The results are made into packed
// JavaScript values (js_results.h) on the JavaScript thread, in input order, and resolve a Promise;
// a library error rejects it with the library's message.
//
// Ownership: the work owns copies of the texts and of the dictionary handle (sharing the table)
// and the results until they are handed over; node-addon-api deletes it after OnOK/OnError.
// Thread safety: the texts and results are touched by one thread at a time (each index by the
// thread that took it); JavaScript values only on the JavaScript thread.
#pragma once

#include <napi.h>
#include <tavrin/tavrin.h>

#include <string>
#include <vector>

namespace tavrin_node {

// Reads `value` as an array of strings; throws a TypeError naming `what` and the index of the
// first element that is not a string.
std::vector<std::u16string> readTexts(Napi::Env env, Napi::Value value, const char* what);

// Reads {threads} (and leaves the other options to the caller): a positive whole number, or
// undefined for the machine's hardware threads.
unsigned readThreads(Napi::Env env, Napi::Value options, const char* what);

// Starts the batch and returns its Promise: the packed Items of each text when `tokenOptions` is
// null, else the packed tokens of each text.
Napi::Promise startBatch(Napi::Env env, const tavrin::Dictionary& dictionary,
                         std::vector<std::u16string> texts, unsigned threads,
                         const tavrin::TokenOptions* tokenOptions);

}  // namespace tavrin_node
