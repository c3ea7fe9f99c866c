#include "segmenter_wrap.h"

#include "addon.h"
#include "batch_work.h"
#include "dictionary_wrap.h"
#include "js_results.h"

namespace tavrin_node {
namespace {

const tavrin::Dictionary& dictionaryArgument(const Napi::CallbackInfo& info) {
  Napi::Value value = info[0];
  if (!value.IsObject() ||
      !value.As<Napi::Object>().InstanceOf(addonData(info.Env()).dictionaryClass.Value()))
    throw Napi::TypeError::New(info.Env(), "Segmenter: the dictionary must be a Dictionary");
  return DictionaryWrap::Unwrap(value.As<Napi::Object>())->dictionary();
}

}  // namespace

Napi::Function SegmenterWrap::defineClass(Napi::Env env, Napi::FunctionReference& reference) {
  Napi::Function cls = DefineClass(env, "Segmenter",
                                   {
                                       InstanceAccessor<&SegmenterWrap::dictionary>("dictionary"),
                                       InstanceMethod<&SegmenterWrap::segment>("segment"),
                                       InstanceMethod<&SegmenterWrap::tokenize>("tokenize"),
                                       InstanceMethod<&SegmenterWrap::cut>("cut"),
                                       InstanceMethod<&SegmenterWrap::cutForSearch>("cutForSearch"),
                                       InstanceMethod<&SegmenterWrap::segmentMany>("segmentMany"),
                                       InstanceMethod<&SegmenterWrap::tokenizeMany>("tokenizeMany"),
                                   });
  reference = Napi::Persistent(cls);
  return cls;
}

SegmenterWrap::SegmenterWrap(const Napi::CallbackInfo& info)
    : Napi::ObjectWrap<SegmenterWrap>(info), segmenter_(dictionaryArgument(info)) {
  dictionaryObject_ = Napi::Persistent(info[0].As<Napi::Object>());
}

Napi::Value SegmenterWrap::dictionary(const Napi::CallbackInfo&) {
  return dictionaryObject_.Value();
}

Napi::Value SegmenterWrap::segment(const Napi::CallbackInfo& info) {
  readText(info.Env(), info[0], input_, "segment: text");
  segmenter_.segment(input_, items_);
  return itemsToJs(info.Env(), items_);
}

Napi::Value SegmenterWrap::tokenize(const Napi::CallbackInfo& info) {
  readText(info.Env(), info[0], input_, "tokenize: text");
  tavrin::TokenOptions options = readTokenOptions(info.Env(), info[1], "tokenize");
  segmenter_.tokenize(input_, options, tokens_);
  return tokensToJs(info.Env(), tokens_);
}

Napi::Value SegmenterWrap::tokenTexts(const Napi::CallbackInfo& info, tavrin::TokenMode mode,
                                      const char* what) {
  readText(info.Env(), info[0], input_, what);
  tavrin::TokenOptions options;
  options.mode = mode;
  segmenter_.tokenize(input_, options, tokens_);
  return tokenTextsToJs(info.Env(), tokens_);
}

Napi::Value SegmenterWrap::cut(const Napi::CallbackInfo& info) {
  return tokenTexts(info, tavrin::TokenMode::Query, "cut: text");
}

Napi::Value SegmenterWrap::cutForSearch(const Napi::CallbackInfo& info) {
  return tokenTexts(info, tavrin::TokenMode::Index, "cutForSearch: text");
}

Napi::Value SegmenterWrap::segmentMany(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  std::vector<std::u16string> texts = readTexts(env, info[0], "segmentMany");
  unsigned threads = readThreads(env, info[1], "segmentMany");
  return startBatch(env, segmenter_.dictionary(), std::move(texts), threads, nullptr);
}

Napi::Value SegmenterWrap::tokenizeMany(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  std::vector<std::u16string> texts = readTexts(env, info[0], "tokenizeMany");
  tavrin::TokenOptions options = readTokenOptions(env, info[1], "tokenizeMany");
  unsigned threads = readThreads(env, info[1], "tokenizeMany");
  return startBatch(env, segmenter_.dictionary(), std::move(texts), threads, &options);
}

}  // namespace tavrin_node
