// The C interface (<tavrin/tavrin_c.h>) over the C++ API: each handle wraps the C++ object, and
// every call runs inside guarded(), which turns whatever the C++ side throws into a status and a
// malloc()ed message, so no exception reaches a C caller.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/keywords.h"
#include "tavrin/query.h"
#include "tavrin/tavrin.h"
#include "tavrin/tavrin_c.h"

// An aggregate, so a handle is built in place from the Dictionary that a load or withWordList()
// returns.
struct tavrin_dictionary {
  tavrin::Dictionary dictionary;
};

struct tavrin_segmenter {
  explicit tavrin_segmenter(const tavrin::Dictionary& d) : segmenter(d) {}
  tavrin::Segmenter segmenter;
};

// Shares ownership of the list for as long as the handle exists. toOptions() lends out only the
// raw pointer, so the handle must not be freed while a call that got it through its options is
// still running.
struct tavrin_stop_words {
  std::shared_ptr<const tavrin::StopWords> words;
};

struct tavrin_items {
  tavrin::Items items;
};

// The C++ tokens, and the same tokens in the C layout (their texts point into `tokens`).
struct tavrin_tokens {
  // tavrin_tokenize() clears and refills both members together, so that they match index for index
  // when it returns. Changing `tokens` alone would leave `view` pointing at texts that may be
  // gone.
  tavrin::Tokens tokens;
  std::vector<tavrin_token> view;
};

// Keeps the last result of tavrin_tag() along with the tagger: `view` points into `words`, and the
// caller is handed `view` itself. A result therefore lasts until the next tavrin_tag() on the same
// handle or until the handle is freed; whoever needs it longer must copy it.
struct tavrin_tagger {
  explicit tavrin_tagger(const tavrin::Dictionary& d) : tagger(d) {}
  tavrin::Tagger tagger;
  std::vector<tavrin::TaggedWord> words;
  std::vector<tavrin_tagged_word> view;
};

// Works like the tagger's handle: `view` points at the strings in `found`, and the caller borrows
// `view` until the next successful extraction or the free.
struct tavrin_keywords {
  explicit tavrin_keywords(const tavrin::Dictionary& d) : extractor(d) {}
  tavrin::KeywordExtractor extractor;
  std::vector<tavrin::Keyword> found;
  std::vector<tavrin_keyword> view;
};

namespace {

// A malloc()ed copy of `text` into *message (when the caller wants one); NULL when memory is short.
void setMessage(char** message, std::string_view text) noexcept {
  // A caller that passes no place for the message still gets the status.
  if (message == nullptr) return;
  *message = static_cast<char*>(std::malloc(text.size() + 1));
  // A shortage here is not reported on its own: the caller sees the original error status with a
  // NULL message, and must be ready for that. Throwing is no choice, since this also runs inside
  // the handlers of guarded().
  if (*message == nullptr) return;
  std::memcpy(*message, text.data(), text.size());
  (*message)[text.size()] = '\0';
}

// Sets the message and hands back the status, so that a failure is one return statement. The text
// is copied, so a temporary string or the what() of a caught exception may be passed.
tavrin_status fail(char** message, tavrin_status status, std::string_view text) noexcept {
  setMessage(message, text);
  return status;
}

// For arguments refused inside a guarded() body. The status goes back as an ordinary return value,
// not as an exception, so the body's `libraryError` plays no part.
tavrin_status invalid(char** message, const char* what) noexcept {
  return fail(message, TAVRIN_ERROR_INVALID_ARGUMENT, what);
}

// Runs `body`, which returns a status, and answers every exception with a status and its message:
// the library's own errors keep their text; `libraryError` is the status of a tavrin::Error that
// is not a DictionaryError (bad input when tokenizing, a bad dictionary when loading).
template <class Body>
tavrin_status guarded(char** message, tavrin_status libraryError, Body&& body) noexcept {
  // Cleared before the body runs, so that a call which succeeds or is stopped by its callback
  // leaves NULL, and the caller can hand the message to tavrin_message_free() whatever the status
  // was.
  if (message != nullptr) *message = nullptr;
  // Handlers are tried in the order written, so the narrower types must stand before the wider
  // ones: DictionaryError before Error, and both memory cases before std::exception, which would
  // otherwise turn them into TAVRIN_ERROR_INTERNAL.
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return fail(message, TAVRIN_ERROR_NO_MEMORY, "tavrin: out of memory");
  } catch (const std::length_error&) {
    // Standard containers throw length_error when asked for more than they can ever hold, which
    // for the caller amounts to the same as running out of memory.
    return fail(message, TAVRIN_ERROR_NO_MEMORY, "tavrin: out of memory (a size beyond the limit)");
  } catch (const tavrin::DictionaryError& e) {
    return fail(message, TAVRIN_ERROR_DICTIONARY, e.what());
  } catch (const tavrin::Error& e) {
    return fail(message, libraryError, e.what());
  } catch (const std::exception& e) {
    return fail(message, TAVRIN_ERROR_INTERNAL, e.what());
  } catch (...) {
    // Reached by a thrown value that does not derive from std::exception. Without this handler it
    // would leave a noexcept function and end the process.
    return fail(message, TAVRIN_ERROR_INTERNAL, "tavrin: an unknown failure inside the library");
  }
}

