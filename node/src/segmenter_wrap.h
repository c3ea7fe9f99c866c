// The JavaScript class Segmenter over tavrin::Segmenter: segment(), tokenize(), cut() and
// cutForSearch() on the calling thread, and segmentMany() / tokenizeMany(), which segment a batch
// on threads of their own and return a Promise.
//
// Ownership: the wrapper owns its tavrin::Segmenter, the results it reuses between calls and the
// UTF-16 copy of the last input, and holds its Dictionary object alive. A batch call copies its
// texts and the dictionary (which shares the table) and makes one tavrin::Segmenter per thread,
// so this one stays free for calls on the JavaScript thread meanwhile.
// Thread safety: the JavaScript thread of its environment only.
#pragma once

#include <napi.h>
#include <tavrin/tavrin.h>

#include <string>

namespace tavrin_node {

class SegmenterWrap : public Napi::ObjectWrap<SegmenterWrap> {
 public:
  static Napi::Function defineClass(Napi::Env env, Napi::FunctionReference& reference);

  // new Segmenter(dictionary): `dictionary` a Dictionary.
  explicit SegmenterWrap(const Napi::CallbackInfo& info);

 private:
  Napi::Value dictionary(const Napi::CallbackInfo& info);
  Napi::Value segment(const Napi::CallbackInfo& info);
  Napi::Value tokenize(const Napi::CallbackInfo& info);
  Napi::Value cut(const Napi::CallbackInfo& info);
  Napi::Value cutForSearch(const Napi::CallbackInfo& info);
  Napi::Value segmentMany(const Napi::CallbackInfo& info);
  Napi::Value tokenizeMany(const Napi::CallbackInfo& info);

  // The token texts of info[0] in `mode`.
  Napi::Value tokenTexts(const Napi::CallbackInfo& info, tavrin::TokenMode mode, const char* what);

  Napi::ObjectReference dictionaryObject_;
  tavrin::Segmenter segmenter_;
  std::u16string input_;
  tavrin::Items items_;
  tavrin::Tokens tokens_;
};

}  // namespace tavrin_node
