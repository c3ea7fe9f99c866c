/*
 * Runs one segmenter over JavaScript text and hands the results back in forms that need few
 * JavaScript objects. Calls on a single text copy it into input_, let the library fill a reused
 * member (items_, tokens_ or words_) and pack that; each such call overwrites what the one before
 * left there. _cut, _cutForSearch and _cutWords also write into arrays kept on the JavaScript
 * object, which must be read before the next call of that kind. The batch calls use none of these
 * buffers and pass their own copies to startBatch. queryTerms alone builds ordinary objects, and
 * has to translate byte offsets into string indexes.
 */
#include "segmenter_wrap.h"

#include <tavrin/query.h>

#include <algorithm>

#include "addon.h"
#include "batch_work.h"
#include "dictionary_wrap.h"
#include "js_results.h"

namespace tavrin_node {

Napi::Function SegmenterWrap::defineClass(Napi::Env env, Napi::FunctionReference& reference) {
  Napi::Function cls =
      DefineClass(env, "Segmenter",
                  {
                      InstanceAccessor<&SegmenterWrap::dictionary>("dictionary"),
                      InstanceMethod<&SegmenterWrap::segment>("_segment"),
                      InstanceMethod<&SegmenterWrap::tokenize>("_tokenize"),
                      InstanceMethod<&SegmenterWrap::cut>("_cut"),
                      InstanceMethod<&SegmenterWrap::cutForSearch>("_cutForSearch"),
                      InstanceMethod<&SegmenterWrap::cutWords>("_cutWords"),
                      InstanceMethod<&SegmenterWrap::segmentMany>("_segmentMany"),
                      InstanceMethod<&SegmenterWrap::tokenizeMany>("_tokenizeMany"),
                      InstanceMethod<&SegmenterWrap::queryTerms>("queryTerms"),
                  });
  reference = Napi::Persistent(cls);
  return cls;
}

SegmenterWrap::SegmenterWrap(const Napi::CallbackInfo& info)
    : Napi::ObjectWrap<SegmenterWrap>(info), segmenter_(dictionaryArgument(info, "Segmenter")) {
  dictionaryObject_ = Napi::Persistent(info[0].As<Napi::Object>());
}

// Gives back the very object passed to the constructor, so identity comparison with it holds.
Napi::Value SegmenterWrap::dictionary(const Napi::CallbackInfo&) {
  return dictionaryObject_.Value();
}

Napi::Value SegmenterWrap::segment(const Napi::CallbackInfo& info) {
  readText(info.Env(), info[0], input_, "segment: text");
  segmenter_.segment(input_, items_);
  return packedItems(info.Env(), items_, scratch_);
}

Napi::Value SegmenterWrap::tokenize(const Napi::CallbackInfo& info) {
  readText(info.Env(), info[0], input_, "tokenize: text");
  tavrin::TokenOptions options = readTokenOptions(info.Env(), info[1], "tokenize");
  segmenter_.tokenize(input_, options, tokens_);
  return packedTokens(info.Env(), tokens_, scratch_);
}

// Leaves its tokens in tokens_, where tokenIds picks them up. Options other than the mode keep
// their defaults.
Napi::Value SegmenterWrap::tokenTexts(const Napi::CallbackInfo& info, tavrin::TokenMode mode,
                                      const char* what) {
  readText(info.Env(), info[0], input_, what);
  tavrin::TokenOptions options;
  options.mode = mode;
  segmenter_.tokenize(input_, options, tokens_);
  return tokenIds(info);
}

Napi::Value SegmenterWrap::tokenIds(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  uint32_t reset = 0;
  // Tested before any id is given out, as if every token were new, so a reset never falls in the
  // middle of a result. With 262000 texts stored, 200 more tokens exceed 262144 and clear the
  // table, even if all 200 are known. Only a single text with more distinct tokens than the limit
  // can take it past that.
  if (vocabulary_.size() + tokens_.size() > kVocabularyLimit) {
    vocabulary_.clear();
    reset = 1;
  }
  // Two slots are for the count and the reset flag. 600 tokens need 602 slots and get an array of
  // 1204, so growth is rare. Growing replaces this._ids, so JavaScript must fetch the property
  // again after each call.
  if (idsCapacity_ < tokens_.size() + 2) {
    idsCapacity_ = std::max<std::size_t>(1024, 2 * (tokens_.size() + 2));
    Napi::Uint32Array ids = Napi::Uint32Array::New(env, idsCapacity_);
    info.This().As<Napi::Object>().Set("_ids", ids);
    ids_ = Napi::Reference<Napi::Uint32Array>::New(ids, 1);
  }
  uint32_t* ids = ids_.Value().Data();
  ids[0] = static_cast<uint32_t>(tokens_.size());
  ids[1] = reset;
  scratch_.clear();
  uint32_t* out = ids + 2;
  std::size_t fresh = 0;
  // With an empty table, the tokens 中, 国, 中 write [3, 0, 0, 1, 0] and return 中 and 国 joined with
  // NUL. New ids are the table's size, so they run from 0 without gaps and match the order of the
  // returned texts.
  for (const tavrin::Token& t : tokens_) {
    auto found = vocabulary_.find(t.text);
    if (found == vocabulary_.end()) {
      uint32_t id = static_cast<uint32_t>(vocabulary_.size());
      // The key is a copy of its own, because tokens_ is refilled by the next call while the table
      // lives on.
      found = vocabulary_.emplace(std::string(t.text), id).first;
      if (fresh++) scratch_.push_back('\0');
      scratch_.append(t.text);
    }
    *out++ = found->second;
  }
  return Napi::String::New(env, scratch_.data(), scratch_.size());
}

Napi::Value SegmenterWrap::cut(const Napi::CallbackInfo& info) {
  return tokenTexts(info, tavrin::TokenMode::Query, "cut: text");
}

Napi::Value SegmenterWrap::cutForSearch(const Napi::CallbackInfo& info) {
  return tokenTexts(info, tavrin::TokenMode::Index, "cutForSearch: text");
}

Napi::Value SegmenterWrap::cutWords(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  readText(env, info[0], input_, "cut: text");
  // Anything but the numbers 1 and 2 ends up as the default mode.
  const uint32_t mode = info[1].IsNumber() ? info[1].As<Napi::Number>().Uint32Value() : 0;
  tavrin::CutOptions options;
  options.mode = mode == 1   ? tavrin::CutMode::All
                 : mode == 2 ? tavrin::CutMode::Search
                             : tavrin::CutMode::Default;
  // A missing hmm is false here, so the caller has to pass it explicitly to turn it on.
  options.hmm = info[2].ToBoolean().Value();
  segmenter_.cutWords(input_, options, words_);
  // One slot for the count and two per word: 600 words need 1201, and a new array then gets 2402.
  const std::size_t needed = 1 + 2 * words_.size();
  if (spansCapacity_ < needed) {
    spansCapacity_ = std::max<std::size_t>(1024, 2 * needed);
    Napi::Uint32Array spans = Napi::Uint32Array::New(env, spansCapacity_);
    info.This().As<Napi::Object>().Set("_spans", spans);
    spans_ = Napi::Reference<Napi::Uint32Array>::New(spans, 1);
  }
  uint32_t* out = spans_.Value().Data();
  *out++ = static_cast<uint32_t>(words_.size());
  for (const tavrin::WordSpan& w : words_) {
    *out++ = static_cast<uint32_t>(w.start);
    *out++ = static_cast<uint32_t>(w.end);
  }
  // Swapping with an empty vector releases the memory after a huge text; clear() would keep the
  // capacity.
  if (words_.size() > (std::size_t{1} << 20)) std::vector<tavrin::WordSpan>().swap(words_);
  return env.Undefined();
}

Napi::Value SegmenterWrap::segmentMany(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  // Everything is read into native values first, since JavaScript values may not be touched from
  // other threads.
  std::vector<std::u16string> texts = readTexts(env, info[0], "segmentMany");
  unsigned threads = readThreads(env, info[1], "segmentMany");
  return startBatch(env, segmenter_.dictionary(), std::move(texts), threads, nullptr);
}

Napi::Value SegmenterWrap::tokenizeMany(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  std::vector<std::u16string> texts = readTexts(env, info[0], "tokenizeMany");
  tavrin::TokenOptions options = readTokenOptions(env, info[1], "tokenizeMany");
  unsigned threads = readThreads(env, info[1], "tokenizeMany");
  // `options` lives in this frame, so startBatch must copy it before returning. The null pointer
  // in segmentMany is what selects plain segmentation.
  return startBatch(env, segmenter_.dictionary(), std::move(texts), threads, &options);
}

Napi::Value SegmenterWrap::queryTerms(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  readText(env, info[0], input_, "queryTerms: text");
  std::string rule = "any";
  if (info.Length() > 1 && !info[1].IsUndefined()) {
    if (!info[1].IsObject())
      throw Napi::TypeError::New(env, "queryTerms: options must be an object");
    const Napi::Value value = info[1].As<Napi::Object>().Get("rule");
    if (!value.IsUndefined()) {
      if (!value.IsString()) throw Napi::TypeError::New(env, "queryTerms: rule must be a string");
      rule = value.As<Napi::String>().Utf8Value();
    }
  }
  // The comparison is exact, so 'ANY' is refused too.
  if (rule != "any" && rule != "all" && rule != "or" && rule != "and") {
    throw Napi::RangeError::New(
        env, "queryTerms: rule must be 'any' or 'all' (or 'or', 'and'), not '" + rule + "'");
  }
  // The text as UTF-8, with the string index of each byte, so the terms' offsets are JavaScript's.
  std::string utf8;
  // For "a中" the bytes are 61 E4 B8 AD and unitAt becomes [0, 1, 1, 1, 2]; a term over bytes 1 to
  // 4 is then given as string indexes 1 to 2.
  std::vector<uint32_t> unitAt;
  for (std::size_t i = 0; i < input_.size(); ++i) {
    uint32_t c = input_[i];
    // Saved before a pair advances i, so all four bytes of the character map to its first unit.
    const std::size_t at = i;
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < input_.size() && input_[i + 1] >= 0xDC00 &&
        input_[i + 1] < 0xE000) {
      // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (input_[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      // A lone surrogate has no UTF-8 form; its replacement takes three bytes but still stands for
      // one unit.
      c = 0xFFFD;
    }
    char bytes[4];
    std::size_t n;
    if (c < 0x80) {
      bytes[0] = static_cast<char>(c);
      n = 1;
    } else if (c < 0x800) {
      bytes[0] = static_cast<char>(0xC0 | (c >> 6));
      bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
      n = 2;
    } else if (c < 0x10000) {
      bytes[0] = static_cast<char>(0xE0 | (c >> 12));
      bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
      n = 3;
    } else {
      bytes[0] = static_cast<char>(0xF0 | (c >> 18));
      bytes[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      bytes[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
      n = 4;
    }
    utf8.append(bytes, n);
    unitAt.insert(unitAt.end(), n, static_cast<uint32_t>(at));
  }
  // An end offset is exclusive and may equal the byte length; without this last entry the lookup
  // of t.end would read past the vector.
  unitAt.push_back(static_cast<uint32_t>(input_.size()));
  const std::vector<tavrin::QueryTerm> terms =
      tavrin::queryTerms(segmenter_, utf8, tavrin::parseQueryRule(rule));
  // Indexed by the numeric value of t.kind, so the order and number of names must follow the
  // library's enum.
  static const char* const kinds[] = {"piece", "joined", "inner", "phrase", "prefix"};
  Napi::Array out = Napi::Array::New(env, terms.size());
  for (std::size_t i = 0; i < terms.size(); ++i) {
    const tavrin::QueryTerm& t = terms[i];
    Napi::Object o = Napi::Object::New(env);
    o.Set("text", Napi::String::New(env, t.text));
    o.Set("kind", Napi::String::New(env, kinds[static_cast<int>(t.kind)]));
    o.Set("required", Napi::Boolean::New(env, t.required));
    o.Set("covers", Napi::Boolean::New(env, t.covers));
    o.Set("start", Napi::Number::New(env, unitAt[t.start]));
    o.Set("end", Napi::Number::New(env, unitAt[t.end]));
    out.Set(static_cast<uint32_t>(i), o);
  }
  return out;
}

}  // namespace tavrin_node
