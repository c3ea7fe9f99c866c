#include "sqlite/tokenizer.h"

#include <sqlite3ext.h>
#include <tavrin/tavrin.h>

#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "sqlite/dictionary_cache.h"

SQLITE_EXTENSION_INIT3

namespace tavrin_sqlite {
namespace {

struct Instance {
  explicit Instance(const tavrin::Dictionary& d) : dictionary(d), segmenter(d) {}
  tavrin::Dictionary dictionary;
  std::mutex mutex;  // guards segmenter and prefix
  tavrin::Segmenter segmenter;
  std::string prefix;  // the merged last run of a prefix query
};

using TokenCallback = int (*)(void*, int, const char*, int, int, int);

bool isHan(tavrin::TokenKind kind) {
  return kind == tavrin::TokenKind::Word || kind == tavrin::TokenKind::Stretch ||
         kind == tavrin::TokenKind::Character || kind == tavrin::TokenKind::Run;
}

int xCreate(void*, const char** args, int argCount, Fts5Tokenizer** out) {
  *out = nullptr;
  if (argCount > 1) {
    sqlite3_log(SQLITE_ERROR,
                "tavrin tokenizer: one argument at most (a dictionary folder), got %d", argCount);
    return SQLITE_ERROR;
  }
  try {
    tavrin::Dictionary dictionary = sharedDictionary(argCount == 1 ? args[0] : "");
    *out = reinterpret_cast<Fts5Tokenizer*>(new Instance(dictionary));
    return SQLITE_OK;
  } catch (const std::bad_alloc&) {
    return SQLITE_NOMEM;
  } catch (const std::exception& e) {
    // FTS5 replaces a constructor's failure by its own fixed text; the log keeps the reason, and
    // tavrin_dictionary(folder) raises it as the statement's error.
    sqlite3_log(SQLITE_ERROR, "tavrin tokenizer: %s", e.what());
    return SQLITE_ERROR;
  }
}

void xDelete(Fts5Tokenizer* tokenizer) {
  delete reinterpret_cast<Instance*>(tokenizer);
}

int emit(const tavrin::Tokens& tokens, std::size_t count, void* context, TokenCallback xToken) {
  bool first = true;
  uint32_t previous = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const tavrin::Token& t = tokens[i];
    // FTS5 numbers positions itself, one per token not flagged colocated.
    int flags = (!first && t.position == previous) ? FTS5_TOKEN_COLOCATED : 0;
    int rc = xToken(context, flags, t.text.data(), static_cast<int>(t.text.size()),
                    static_cast<int>(t.start), static_cast<int>(t.end));
    if (rc != SQLITE_OK) return rc;
    first = false;
    previous = t.position;
  }
  return SQLITE_OK;
}

int tokenizeWith(tavrin::Segmenter& segmenter, std::string& prefix, void* context, int flags,
                 std::string_view text, TokenCallback xToken) {
  tavrin::TokenOptions options;
  // Documents and the auxiliary functions' re-reading of them (highlight, snippet) must give the
  // same positions, so both use index mode.
  options.mode =
      (flags & FTS5_TOKENIZE_QUERY) ? tavrin::TokenMode::Query : tavrin::TokenMode::Index;
  thread_local tavrin::Tokens tokens;  // reused by every call on this thread
  segmenter.tokenize(text, options, tokens);
  if (!(flags & FTS5_TOKENIZE_PREFIX) || tokens.empty()) {
    return emit(tokens, tokens.size(), context, xToken);
  }
  // The trailing Han pieces that touch each other form the run being typed: give it as one token.
  std::size_t first = tokens.size();
  while (first > 0 && isHan(tokens[first - 1].kind) &&
         (first == tokens.size() || tokens[first - 1].end == tokens[first].start)) {
    --first;
  }
  if (first + 1 >= tokens.size()) return emit(tokens, tokens.size(), context, xToken);
  int rc = emit(tokens, first, context, xToken);
  if (rc != SQLITE_OK) return rc;
  prefix.clear();
  for (std::size_t i = first; i < tokens.size(); ++i) prefix += tokens[i].text;
  return xToken(context, 0, prefix.data(), static_cast<int>(prefix.size()),
                static_cast<int>(tokens[first].start), static_cast<int>(tokens.back().end));
}

int xTokenize(Fts5Tokenizer* tokenizer, void* context, int flags, const char* text, int length,
              TokenCallback xToken) {
  auto* instance = reinterpret_cast<Instance*>(tokenizer);
  std::string_view input(text ? text : "", text ? static_cast<std::size_t>(length) : 0);
  try {
    std::unique_lock lock(instance->mutex, std::try_to_lock);
    if (lock.owns_lock()) {
      return tokenizeWith(instance->segmenter, instance->prefix, context, flags, input, xToken);
    }
    // Another thread holds the instance: a scratch segmenter rather than a wait.
    tavrin::Segmenter scratch(instance->dictionary);
    std::string prefix;
    return tokenizeWith(scratch, prefix, context, flags, input, xToken);
  } catch (const std::bad_alloc&) {
    return SQLITE_NOMEM;
  } catch (const std::exception& e) {
    sqlite3_log(SQLITE_ERROR, "tavrin tokenizer: %s", e.what());
    return SQLITE_ERROR;
  }
}

}  // namespace

fts5_tokenizer tavrinTokenizer() {
  return fts5_tokenizer{xCreate, xDelete, xTokenize};
}

}  // namespace tavrin_sqlite
