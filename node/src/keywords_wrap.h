// The native base of the JavaScript class Keywords over tavrin::Tagger and
// tavrin::KeywordExtractor: _tag() gives the words of a text with their parts of speech, _extract()
// its keywords by TF-IDF or TextRank, _setIdf() and _addStopWords() change the extractor.
// lib/index.js gives them the shapes of nodejieba (tag, extract, textRankExtract) and
// @node-rs/jieba (TfIdf).
//
// Ownership: the wrapper owns its tagger and extractor (made on first use) and holds its
// Dictionary object alive. Thread safety: the JavaScript thread of its environment only.
#pragma once

#include <napi.h>
#include <tavrin/keywords.h>

#include <memory>
#include <vector>

namespace tavrin_node {

class KeywordsWrap : public Napi::ObjectWrap<KeywordsWrap> {
 public:
  static Napi::Function defineClass(Napi::Env env, Napi::FunctionReference& reference);

  // new Keywords(dictionary): `dictionary` a Dictionary.
  explicit KeywordsWrap(const Napi::CallbackInfo& info);

 private:
  // _tag(text, hmm) -> [Uint32Array of [start, end] string indexes per word, tags joined with NUL]
  Napi::Value tag(const Napi::CallbackInfo& info);
  // _extract(text, count, allowedTags array, textRank, withTags) ->
  //   [words joined with NUL, Float64Array of weights, tags joined with NUL]
  Napi::Value extract(const Napi::CallbackInfo& info);
  Napi::Value setIdf(const Napi::CallbackInfo& info);
  Napi::Value addStopWords(const Napi::CallbackInfo& info);
  tavrin::KeywordExtractor& extractor(Napi::Env env);

  tavrin::Dictionary dictionary_;
  Napi::ObjectReference dictionaryObject_;
  std::unique_ptr<tavrin::Tagger> tagger_;
  std::unique_ptr<tavrin::KeywordExtractor> extractor_;
  std::vector<tavrin::TaggedWord> words_;
};

}  // namespace tavrin_node
