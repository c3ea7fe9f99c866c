/*
 * Turns arguments from JavaScript into UTF-16 text and token options, and library results back
 * into a few JavaScript values. The readers check types and, on a mismatch, throw a TypeError that
 * starts with the caller's label. The packers build each joined text in a scratch string from the
 * caller and then copy it into a JavaScript string, so one scratch serves several results in turn.
 */
#include "js_results.h"

#include <string_view>

namespace tavrin_node {
namespace {

Napi::String utf8(Napi::Env env, std::string_view text) {
  return Napi::String::New(env, text.data(), text.size());
}

}  // namespace

void readText(Napi::Env env, Napi::Value value, std::u16string& out, const char* what) {
  if (!value.IsString()) throw Napi::TypeError::New(env, std::string(what) + " must be a string");
  std::size_t length = 0;
  // The first call passes no buffer and only asks for the length in code units, without the
  // terminating NUL; the second can then fill a string of exactly that size.
  NAPI_THROW_IF_FAILED_VOID(env, napi_get_value_string_utf16(env, value, nullptr, 0, &length));
  out.resize(length);
  // napi writes a terminating NUL after the text: std::u16string keeps room for one.
  NAPI_THROW_IF_FAILED_VOID(
      env, napi_get_value_string_utf16(env, value, out.data(), length + 1, &length));
}

tavrin::TokenOptions readTokenOptions(Napi::Env env, Napi::Value options, const char* what) {
  tavrin::TokenOptions result;
  if (options.IsUndefined()) return result;
  if (!options.IsObject())
    throw Napi::TypeError::New(env, std::string(what) + ": options must be an object");
  Napi::Object object = options.As<Napi::Object>();
  Napi::Value mode = object.Get("mode");
  if (!mode.IsUndefined()) {
    // A mode that is not a string leaves the name empty, which matches neither branch and so
    // reaches the error below.
    std::string name = mode.IsString() ? mode.As<Napi::String>().Utf8Value() : "";
    if (name == "index") {
      result.mode = tavrin::TokenMode::Index;
    } else if (name == "query") {
      result.mode = tavrin::TokenMode::Query;
    } else {
      std::string shown = mode.IsString() ? "'" + name + "'" : mode.ToString().Utf8Value();
      throw Napi::TypeError::New(
          env, std::string(what) + ": mode must be 'index' or 'query', not " + shown);
    }
  }
  Napi::Value wholeRuns = object.Get("wholeRuns");
  if (!wholeRuns.IsUndefined()) {
    if (!wholeRuns.IsBoolean())
      throw Napi::TypeError::New(env, std::string(what) + ": wholeRuns must be true or false");
    result.wholeRuns = wholeRuns.As<Napi::Boolean>().Value();
  }
  Napi::Value characterModel = object.Get("characterModel");
  if (!characterModel.IsUndefined()) {
    if (!characterModel.IsBoolean())
      throw Napi::TypeError::New(env, std::string(what) + ": characterModel must be true or false");
    result.characterModel = characterModel.As<Napi::Boolean>().Value();
  }
  return result;
}

namespace {

Napi::String joined(Napi::Env env, const std::vector<std::string_view>& strings,
                    std::string& scratch) {
  scratch.clear();
  for (std::size_t i = 0; i < strings.size(); ++i) {
    // The separator goes before each string but the first: ab and c give ab, NUL, c, while an
    // empty list gives an empty string.
    if (i) scratch.push_back('\0');
    scratch.append(strings[i]);
  }
  return utf8(env, scratch);
}

}  // namespace

Napi::Array packedItems(Napi::Env env, const tavrin::Items& items, std::string& scratch) {
  Napi::Array out = Napi::Array::New(env, 2);
  out.Set(0u, joined(env, items.words, scratch));
  out.Set(1u, joined(env, items.runs, scratch));
  return out;
}

Napi::String joinedTexts(Napi::Env env, const tavrin::Tokens& tokens, std::string& scratch) {
  scratch.clear();
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (i) scratch.push_back('\0');
    scratch.append(tokens[i].text);
  }
  return utf8(env, scratch);
}

Napi::Array packedTokens(Napi::Env env, const tavrin::Tokens& tokens, std::string& scratch) {
  Napi::Uint32Array numbers = Napi::Uint32Array::New(env, tokens.size() * kTokenFields);
  // One pointer runs through the whole array, so the writes per token must match kTokenFields in
  // number and order; three tokens fill 15 slots.
  uint32_t* n = numbers.Data();
  for (const tavrin::Token& t : tokens) {
    *n++ = static_cast<uint32_t>(t.kind);
    *n++ = t.position;
    *n++ = t.colocated ? 1 : 0;
    *n++ = static_cast<uint32_t>(t.start);
    *n++ = static_cast<uint32_t>(t.end);
  }
  Napi::Array out = Napi::Array::New(env, 2);
  out.Set(0u, joinedTexts(env, tokens, scratch));
  out.Set(1u, numbers);
  return out;
}

}  // namespace tavrin_node