// Takes an int because a C caller can pass any number where an enumerator is meant. `encoding` is
// written only when the answer is true, so callers must check the answer before they use it.
bool toEncoding(int value, tavrin::Encoding& encoding) {
  switch (value) {
    case TAVRIN_ENCODING_UTF8:
      encoding = tavrin::Encoding::Utf8;
      return true;
    case TAVRIN_ENCODING_GBK:
      encoding = tavrin::Encoding::Gbk;
      return true;
    default:
      return false;
  }
}

// Whether the caller's options (of `in->size` bytes) hold the whole of the field at `offset`
// of `bytes` bytes: a caller built against an older header has fewer fields.
bool covers(const tavrin_options& in, std::size_t offset, std::size_t bytes) {
  // The end of the field counts, not its start: a field at offset 16 of 4 bytes is read when the
  // size is 20 or more, while a size of 18 gives the fallback.
  return in.size >= offset + bytes;
}
// Offset and size are taken from the field itself, so reading a further field takes one more use
// of the macro with the default that older callers should get. The conditional leaves a field that
// is not covered untouched, as it may lie beyond the caller's memory.
#define TAVRIN_OPTION(in, field, fallback) \
  (covers(in, offsetof(tavrin_options, field), sizeof((in).field)) ? (in).field : (fallback))

// The options and the input's encoding from the C options (NULL: the defaults), reading only the
// fields that the caller's size covers; what is wrong with them, or nullptr.
const char* toOptions(const tavrin_options* in, tavrin::TokenOptions& options,
                      tavrin::Encoding& encoding) {
  // Both results start from the defaults, so NULL options need no further work. After a refusal
  // they may be half filled; the callers return at once and do not use them.
  options = {};
  encoding = tavrin::Encoding::Utf8;
  if (in == nullptr) return nullptr;
  // The size field is what the other reads are checked against, so it has to be plausible first.
  // Zero gets its own text because it is what a struct that was merely zeroed would hold.
  if (in->size < sizeof(in->size)) {
    return in->size == 0 ? "the options' size is 0: start them from TAVRIN_OPTIONS_INIT or "
                           "tavrin_options_init()"
                         : "the options' size is smaller than its own field";
  }
  // Kept as an int until it has been compared, since a C caller may store a number that is no
  // enumerator. An unknown mode is refused instead of falling back to index mode.
  const int mode = TAVRIN_OPTION(*in, mode, TAVRIN_MODE_INDEX);
  if (mode != TAVRIN_MODE_INDEX && mode != TAVRIN_MODE_QUERY) {
    return "the options' mode is not a tavrin_mode";
  }
  options.mode = mode == TAVRIN_MODE_QUERY ? tavrin::TokenMode::Query : tavrin::TokenMode::Index;
  options.wholeRuns = TAVRIN_OPTION(*in, whole_runs, 0) != 0;
  options.characterModel = TAVRIN_OPTION(*in, character_model, 0) != 0;
  const tavrin_stop_words* stopWords = TAVRIN_OPTION(*in, stop_words, nullptr);
  // Borrowed, not shared: the options carry a plain pointer into the caller's handle for the
  // length of the call.
  options.stopWords = stopWords != nullptr ? stopWords->words.get() : nullptr;
  options.pinyin = TAVRIN_OPTION(*in, pinyin, 0) != 0;
  if (!toEncoding(TAVRIN_OPTION(*in, encoding, TAVRIN_ENCODING_UTF8), encoding)) {
    return "the options' encoding is not a tavrin_encoding";
  }
  return nullptr;
}
#undef TAVRIN_OPTION

