#include "dictionary_wrap.h"

#include "addon.h"

namespace tavrin_node {
namespace {

tavrin::Dictionary loadFromArguments(const Napi::CallbackInfo& info) {
  Napi::Value folder = info[0];
  if (folder.IsNull()) return tavrin::Dictionary::empty();
  if (!folder.IsString())
    throw Napi::TypeError::New(info.Env(), "Dictionary: the folder must be a string");
  try {
    return tavrin::Dictionary::load(std::filesystem::path(folder.As<Napi::String>().Utf8Value()));
  } catch (const tavrin::Error& e) {
    throwLibraryError(info.Env(), e);
  }
}

}  // namespace

Napi::Function DictionaryWrap::defineClass(Napi::Env env, Napi::FunctionReference& reference) {
  Napi::Function cls = DefineClass(env, "Dictionary",
                                   {
                                       InstanceAccessor<&DictionaryWrap::folder>("folder"),
                                       InstanceAccessor<&DictionaryWrap::warnings>("warnings"),
                                       InstanceMethod<&DictionaryWrap::contains>("contains"),
                                   });
  reference = Napi::Persistent(cls);
  return cls;
}

DictionaryWrap::DictionaryWrap(const Napi::CallbackInfo& info)
    : Napi::ObjectWrap<DictionaryWrap>(info), dictionary_(loadFromArguments(info)) {}

Napi::Value DictionaryWrap::folder(const Napi::CallbackInfo& info) {
  return Napi::String::New(info.Env(), dictionary_.folder().string());
}

Napi::Value DictionaryWrap::warnings(const Napi::CallbackInfo& info) {
  const auto& lines = dictionary_.warnings();
  Napi::Array out = Napi::Array::New(info.Env(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i)
    out.Set(static_cast<uint32_t>(i), Napi::String::New(info.Env(), lines[i]));
  return out;
}

Napi::Value DictionaryWrap::contains(const Napi::CallbackInfo& info) {
  if (info.Length() < 1 || !info[0].IsString())
    throw Napi::TypeError::New(info.Env(), "Dictionary.contains: the word must be a string");
  return Napi::Boolean::New(info.Env(),
                            dictionary_.contains(info[0].As<Napi::String>().Utf8Value()));
}

}  // namespace tavrin_node
