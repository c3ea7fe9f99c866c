// The tavrin addon's per-instance state: the classes it defines, so that one part can make or
// recognise another's objects (a Segmenter is given a Dictionary). Node loads the addon once per
// JavaScript environment (the main thread and each worker thread), each with its own instance.
//
// Ownership: owned by the environment (napi instance data), freed with it.
// Thread safety: the JavaScript thread of its environment only.
#pragma once

#include <napi.h>

namespace tavrin_node {

struct AddonData {
  Napi::FunctionReference dictionaryClass;
  Napi::FunctionReference segmenterClass;
  Napi::FunctionReference keywordsClass;
};

AddonData& addonData(Napi::Env env);

// Throws the library's error as a JavaScript Error with its message, and a `code` saying which
// kind it is: ERR_TAVRIN_DICTIONARY, ERR_TAVRIN_INDEX_FULL or ERR_TAVRIN.
[[noreturn]] void throwLibraryError(Napi::Env env, const std::exception& error);

// The `code` of throwLibraryError for an error caught earlier (on another thread).
const char* libraryErrorCode(const std::exception& error);

}  // namespace tavrin_node