// The status and message for options that toOptions() refused, named after the call.
tavrin_status badOptions(char** message, const char* call, const char* fault) {
  // Joins the two parts with a colon, as in "tavrin_tokenize: the options' mode is not a
  // tavrin_mode". Building the string can throw, so this belongs inside a guarded() body.
  return fail(message, TAVRIN_ERROR_INVALID_ARGUMENT, std::string(call) + ": " + fault);
}

// Copies the numbers but not the text: `text` points at the token's own characters, so the result
// is usable only while `t` and what it refers to stay unchanged. Go by `length`, not by a
// terminating zero.
tavrin_token toC(const tavrin::Token& t) {
  tavrin_token c;
  c.text = t.text.data();
  c.length = t.text.size();
  // The C kinds are the C++ kinds moved up by one, so C++ value 0 becomes 1. The two enums must
  // keep the same order, and a kind added to one must be added at the same place in the other.
  c.kind = static_cast<tavrin_token_kind>(static_cast<int>(t.kind) + 1);
  c.colocated = t.colocated ? 1 : 0;
  c.position = t.position;
  c.start = t.start;
  c.end = t.end;
  c.char_start = t.charStart;
  c.char_end = t.charEnd;
  return c;
}

// The i-th string of `list` and its length; NULL (and 0) beyond the last.
const char* nth(const std::vector<std::string_view>* list, size_t i, size_t* length) {
  // A NULL list stands for a NULL handle and is answered like an index past the end, which lets
  // tavrin_items_word() and tavrin_items_run() pass their handle on unchecked.
  if (list == nullptr || i >= list->size()) {
    if (length != nullptr) *length = 0;
    return nullptr;
  }
  // The length matters more than it seems: a string_view promises no terminating zero, so C string
  // functions may read past the end of the word.
  if (length != nullptr) *length = (*list)[i].size();
  return (*list)[i].data();
}

// Carries the C callback and its context through the single void* that the C++ tokenizer passes to
// passToken().
struct CallbackCall {
  tavrin_token_callback callback;
  void* context;
};

// Adapts the C callback to the C++ one, whose answer has the opposite sense: the C side returns 0
// to go on, and this returns true for it. The C token is a local, so the callback must copy the
// fields it wants to keep.
bool passToken(void* context, const tavrin::Token& token) {
  const CallbackCall& call = *static_cast<const CallbackCall*>(context);
  const tavrin_token c = toC(token);
  return call.callback(call.context, &c) == 0;
}

}  // namespace

