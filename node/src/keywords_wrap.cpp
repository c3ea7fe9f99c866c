/*
 * Bridges JavaScript calls to the library's tagger and keyword extractor: arguments are checked
 * and copied into native values, the library runs, and the results go back as flat arrays and
 * NUL-joined strings. The tagger and the extractor are each built from dictionary_ by the first
 * call that needs them and then kept, so what _setIdf and _addStopWords load applies to later
 * _extract calls. Library exceptions are handed to throwLibraryError, while errors that are
 * already JavaScript ones pass through unchanged.
 */
#include "keywords_wrap.h"

#include <string>

#include "addon.h"
#include "dictionary_wrap.h"

namespace tavrin_node {
namespace {

std::string textArgument(const Napi::CallbackInfo& info, std::size_t i, const char* what) {
  if (info.Length() <= i || !info[i].IsString()) {
    throw Napi::TypeError::New(info.Env(), std::string(what) + " must be a string");
  }
  return info[i].As<Napi::String>().Utf8Value();
}

// The UTF-16 code units of UTF-8 text (a JavaScript string's length): one per character, two for
// one of four bytes.
std::size_t utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (const char c : utf8) {
    const auto b = static_cast<unsigned char>(c);
    // Bytes of the form 10xxxxxx continue a character and add nothing; only lead bytes count. The
    // bytes E4 BD A0 61 give 1 + 1 = 2 units, and a lead byte of F0 or more gives 2, for a
    // surrogate pair.
    if ((b & 0xC0) != 0x80) units += b >= 0xF0 ? 2 : 1;
  }
  return units;
}

}  // namespace

Napi::Function KeywordsWrap::defineClass(Napi::Env env, Napi::FunctionReference& reference) {
  Napi::Function cls = DefineClass(env, "Keywords",
                                   {
                                       InstanceMethod<&KeywordsWrap::tag>("_tag"),
                                       InstanceMethod<&KeywordsWrap::extract>("_extract"),
                                       InstanceMethod<&KeywordsWrap::setIdf>("_setIdf"),
                                       InstanceMethod<&KeywordsWrap::addStopWords>("_addStopWords"),
                                   });
  reference = Napi::Persistent(cls);
  return cls;
}

KeywordsWrap::KeywordsWrap(const Napi::CallbackInfo& info)
    : Napi::ObjectWrap<KeywordsWrap>(info), dictionary_(dictionaryArgument(info, "Keywords")) {
  // The initialiser list has already passed `info` through dictionaryArgument when this unchecked
  // cast runs.
  dictionaryObject_ = Napi::Persistent(info[0].As<Napi::Object>());
}

tavrin::KeywordExtractor& KeywordsWrap::extractor(Napi::Env env) {
  try {
    // Control must not come back from throwLibraryError: after a failed construction extractor_ is
    // still null, and the return below dereferences it. The next call tries the construction
    // again.
    if (!extractor_) extractor_ = std::make_unique<tavrin::KeywordExtractor>(dictionary_);
  } catch (const std::exception& e) {
    throwLibraryError(env, e);
  }
  return *extractor_;
}

Napi::Value KeywordsWrap::tag(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  const std::string text = textArgument(info, 0, "tag: text");
  // A missing or undefined hmm means true, whereas null, 0 or an empty string turns it off.
  const bool hmm = info.Length() < 2 || info[1].IsUndefined() || info[1].ToBoolean().Value();
  try {
    if (!tagger_) tagger_ = std::make_unique<tavrin::Tagger>(dictionary_);
    tagger_->tag(text, words_, hmm);
  } catch (const std::exception& e) {
    throwLibraryError(env, e);
  }
  Napi::Uint32Array spans = Napi::Uint32Array::New(env, 2 * words_.size());
  std::string tags;
  std::size_t at = 0;
  for (std::size_t i = 0; i < words_.size(); ++i) {
    // Spans are laid end to end from 0, so they index the JavaScript string only as long as the
    // words, put together, make up the whole text. Words of 2 and 1 units give [0, 2, 2, 3].
    const std::size_t end = at + utf16Length(words_[i].word);
    spans[2 * i] = static_cast<uint32_t>(at);
    spans[2 * i + 1] = static_cast<uint32_t>(end);
    at = end;
    // The separator goes before each tag but the first, so an empty tag still keeps its place.
    if (i > 0) tags += '\0';
    tags += words_[i].tag;
  }
  Napi::Array out = Napi::Array::New(env, 2);
  out.Set(0u, spans);
  out.Set(1u, Napi::String::New(env, tags));
  return out;
}

