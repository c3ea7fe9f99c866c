/*
 * Makes tavrin::Dictionary usable from JavaScript, and checks what JavaScript passes before the
 * library sees it. The constructor hands its arguments to loadFromArguments, which picks between
 * an empty dictionary, a folder to load and a change to an existing Dictionary; the last goes on
 * to changedFromArguments. Wrong argument types are thrown as JavaScript errors directly, while
 * library errors are caught and rethrown through throwLibraryError with their code. Recognising a
 * Dictionary relies on the constructor reference that defineClass stores in the environment's
 * AddonData.
 */
#include "dictionary_wrap.h"

#include "addon.h"

namespace tavrin_node {
namespace {

// A path as the library takes it. The file system would read a NUL as its end, so a path that
// holds one is refused, as Node's fs refuses it: a TypeError with code ERR_INVALID_ARG_VALUE.
std::filesystem::path pathOf(Napi::Env env, const std::string& text, const std::string& what) {
  // The position is a byte offset in the UTF-8 text, not a JavaScript string index: with "é"
  // before the NUL it is 2. The message shows only the part before the NUL.
  const std::size_t nul = text.find('\0');
  if (nul != std::string::npos) {
    Napi::Error error = Napi::TypeError::New(
        env, "The argument '" + what +
                 "' must be a path without null bytes. Received a string with "
                 "one at byte " +
                 std::to_string(nul) + ": '" + text.substr(0, nul) + "\\x00...'");
    error.Value().Set("code", Napi::String::New(env, "ERR_INVALID_ARG_VALUE"));
    throw error;
  }
  return std::filesystem::path(text);
}

// Takes real arrays only, and stops at the first element that is not a string, naming its index;
// nothing is converted with toString.
std::vector<std::string> stringsOf(Napi::Env env, Napi::Value value, const char* what) {
  if (!value.IsArray())
    throw Napi::TypeError::New(env, std::string("Dictionary: ") + what + " must be an array");
  Napi::Array array = value.As<Napi::Array>();
  std::vector<std::string> out;
  out.reserve(array.Length());
  for (uint32_t i = 0; i < array.Length(); ++i) {
    Napi::Value item = array.Get(i);
    if (!item.IsString()) {
      throw Napi::TypeError::New(
          env, std::string("Dictionary: ") + what + "[" + std::to_string(i) + "] must be a string");
    }
    out.push_back(item.As<Napi::String>().Utf8Value());
  }
  return out;
}

// Words to add: strings, or {word, frequency, tag} objects (frequency a whole number from 0, tag
// a string; both may be left out).
std::vector<tavrin::UserWord> userWordsOf(Napi::Env env, Napi::Value value) {
  if (!value.IsArray()) throw Napi::TypeError::New(env, "withWords: words must be an array");
  Napi::Array array = value.As<Napi::Array>();
  std::vector<tavrin::UserWord> out(array.Length());
  for (uint32_t i = 0; i < array.Length(); ++i) {
    Napi::Value item = array.Get(i);
    const std::string at = "withWords: words[" + std::to_string(i) + "]";
    if (item.IsString()) {
      out[i].word = item.As<Napi::String>().Utf8Value();
      continue;
    }
    // Arrays are objects too, so they are excluded by name. IsObject must come first, as the later
    // tests read the value as an object.
    if (!item.IsObject() || item.IsArray() || !item.As<Napi::Object>().Get("word").IsString()) {
      throw Napi::TypeError::New(env, at + " must be a string or an object with a string `word`");
    }
    Napi::Object object = item.As<Napi::Object>();
    out[i].word = object.Get("word").As<Napi::String>().Utf8Value();
    // Undefined and null both count as left out, and the field keeps the default of UserWord.
    Napi::Value frequency = object.Get("frequency");
    if (!frequency.IsUndefined() && !frequency.IsNull()) {
      // A value that is not a number becomes -1, so it fails the range test below and gives the
      // same RangeError.
      const double f = frequency.IsNumber() ? frequency.As<Napi::Number>().DoubleValue() : -1;
      // Written as a negated conjunction so that NaN, for which each comparison is false, is
      // refused. The upper bound, 2^53 - 1, is tested before the cast because converting a double
      // outside uint64_t's range is undefined. 1.5 casts to 1, which differs, so it is refused.
      if (!(f >= 0 && f <= 9007199254740991.0 &&
            f == static_cast<double>(static_cast<uint64_t>(f))))
        throw Napi::RangeError::New(env, at + ".frequency must be a whole number from 0");
      out[i].frequency = static_cast<uint64_t>(f);
    }
    Napi::Value tag = object.Get("tag");
    if (!tag.IsUndefined() && !tag.IsNull()) {
      if (!tag.IsString()) throw Napi::TypeError::New(env, at + ".tag must be a string");
      out[i].tag = tag.As<Napi::String>().Utf8Value();
    }
  }
  return out;
}

// Expects info[0] to have been recognised as a Dictionary already: it is unwrapped here without a
// check. A change that is not a string is read as "" and ends at the TypeError for an unknown
// change.
tavrin::Dictionary changedFromArguments(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  const tavrin::Dictionary& from = DictionaryWrap::Unwrap(info[0].As<Napi::Object>())->dictionary();
  const std::string change = info[1].IsString() ? info[1].As<Napi::String>().Utf8Value() : "";
  try {
    if (change == "lists") {
      // Starts from a copy and replaces it list by list, so later lists build on earlier ones, and
      // a list that fails leaves `from` as it was.
      tavrin::Dictionary out = from;
      for (const std::string& list : stringsOf(env, info[2], "the word lists")) {
        out = out.withWordList(pathOf(env, list, "file"));
      }
      return out;
    }
    if (change == "add") return from.withWords(userWordsOf(env, info[2]));
    if (change == "remove")
      return from.withoutWords(stringsOf(env, info[2], "withoutWords: words"));
  } catch (const tavrin::Error& e) {
    throwLibraryError(env, e);
  }
  throw Napi::TypeError::New(env, "Dictionary: unknown change '" + change + "'");
}

// A missing first argument reads as undefined, not null, so it is refused as a folder and does not
// give an empty dictionary.
tavrin::Dictionary loadFromArguments(const Napi::CallbackInfo& info) {
  Napi::Value folder = info[0];
  if (folder.IsNull()) return tavrin::Dictionary::empty();
  if (folder.IsObject() &&
      folder.As<Napi::Object>().InstanceOf(addonData(info.Env()).dictionaryClass.Value())) {
    return changedFromArguments(info);
  }
  if (!folder.IsString())
    throw Napi::TypeError::New(info.Env(), "Dictionary: the folder must be a string");
  // An explicit undefined is the same as no lists, but null reaches stringsOf and is refused as
  // not an array.
  const bool withLists = info.Length() > 1 && !info[1].IsUndefined();
  const std::vector<std::string> lists =
      withLists ? stringsOf(info.Env(), info[1], "userDicts") : std::vector<std::string>{};
  const std::filesystem::path folderPath =
      pathOf(info.Env(), folder.As<Napi::String>().Utf8Value(), "folder");
  // Every path is checked before the folder is loaded, so a bad argument is reported without the
  // cost of a load. The label names the element, such as userDicts[1].
  std::vector<std::filesystem::path> listPaths;
  for (std::size_t i = 0; i < lists.size(); ++i)
    listPaths.push_back(pathOf(info.Env(), lists[i], "userDicts[" + std::to_string(i) + "]"));
  try {
    tavrin::Dictionary out = tavrin::Dictionary::load(folderPath);
    for (const std::filesystem::path& list : listPaths) out = out.withWordList(list);
    return out;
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
  // A persistent reference keeps the constructor alive and reachable for the InstanceOf tests in
  // loadFromArguments and dictionaryArgument.
  reference = Napi::Persistent(cls);
  return cls;
}

// The dictionary is made in the initialiser list, so any error in the arguments or the load leaves
// the constructor by exception and no half-made wrapper exists.
DictionaryWrap::DictionaryWrap(const Napi::CallbackInfo& info)
    : Napi::ObjectWrap<DictionaryWrap>(info), dictionary_(loadFromArguments(info)) {}

Napi::Value DictionaryWrap::folder(const Napi::CallbackInfo& info) {
  return Napi::String::New(info.Env(), dictionary_.folder().string());
}

// Builds a new array at each access, so changes a script makes to it do not reach the dictionary.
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

// The class is tested before Unwrap, which does not look at it. The reference points into the
// wrapper object, so a caller that outlives it must take a copy.
const tavrin::Dictionary& dictionaryArgument(const Napi::CallbackInfo& info, const char* owner) {
  Napi::Value value = info[0];
  if (!value.IsObject() ||
      !value.As<Napi::Object>().InstanceOf(addonData(info.Env()).dictionaryClass.Value()))
    throw Napi::TypeError::New(info.Env(),
                               std::string(owner) + ": the dictionary must be a Dictionary");
  return DictionaryWrap::Unwrap(value.As<Napi::Object>())->dictionary();
}

}  // namespace tavrin_node