extern "C" {

void tavrin_options_init(tavrin_options* options) {
  if (options == nullptr) return;
  // Every default is zero (index mode, UTF-8, no stop words); the padding is zeroed too.
  std::memset(options, 0, sizeof *options);
  // Set after the zeroing, which would wipe it. toOptions() refuses a size of 0, so this line is
  // what makes the options acceptable.
  options->size = sizeof *options;
}

const char* tavrin_version(void) {
  return tavrin::version();
}

// Takes an int and answers numbers outside the enum too. The texts are string literals, so the
// caller must not free them.
const char* tavrin_status_text(int status) {
  switch (status) {
    case TAVRIN_OK:
      return "done";
    case TAVRIN_ERROR_DICTIONARY:
      return "the dictionary could not be loaded";
    case TAVRIN_ERROR_INVALID_ARGUMENT:
      return "an invalid argument";
    case TAVRIN_ERROR_NO_MEMORY:
      return "out of memory";
    case TAVRIN_ERROR_STOPPED:
      return "stopped by the callback";
    case TAVRIN_ERROR_INPUT:
      return "the text cannot be tokenized";
    case TAVRIN_ERROR_INTERNAL:
      return "a failure inside the library";
    case TAVRIN_ERROR_WORD_LIST:
      return "a word list could not be read";
    default:
      return "unknown status";
  }
}

// Messages come from malloc() in setMessage(), so they are released with free(), here within the
// library, whose C runtime may differ from the caller's. NULL is allowed.
void tavrin_message_free(char* message) {
  std::free(message);
}

tavrin_status tavrin_dictionary_load(const char* folder, tavrin_dictionary** out, char** message) {
  return guarded(message, TAVRIN_ERROR_DICTIONARY, [&] {
    if (out == nullptr) return invalid(message, "tavrin_dictionary_load: `out` is NULL");
    *out = nullptr;
    // Both NULL and "" ask for the default dictionary. If either load throws, `*out` is still the
    // NULL set above, so the caller never receives a half-made handle.
    const bool byDefault = folder == nullptr || *folder == '\0';
    *out = new tavrin_dictionary{byDefault ? tavrin::Dictionary::loadDefault()
                                           : tavrin::Dictionary::load(folder)};
    return TAVRIN_OK;
  });
}

// Leaves the given dictionary as it is, being const, and returns a second handle, so the caller
// has two to free.
tavrin_status tavrin_dictionary_with_word_list(const tavrin_dictionary* dictionary,
                                               const char* file, tavrin_dictionary** out,
                                               char** message) {
  return guarded(message, TAVRIN_ERROR_DICTIONARY, [&] {
    if (out == nullptr) return invalid(message, "tavrin_dictionary_with_word_list: `out` is NULL");
    *out = nullptr;
    if (dictionary == nullptr || file == nullptr) {
      return invalid(message, "tavrin_dictionary_with_word_list: `dictionary` or `file` is NULL");
    }
    *out = new tavrin_dictionary{dictionary->dictionary.withWordList(file)};
    return TAVRIN_OK;
  });
}

void tavrin_dictionary_free(tavrin_dictionary* dictionary) {
  delete dictionary;
}

const char* tavrin_dictionary_folder(const tavrin_dictionary* dictionary) {
  return dictionary ? dictionary->dictionary.folder().c_str() : nullptr;
}

size_t tavrin_dictionary_warning_count(const tavrin_dictionary* dictionary) {
  return dictionary ? dictionary->dictionary.warnings().size() : 0;
}

const char* tavrin_dictionary_warning(const tavrin_dictionary* dictionary, size_t i) {
  if (dictionary == nullptr || i >= dictionary->dictionary.warnings().size()) return nullptr;
  return dictionary->dictionary.warnings()[i].c_str();
}

// Has no status or message, so 0 can mean an absent word, a bad argument or a failure inside the
// lookup. A NULL word is accepted when its length is 0.
int tavrin_dictionary_contains(const tavrin_dictionary* dictionary, const char* word, size_t length,
                               int encoding) {
  tavrin::Encoding e;
  if (dictionary == nullptr || (word == nullptr && length > 0) || !toEncoding(encoding, e)) {
    return 0;
  }
  try {
    return dictionary->dictionary.contains(std::string_view(word, length), e) ? 1 : 0;
  } catch (...) {
    // This function does not run under guarded(), so it has to stop exceptions from reaching the C
    // caller itself.
    return 0;
  }
}

tavrin_status tavrin_stop_words_load(const char* path, tavrin_stop_words** out, char** message) {
  return guarded(message, TAVRIN_ERROR_WORD_LIST, [&] {
    if (out == nullptr) return invalid(message, "tavrin_stop_words_load: `out` is NULL");
    *out = nullptr;
    if (path == nullptr) return invalid(message, "tavrin_stop_words_load: the path is NULL");
    *out = new tavrin_stop_words{tavrin::StopWords::load(path)};
    return TAVRIN_OK;
  });
}

// Drops this handle's share of the list; the list itself goes when no other shared pointer holds
// it.
void tavrin_stop_words_free(tavrin_stop_words* stop_words) {
  delete stop_words;
}

tavrin_status tavrin_segmenter_new(const tavrin_dictionary* dictionary, tavrin_segmenter** out,
                                   char** message) {
  return guarded(message, TAVRIN_ERROR_INTERNAL, [&] {
    if (out == nullptr) return invalid(message, "tavrin_segmenter_new: `out` is NULL");
    *out = nullptr;
    if (dictionary == nullptr) {
      return invalid(message, "tavrin_segmenter_new: the dictionary is NULL");
    }
    *out = new tavrin_segmenter(dictionary->dictionary);
    return TAVRIN_OK;
  });
}

void tavrin_segmenter_free(tavrin_segmenter* segmenter) {
  delete segmenter;
}

tavrin_items* tavrin_items_new(void) {
  // The nothrow form makes a failed allocation return NULL, as there is no status or message to
  // report it with. The caller must check for that.
  return new (std::nothrow) tavrin_items;
}
void tavrin_items_free(tavrin_items* items) {
  delete items;
}
tavrin_tokens* tavrin_tokens_new(void) {
  return new (std::nothrow) tavrin_tokens;
}
void tavrin_tokens_free(tavrin_tokens* tokens) {
  delete tokens;
}

size_t tavrin_items_word_count(const tavrin_items* items) {
  return items ? items->items.words.size() : 0;
}

const char* tavrin_items_word(const tavrin_items* items, size_t i, size_t* length) {
  return nth(items ? &items->items.words : nullptr, i, length);
}

size_t tavrin_items_run_count(const tavrin_items* items) {
  return items ? items->items.runs.size() : 0;
}

const char* tavrin_items_run(const tavrin_items* items, size_t i, size_t* length) {
  return nth(items ? &items->items.runs : nullptr, i, length);
}

size_t tavrin_tokens_count(const tavrin_tokens* tokens) {
  // Counts `view`, the array that tavrin_tokens_data() and tavrin_tokens_at() hand out, so that
  // count and pointers agree.
  return tokens ? tokens->view.size() : 0;
}

const tavrin_token* tavrin_tokens_data(const tavrin_tokens* tokens) {
  // data() of an empty vector may be any pointer; asking empty() first gives the caller a definite
  // NULL when there are no tokens.
  return tokens && !tokens->view.empty() ? tokens->view.data() : nullptr;
}

const tavrin_token* tavrin_tokens_at(const tavrin_tokens* tokens, size_t i) {
  return tokens && i < tokens->view.size() ? &tokens->view[i] : nullptr;
}

tavrin_status tavrin_segment(tavrin_segmenter* segmenter, const char* text, size_t length,
                             int encoding, tavrin_items* out, char** message) {
  return guarded(message, TAVRIN_ERROR_INPUT, [&] {
    if (out == nullptr) return invalid(message, "tavrin_segment: the items to fill are NULL");
    // Emptied before the other arguments are checked, so that after a refused call the caller does
    // not read the items of an earlier text as the answer to this one.
    out->items.clear();
    tavrin::Encoding e;
    if (segmenter == nullptr) return invalid(message, "tavrin_segment: the segmenter is NULL");
    if (text == nullptr && length > 0) {
      return invalid(message, "tavrin_segment: the text is NULL but its length is not 0");
    }
    if (!toEncoding(encoding, e)) {
      return invalid(message, "tavrin_segment: the encoding is not a tavrin_encoding");
    }
    try {
      segmenter->segmenter.segment(std::string_view(text, length), out->items, e);
    } catch (...) {
      // The segmenter may have filled in part of the items before it threw. They are dropped, and
      // the rethrow lets guarded() choose the status and the message.
      out->items.clear();
      throw;
    }
    return TAVRIN_OK;
  });
}

tavrin_status tavrin_tokenize(tavrin_segmenter* segmenter, const char* text, size_t length,
                              const tavrin_options* options, tavrin_tokens* out, char** message) {
  return guarded(message, TAVRIN_ERROR_INPUT, [&] {
    if (out == nullptr) return invalid(message, "tavrin_tokenize: the tokens to fill are NULL");
    // Both go before the other checks, so a refused call leaves no tokens behind; clearing only
    // one would break their match.
    out->tokens.clear();
    out->view.clear();
    tavrin::TokenOptions o;
    tavrin::Encoding e;
    if (segmenter == nullptr) return invalid(message, "tavrin_tokenize: the segmenter is NULL");
    if (text == nullptr && length > 0) {
      return invalid(message, "tavrin_tokenize: the text is NULL but its length is not 0");
    }
    if (const char* fault = toOptions(options, o, e)) {
      return badOptions(message, "tavrin_tokenize", fault);
    }
    try {
      segmenter->segmenter.tokenize(std::string_view(text, length), o, out->tokens, e);
      out->view.resize(out->tokens.size());  // reuses the room of earlier calls
      // Runs once `tokens` is complete: had the vector still been growing, it could have moved its
      // elements and left pointers taken earlier dangling.
      for (std::size_t i = 0; i < out->tokens.size(); ++i) out->view[i] = toC(out->tokens[i]);
    } catch (...) {
      out->tokens.clear();
      out->view.clear();
      throw;
    }
    return TAVRIN_OK;
  });
}

tavrin_status tavrin_tokenize_each(tavrin_segmenter* segmenter, const char* text, size_t length,
                                   const tavrin_options* options, tavrin_token_callback callback,
                                   void* context, char** message) {
  return guarded(message, TAVRIN_ERROR_INPUT, [&] {
    tavrin::TokenOptions o;
    tavrin::Encoding e;
    if (segmenter == nullptr) {
      return invalid(message, "tavrin_tokenize_each: the segmenter is NULL");
    }
    if (callback == nullptr) return invalid(message, "tavrin_tokenize_each: the callback is NULL");
    if (text == nullptr && length > 0) {
      return invalid(message, "tavrin_tokenize_each: the text is NULL but its length is not 0");
    }
    if (const char* fault = toOptions(options, o, e)) {
      return badOptions(message, "tavrin_tokenize_each", fault);
    }
    // Lives on this call's stack and is passed by address, which holds because the tokenizer calls
    // passToken() before it returns.
    CallbackCall call{callback, context};
    // The tokenizer's true means that it ran to the end. A stop asked for by the callback gives
    // TAVRIN_ERROR_STOPPED with the message left NULL, and tokens already passed on are not taken
    // back.
    return segmenter->segmenter.tokenize(std::string_view(text, length), o, e, passToken, &call)
               ? TAVRIN_OK
               : TAVRIN_ERROR_STOPPED;
  });
}

tavrin_status tavrin_query_terms(tavrin_segmenter* segmenter, const char* text, size_t length,
                                 int rule, const tavrin_options* options,
                                 tavrin_query_term_callback callback, void* context,
                                 char** message) {
  return guarded(message, TAVRIN_ERROR_INPUT, [&] {
    tavrin::TokenOptions o;
    tavrin::Encoding e;
    if (segmenter == nullptr) return invalid(message, "tavrin_query_terms: the segmenter is NULL");
    if (callback == nullptr) return invalid(message, "tavrin_query_terms: the callback is NULL");
    if (text == nullptr && length > 0) {
      return invalid(message, "tavrin_query_terms: the text is NULL but its length is not 0");
    }
    if (rule != TAVRIN_QUERY_ANY && rule != TAVRIN_QUERY_ALL) {
      return invalid(message,
                     "tavrin_query_terms: the rule is neither TAVRIN_QUERY_ANY nor "
                     "TAVRIN_QUERY_ALL");
    }
    if (const char* fault = toOptions(options, o, e)) {
      return badOptions(message, "tavrin_query_terms", fault);
    }
    // queryTerms() is given the options but not the encoding, which toOptions() returns apart, so
    // any other choice has to be refused here. NULL options pass, as their encoding is UTF-8.
    if (e != tavrin::Encoding::Utf8) {
      return invalid(message, "tavrin_query_terms: the options' encoding is not UTF-8");
    }
    const std::string_view typed(text, length);
    // The whole list is made before the first callback, so an input that fails gives the caller no
    // terms at all, unlike a loop that reports as it goes.
    const std::vector<tavrin::QueryTerm> terms = tavrin::queryTerms(
        segmenter->segmenter, typed,
        rule == TAVRIN_QUERY_ALL ? tavrin::QueryRule::All : tavrin::QueryRule::Any, o);
    for (const tavrin::QueryTerm& t : terms) {
      tavrin_query_term c;
      c.text = t.text.data();
      c.length = t.text.size();
      // Moved up by one as in toC(), so the order of these two enums must match as well.
      c.kind = static_cast<tavrin_query_term_kind>(static_cast<int>(t.kind) + 1);
      c.required = t.required ? 1 : 0;
      c.covers = t.covers ? 1 : 0;
      c.start = t.start;
      c.end = t.end;
      // `c` and `terms` end with this call, so the callback must copy a text it wants to keep. A
      // nonzero answer skips the remaining terms.
      if (callback(context, &c) != 0) return TAVRIN_ERROR_STOPPED;
    }
    return TAVRIN_OK;
  });
}

}  // extern "C"