Napi::Value KeywordsWrap::extract(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  const std::string text = textArgument(info, 0, "extract: text");
  tavrin::KeywordOptions options;
  if (info.Length() > 1 && !info[1].IsUndefined()) {
    if (!info[1].IsNumber() || info[1].As<Napi::Number>().DoubleValue() < 0)
      throw Napi::TypeError::New(env, "extract: topN must be a number of 0 or more");
    // The fraction is cut off: 2.9 asks for 2 keywords. Without a topN the default count of
    // KeywordOptions stands.
    options.count = static_cast<std::size_t>(info[1].As<Napi::Number>().DoubleValue());
  }
  // Null counts as absent here, unlike for topN, where it is a TypeError.
  if (info.Length() > 2 && !info[2].IsUndefined() && !info[2].IsNull()) {
    if (!info[2].IsArray()) throw Napi::TypeError::New(env, "extract: allowPOS must be an array");
    const Napi::Array tags = info[2].As<Napi::Array>();
    for (uint32_t i = 0; i < tags.Length(); ++i) {
      const Napi::Value t = tags.Get(i);
      if (!t.IsString()) throw Napi::TypeError::New(env, "extract: allowPOS must hold strings");
      options.allowedTags.push_back(t.As<Napi::String>().Utf8Value());
    }
  }
  const bool textRank = info.Length() > 3 && info[3].ToBoolean().Value();
  options.withTags = info.Length() > 4 && info[4].ToBoolean().Value();
  std::vector<tavrin::Keyword> found;
  try {
    tavrin::KeywordExtractor& e = extractor(env);
    found = textRank ? e.textRank(text, options) : e.tfidf(text, options);
  } catch (const Napi::Error&) {
    // extractor() may already have raised a JavaScript error. Napi::Error is itself a
    // std::exception, so without this earlier handler the one below would convert it a second
    // time.
    throw;
  } catch (const std::exception& e) {
    throwLibraryError(env, e);
  }
  std::string words;
  std::string tags;
  // Entry i of words, weights and tags belongs to the same keyword. The length of weights is the
  // count: the joined strings cannot tell no keywords from a single empty one.
  Napi::Float64Array weights = Napi::Float64Array::New(env, found.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (i > 0) {
      words += '\0';
      tags += '\0';
    }
    words += found[i].word;
    tags += found[i].tag;
    weights[i] = found[i].weight;
  }
  Napi::Array out = Napi::Array::New(env, 3);
  out.Set(0u, Napi::String::New(env, words));
  out.Set(1u, weights);
  out.Set(2u, Napi::String::New(env, tags));
  return out;
}

Napi::Value KeywordsWrap::setIdf(const Napi::CallbackInfo& info) {
  const std::string path = textArgument(info, 0, "setIdfPath: path");
  try {
    // Builds the extractor if no call has done so yet, so the file can be set before the first
    // _extract.
    extractor(info.Env()).setIdfFile(path);
  } catch (const Napi::Error&) {
    throw;
  } catch (const std::exception& e) {
    throwLibraryError(info.Env(), e);
  }
  return info.Env().Undefined();
}

Napi::Value KeywordsWrap::addStopWords(const Napi::CallbackInfo& info) {
  const std::string path = textArgument(info, 0, "addStopWords: path");
  try {
    extractor(info.Env()).addStopWords(path);
  } catch (const Napi::Error&) {
    throw;
  } catch (const std::exception& e) {
    throwLibraryError(info.Env(), e);
  }
  return info.Env().Undefined();
}

}  // namespace tavrin_node
