#include "js_results.h"

#include <array>
#include <string_view>

namespace tavrin_node {
namespace {

Napi::String utf8(Napi::Env env, std::string_view text) {
  return Napi::String::New(env, text.data(), text.size());
}

Napi::Array stringsToJs(Napi::Env env, const std::vector<std::string_view>& strings) {
  Napi::Array out = Napi::Array::New(env, strings.size());
  for (std::size_t i = 0; i < strings.size(); ++i)
    out.Set(static_cast<uint32_t>(i), utf8(env, strings[i]));
  return out;
}

constexpr std::array kinds = {tavrin::TokenKind::Word,      tavrin::TokenKind::Stretch,
                              tavrin::TokenKind::Character, tavrin::TokenKind::Number,
                              tavrin::TokenKind::Latin,     tavrin::TokenKind::Run};

}  // namespace

void readText(Napi::Env env, Napi::Value value, std::u16string& out, const char* what) {
  if (!value.IsString()) throw Napi::TypeError::New(env, std::string(what) + " must be a string");
  std::size_t length = 0;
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
  return result;
}

Napi::Object itemsToJs(Napi::Env env, const tavrin::Items& items) {
  Napi::Object out = Napi::Object::New(env);
  out.Set("words", stringsToJs(env, items.words));
  out.Set("runs", stringsToJs(env, items.runs));
  return out;
}

Napi::Array tokensToJs(Napi::Env env, const tavrin::Tokens& tokens) {
  // The property names and kind names once per call, not once per token.
  const Napi::String text = Napi::String::New(env, "text");
  const Napi::String kind = Napi::String::New(env, "kind");
  const Napi::String position = Napi::String::New(env, "position");
  const Napi::String colocated = Napi::String::New(env, "colocated");
  const Napi::String start = Napi::String::New(env, "start");
  const Napi::String end = Napi::String::New(env, "end");
  std::array<Napi::String, kinds.size()> kindNames;
  for (tavrin::TokenKind k : kinds)
    kindNames[static_cast<std::size_t>(k)] = Napi::String::New(env, tavrin::tokenKindName(k));

  Napi::Array out = Napi::Array::New(env, tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const tavrin::Token& t = tokens[i];
    Napi::Object o = Napi::Object::New(env);
    o.Set(text, utf8(env, t.text));
    o.Set(kind, kindNames[static_cast<std::size_t>(t.kind)]);
    o.Set(position, Napi::Number::New(env, t.position));
    o.Set(colocated, Napi::Boolean::New(env, t.colocated));
    o.Set(start, Napi::Number::New(env, static_cast<double>(t.start)));
    o.Set(end, Napi::Number::New(env, static_cast<double>(t.end)));
    out.Set(static_cast<uint32_t>(i), o);
  }
  return out;
}

Napi::Array tokenTextsToJs(Napi::Env env, const tavrin::Tokens& tokens) {
  Napi::Array out = Napi::Array::New(env, tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i)
    out.Set(static_cast<uint32_t>(i), utf8(env, tokens[i].text));
  return out;
}

}  // namespace tavrin_node