tavrin_status tavrin_tagger_new(const tavrin_dictionary* dictionary, tavrin_tagger** out,
                                char** message) {
  return guarded(message, TAVRIN_ERROR_INTERNAL, [&] {
    if (out == nullptr) return invalid(message, "tavrin_tagger_new: `out` is NULL");
    *out = nullptr;
    if (dictionary == nullptr) return invalid(message, "tavrin_tagger_new: the dictionary is NULL");
    *out = new tavrin_tagger(dictionary->dictionary);
    return TAVRIN_OK;
  });
}

void tavrin_tagger_free(tavrin_tagger* tagger) {
  delete tagger;
}

tavrin_status tavrin_tag(tavrin_tagger* tagger, const char* text, size_t length, int hmm,
                         const tavrin_tagged_word** words, size_t* count, char** message) {
  return guarded(message, TAVRIN_ERROR_INPUT, [&] {
    if (tagger == nullptr || words == nullptr || count == nullptr) {
      return invalid(message, "tavrin_tag: the tagger, `words` or `count` is NULL");
    }
    if (text == nullptr && length != 0) return invalid(message, "tavrin_tag: the text is NULL");
    *words = nullptr;
    *count = 0;
    // Refills `words` in place, so pointers from the previous result must be taken as invalid from
    // here on, even if this call then fails. The outputs are already NULL and 0 for that case.
    tagger->tagger.tag(std::string_view(text == nullptr ? "" : text, length), tagger->words,
                       hmm != 0);
    tagger->view.clear();
    // Room for the whole result is taken at once, so the loop below does not reallocate. The
    // pointers it stores lead into `words`, which must stay untouched until the next call.
    tagger->view.reserve(tagger->words.size());
    for (const tavrin::TaggedWord& w : tagger->words) {
      tagger->view.push_back(tavrin_tagged_word{w.word.data(), w.word.size(), w.tag.data(), w.start,
                                                w.end, w.charStart, w.charEnd});
    }
    *words = tagger->view.data();
    *count = tagger->view.size();
    return TAVRIN_OK;
  });
}

