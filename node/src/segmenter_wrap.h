// The native base of the JavaScript class Segmenter over tavrin::Segmenter: _segment(),
// _tokenize(), _cut(), _cutForSearch() and _cutWords() on the calling thread, and _segmentMany() /
// _tokenizeMany(), which segment a batch on threads of their own and return a Promise. They give
// the packed results of js_results.h; lib/index.js unpacks them into the public methods.
//
// Ownership: the wrapper owns its tavrin::Segmenter, the results it reuses between calls and the
// UTF-16 copy of the last input, and holds its Dictionary object alive. A batch call copies its
// texts and the dictionary (which shares the table) and makes one tavrin::Segmenter per thread,
// so this one stays free for calls on the JavaScript thread meanwhile.
// Thread safety: the JavaScript thread of its environment only.
#pragma once

#include <napi.h>
#include <tavrin/tavrin.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
  // _cutWords(text, mode, hmm): jieba's words of `text` (mode 0: cut, 1: cut_all, 2:
  // cut_for_search), written as code-unit offsets into the Uint32Array this._spans as
  // [count, start, end, start, end...]; the JavaScript side slices the text by them.
  Napi::Value cutWords(const Napi::CallbackInfo& info);
  Napi::Value segmentMany(const Napi::CallbackInfo& info);
  Napi::Value tokenizeMany(const Napi::CallbackInfo& info);
  // queryTerms(text, {rule}): the terms of a typed query (tavrin/query.h), string offsets.
  Napi::Value queryTerms(const Napi::CallbackInfo& info);

  // The token texts of info[0] in `mode`.
  Napi::Value tokenTexts(const Napi::CallbackInfo& info, tavrin::TokenMode mode, const char* what);

  // Gives each distinct token text an id for this wrapper's JavaScript side, which keeps the
  // string of each id: _cut and _cutForSearch write the ids of the tokens into the Uint32Array
  // this._ids as [count, reset, id...] and return only the texts not seen before, joined with
  // NUL, in the order of their new ids. A text repeated across calls (most words are) then costs
  // a hash lookup instead of a new JavaScript string. When the table reaches kVocabularyLimit it
  // starts afresh (reset = 1 tells the JavaScript side to drop its strings too).
  Napi::Value tokenIds(const Napi::CallbackInfo& info);

  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  static constexpr std::size_t kVocabularyLimit = 1 << 18;
  std::unordered_map<std::string, uint32_t, TextHash, std::equal_to<>> vocabulary_;
  Napi::Reference<Napi::Uint32Array> ids_;
  std::size_t idsCapacity_ = 0;
  Napi::Reference<Napi::Uint32Array> spans_;
  std::size_t spansCapacity_ = 0;
  std::vector<tavrin::WordSpan> words_;

  Napi::ObjectReference dictionaryObject_;
  tavrin::Segmenter segmenter_;
  std::u16string input_;
  tavrin::Items items_;
  tavrin::Tokens tokens_;
  std::string scratch_;  // the joined texts of the last result
};

}  // namespace tavrin_node
