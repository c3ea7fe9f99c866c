// The JavaScript class Dictionary over tavrin::Dictionary: a loaded dictionary folder (or an empty
// dictionary), shared by any number of Segmenters, also those of batch calls on other threads.
//
// Ownership: the wrapper owns a tavrin::Dictionary, which shares its read-only table with every
// copy (the Segmenters' and the batch calls'), so the table lives as long as its last user.
// Thread safety: the wrapper belongs to its JavaScript thread; the table may be read by any thread.
#pragma once

#include <napi.h>
#include <tavrin/tavrin.h>

namespace tavrin_node {

class DictionaryWrap : public Napi::ObjectWrap<DictionaryWrap> {
 public:
  // Defines the class and keeps a reference to its constructor in `reference`.
  static Napi::Function defineClass(Napi::Env env, Napi::FunctionReference& reference);

  // new Dictionary(folder, lists): loads `folder` (a string), then adds the word lists of the
  // array `lists` (paths) in order; new Dictionary(null): an empty one. new Dictionary(dictionary,
  // change, items): a new dictionary made from another (its tables shared) with `change` 'lists'
  // (items: paths of word lists), 'add' (items: strings or {word, frequency, tag}) or 'remove'
  // (items: strings) applied; the other is unchanged.
  explicit DictionaryWrap(const Napi::CallbackInfo& info);

  const tavrin::Dictionary& dictionary() const { return dictionary_; }

 private:
  Napi::Value folder(const Napi::CallbackInfo& info);
  Napi::Value warnings(const Napi::CallbackInfo& info);
  Napi::Value contains(const Napi::CallbackInfo& info);

  tavrin::Dictionary dictionary_;
};

// The Dictionary that a native class's constructor takes as its first argument; a TypeError
// that names `owner` ("Segmenter", "Keywords") when it is not one.
const tavrin::Dictionary& dictionaryArgument(const Napi::CallbackInfo& info, const char* owner);

}  // namespace tavrin_node