tavrin_status tavrin_keywords_new(const tavrin_dictionary* dictionary, tavrin_keywords** out,
                                  char** message) {
  return guarded(message, TAVRIN_ERROR_INTERNAL, [&] {
    if (out == nullptr) return invalid(message, "tavrin_keywords_new: `out` is NULL");
    *out = nullptr;
    if (dictionary == nullptr) {
      return invalid(message, "tavrin_keywords_new: the dictionary is NULL");
    }
    *out = new tavrin_keywords(dictionary->dictionary);
    return TAVRIN_OK;
  });
}

void tavrin_keywords_free(tavrin_keywords* keywords) {
  delete keywords;
}

tavrin_status tavrin_keywords_set_idf(tavrin_keywords* keywords, const char* path, char** message) {
  return guarded(message, TAVRIN_ERROR_DICTIONARY, [&] {
    if (keywords == nullptr || path == nullptr) {
      return invalid(message, "tavrin_keywords_set_idf: the extractor or the path is NULL");
    }
    // A file that cannot be used is reported as TAVRIN_ERROR_DICTIONARY when a tavrin::Error is
    // thrown, the same status as for stop words below, not TAVRIN_ERROR_WORD_LIST.
    keywords->extractor.setIdfFile(path);
    return TAVRIN_OK;
  });
}

