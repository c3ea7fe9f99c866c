// The module's entry point: registers Dictionary, Segmenter, Keywords and the free functions.
#include "addon.h"

#include <tavrin/tavrin.h>

#include "dictionary_wrap.h"
#include "keywords_wrap.h"
#include "segmenter_wrap.h"

namespace tavrin_node {

// Needs the instance data that init sets; the pointer is dereferenced without a test, so it must
// not be called for an environment before that.
AddonData& addonData(Napi::Env env) {
  return *env.GetInstanceData<AddonData>();
}

// Goes by the dynamic type, so the error must be passed by reference to its original object; an
// exception of neither derived type gets the general code.
const char* libraryErrorCode(const std::exception& error) {
  if (dynamic_cast<const tavrin::DictionaryError*>(&error)) return "ERR_TAVRIN_DICTIONARY";
  if (dynamic_cast<const tavrin::IndexFullError*>(&error)) return "ERR_TAVRIN_INDEX_FULL";
  return "ERR_TAVRIN";
}

void throwLibraryError(Napi::Env env, const std::exception& error) {
  Napi::Error e = Napi::Error::New(env, error.what());
  e.Set("code", Napi::String::New(env, libraryErrorCode(error)));
  throw e;
}

Napi::Object init(Napi::Env env, Napi::Object exports);

namespace {

// The text goes through UTF-8 both ways, so a lone surrogate in the JavaScript string does not
// survive the round trip.
Napi::Value normalise(const Napi::CallbackInfo& info) {
  if (info.Length() < 1 || !info[0].IsString())
    throw Napi::TypeError::New(info.Env(), "normalise: text must be a string");
  return Napi::String::New(info.Env(), tavrin::normalise(info[0].As<Napi::String>().Utf8Value()));
}

Napi::Value libraryDefaultFolder(const Napi::CallbackInfo& info) {
  try {
    return Napi::String::New(info.Env(), tavrin::Dictionary::defaultFolder().string());
  } catch (const tavrin::Error& e) {
    // Does not return, which is why no value follows the catch.
    throwLibraryError(info.Env(), e);
  }
}

}  // namespace

Napi::Object init(Napi::Env env, Napi::Object exports) {
  // Handed to the environment, which deletes it at its end. It is set before the classes are
  // defined because each defineClass stores its constructor reference in it, and later calls find
  // those through addonData.
  auto* data = new AddonData();
  env.SetInstanceData(data);
  exports.Set("Dictionary", DictionaryWrap::defineClass(env, data->dictionaryClass));
  exports.Set("Segmenter", SegmenterWrap::defineClass(env, data->segmenterClass));
  exports.Set("Keywords", KeywordsWrap::defineClass(env, data->keywordsClass));
  exports.Set("normalise", Napi::Function::New(env, normalise, "normalise"));
  exports.Set("libraryDefaultFolder",
              Napi::Function::New(env, libraryDefaultFolder, "libraryDefaultFolder"));
  // A plain string worked out once at load, unlike the two functions above it.
  exports.Set("version", Napi::String::New(env, tavrin::version()));
  return exports;
}

}  // namespace tavrin_node

// NODE_API_MODULE names the function without a namespace.
static Napi::Object initTavrin(Napi::Env env, Napi::Object exports) {
  return tavrin_node::init(env, exports);
}
NODE_API_MODULE(tavrin, initTavrin)