tavrin_status tavrin_keywords_add_stop_words(tavrin_keywords* keywords, const char* path,
                                             char** message) {
  return guarded(message, TAVRIN_ERROR_DICTIONARY, [&] {
    if (keywords == nullptr || path == nullptr) {
      return invalid(message, "tavrin_keywords_add_stop_words: the extractor or the path is NULL");
    }
    keywords->extractor.addStopWords(path);
    return TAVRIN_OK;
  });
}

tavrin_status tavrin_keywords_extract(tavrin_keywords* keywords, const char* text, size_t length,
                                      const tavrin_keyword_options* options,
                                      const tavrin_keyword** out, size_t* count, char** message) {
  return guarded(message, TAVRIN_ERROR_INPUT, [&] {
    if (keywords == nullptr || out == nullptr || count == nullptr) {
      return invalid(message, "tavrin_keywords_extract: the extractor, `out` or `count` is NULL");
    }
    if (text == nullptr && length != 0) {
      return invalid(message, "tavrin_keywords_extract: the text is NULL");
    }
    *out = nullptr;
    *count = 0;
    tavrin::KeywordOptions o;
    bool textRank = false;
    // NULL options leave the defaults of KeywordOptions and choose TF-IDF. Unlike tavrin_options,
    // these fields are read without a size check, so the caller must have set them all.
    if (options != nullptr) {
      o.count = options->count;
      textRank = options->text_rank != 0;
      if (options->allowed_tags != nullptr) {
        std::string_view tags(options->allowed_tags);
        while (!tags.empty()) {
          // find() gives npos when no comma is left; min() turns that into the end of the text, so
          // the last tag is taken like the others.
          const std::size_t comma = std::min(tags.find(','), tags.size());
          std::string_view tag = tags.substr(0, comma);
          while (!tag.empty() && tag.front() == ' ') tag.remove_prefix(1);
          while (!tag.empty() && tag.back() == ' ') tag.remove_suffix(1);
          // Blank entries are dropped: " n, ,nz" gives " n", " " and "nz", which leave the tags
          // "n" and "nz". Only spaces are trimmed, so a tab would stay part of a tag.
          if (!tag.empty()) o.allowedTags.emplace_back(tag);
          tags = comma < tags.size() ? tags.substr(comma + 1) : std::string_view();
        }
      }
      // Tags are asked for only with TextRank or with a list of allowed tags; for plain TF-IDF the
      // caller's with_tags is ignored. A list such as ", " holds no tag and counts as none.
      o.withTags = options->with_tags != 0 && (textRank || !o.allowedTags.empty());
    }
    const std::string_view input(text == nullptr ? "" : text, length);
    // The old strings go when the new result is assigned, and with them whatever an earlier `*out`
    // pointed at. If the extractor throws, the assignment does not happen.
    keywords->found =
        textRank ? keywords->extractor.textRank(input, o) : keywords->extractor.tfidf(input, o);
    // Rebuilt after `found` has its final contents, because the entries point straight at its
    // strings.
    keywords->view.clear();
    for (const tavrin::Keyword& k : keywords->found) {
      keywords->view.push_back(
          tavrin_keyword{k.word.c_str(), k.word.size(), k.tag.c_str(), k.weight});
    }
    *out = keywords->view.data();
    *count = keywords->view.size();
    return TAVRIN_OK;
  });
}
