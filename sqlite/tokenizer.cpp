#include "sqlite/tokenizer.h"

#include <sqlite3ext.h>
#include <tavrin/tavrin.h>

#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "sqlite/query_log.h"
#include "sqlite/tokenizer_options.h"
#include "sqlite/unit_positions.h"
#include "sqlite/word_lists.h"

SQLITE_EXTENSION_INIT3

namespace tavrin_sqlite {
namespace {

struct Instance {
  Instance(TokenizerOptions o, std::shared_ptr<const LoadedLists> l, uint64_t g)
      : options(std::move(o)), lists(std::move(l)), generation(g), segmenter(lists->dictionary) {
    useLists(options);
  }
  ~Instance() { stopUsingLists(options); }
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  // After tavrin_reload(): the lists loaded now, and a segmenter over their dictionary. Called
  // with the mutex held.
  void refresh() {
    const uint64_t now = listsGeneration();
    if (now == generation) return;
    std::shared_ptr<const LoadedLists> current = sharedLists(options);
    if (current != lists) {
      segmenter = tavrin::Segmenter(current->dictionary);
      lists = std::move(current);
    }
    generation = now;
  }

  const TokenizerOptions options;
  std::mutex mutex;  // guards what follows
  std::shared_ptr<const LoadedLists> lists;
  uint64_t generation;  // of the lists
  tavrin::Segmenter segmenter;
};

using TokenCallback = int (*)(void*, int, const char*, int, int, int);

bool isHan(tavrin::TokenKind kind) {
  return kind == tavrin::TokenKind::Word || kind == tavrin::TokenKind::Stretch ||
         kind == tavrin::TokenKind::Character || kind == tavrin::TokenKind::Run;
}

int xCreate(void*, const char** args, int argCount, Fts5Tokenizer** out) {
  *out = nullptr;
  try {
    TokenizerOptions options = parseTokenizerOptions(args, argCount);
    // The generation first: a reload while the lists load is then seen at the first document.
    const uint64_t generation = listsGeneration();
    std::shared_ptr<const LoadedLists> lists = sharedLists(options);
    *out = reinterpret_cast<Fts5Tokenizer*>(
        new Instance(std::move(options), std::move(lists), generation));
    return SQLITE_OK;
  } catch (const std::bad_alloc&) {
    return SQLITE_NOMEM;
  } catch (const std::exception& e) {
    // FTS5 replaces a constructor's failure by its own fixed text; the log keeps the reason, and
    // tavrin_dictionary() with the same arguments raises it as the statement's error.
    sqlite3_log(SQLITE_ERROR, "tavrin tokenizer: %s", e.what());
    return SQLITE_ERROR;
  }
}

void xDelete(Fts5Tokenizer* tokenizer) {
  delete reinterpret_cast<Instance*>(tokenizer);
}

// Hands each token to FTS5 as the segmenter gives it, with the positions inside Han tokens filled
// (sqlite/unit_positions.h). For a prefix query it holds back the trailing run of touching Han
// pieces, which becomes one token (the word being typed) at the end.
class Emitter {
 public:
  Emitter(void* context, TokenCallback xToken, const tavrin::Dictionary& dictionary,
          std::string_view source, Filling filling, bool prefix)
      : context_(context),
        xToken_(xToken),
        dictionary_(dictionary),
        prefix_(prefix),
        query_(filling == Filling::Query || filling == Filling::PrefixQuery),
        positions_(source, filling, &Emitter::sink, this) {}

  // False once FTS5 has answered anything but SQLITE_OK (the answer is then rc()).
  bool operator()(const tavrin::Token& t) {
    if (!prefix_) return give(t.text, t.start, t.end, t.position, t.kind, !t.colocated);
    bool extends = isHan(t.kind) && (held_.empty() || held_.back().end == t.start);
    if (!extends && !flushHeld()) return false;
    if (!isHan(t.kind)) return give(t.text, t.start, t.end, t.position, t.kind, true);
    held_.push_back({heldText_.size(), t.text.size(), t.start, t.end, t.position, t.kind});
    heldText_ += t.text;
    return true;
  }

  // Gives what is held: two or more touching Han pieces as one token, else as they came.
  bool finish() {
    if (held_.size() < 2) return flushHeld() && positions_.finish();
    bool done = give(heldText_, held_.front().start, held_.back().end, held_.front().position,
                     tavrin::TokenKind::Word, true);
    held_.clear();
    return done && positions_.finish();
  }

  int rc() const { return positions_.rc(); }

 private:
  struct Held {
    std::size_t textStart, textLength, start, end;
    uint32_t position;
    tavrin::TokenKind kind;
  };

  bool give(std::string_view text, std::size_t start, std::size_t end, uint32_t position,
            tavrin::TokenKind kind, bool piece) {
    // A query's two-character run that is no word, or stretch, is looked for as its characters,
    // which the index holds wherever the text occurs (as a whole it is only where it stands
    // alone).
    if (query_ && (kind == tavrin::TokenKind::Stretch ||
                   (kind == tavrin::TokenKind::Run && !dictionary_.contains(text)))) {
      return positions_.giveCharacters(text, start, end, position);
    }
    return positions_.give(text, start, end, position, isHan(kind), piece);
  }

  static int sink(void* context, int flags, std::string_view text, std::size_t start,
                  std::size_t end, bool filler) {
    auto* self = static_cast<Emitter*>(context);
    const int rc = self->xToken_(self->context_, flags, text.data(), static_cast<int>(text.size()),
                                 static_cast<int>(start), static_cast<int>(end));
    if (self->query_ && rc == SQLITE_OK) addQueryToken(text, filler);
    return rc;
  }

  bool flushHeld() {
    for (const Held& h : held_) {
      std::string_view text(heldText_.data() + h.textStart, h.textLength);
      if (!give(text, h.start, h.end, h.position, h.kind, true)) return false;
    }
    held_.clear();
    heldText_.clear();
    return true;
  }

  void* context_;
  TokenCallback xToken_;
  const tavrin::Dictionary& dictionary_;
  bool prefix_;
  bool query_;
  std::vector<Held> held_;  // prefix queries only: queries are short
  std::string heldText_;
  UnitPositions positions_;  // last: it calls sink() with this object
};

int tokenizeWith(const Instance* instance, const LoadedLists& lists, tavrin::Segmenter& segmenter,
                 void* context, int flags, std::string_view text, TokenCallback xToken) {
  tavrin::TokenOptions options;
  options.stopWords = lists.stopWords.get();
  options.pinyin = instance->options.pinyin && (flags & FTS5_TOKENIZE_QUERY) == 0;
  options.characterModel = instance->options.characterModel;
  // Documents and the auxiliary functions' re-reading of them (highlight, snippet) must give the
  // same positions, so both use index mode.
  options.mode =
      (flags & FTS5_TOKENIZE_QUERY) ? tavrin::TokenMode::Query : tavrin::TokenMode::Index;
  const bool query = (flags & FTS5_TOKENIZE_QUERY) != 0;
  const bool prefix = (flags & FTS5_TOKENIZE_PREFIX) != 0;
  // What the auxiliary functions need to mark the very token that matched (sqlite/query_log.h).
  if (query) beginQueryString(instance, prefix);
  if (flags & FTS5_TOKENIZE_AUX) noteAuxTokenizer(instance);
  // Documents read again for highlight() and snippet() get the index's tokens, positions included.
  const Filling filling =
      !query ? Filling::Document : (prefix ? Filling::PrefixQuery : Filling::Query);
  Emitter emitter(context, xToken, lists.dictionary, text, filling, prefix);
  // Streamed: the segmenter keeps no tokens, and gives back its scratch after a large document.
  if (segmenter.forEachToken(text, options, emitter)) emitter.finish();
  return emitter.rc();
}

int xTokenize(Fts5Tokenizer* tokenizer, void* context, int flags, const char* text, int length,
              TokenCallback xToken) {
  auto* instance = reinterpret_cast<Instance*>(tokenizer);
  std::string_view input(text ? text : "", text ? static_cast<std::size_t>(length) : 0);
  try {
    std::unique_lock lock(instance->mutex, std::try_to_lock);
    if (lock.owns_lock()) {
      instance->refresh();
      return tokenizeWith(instance, *instance->lists, instance->segmenter, context, flags, input,
                          xToken);
    }
    // Another thread holds the instance: a scratch segmenter rather than a wait.
    const std::shared_ptr<const LoadedLists> lists = sharedLists(instance->options);
    tavrin::Segmenter scratch(lists->dictionary);
    return tokenizeWith(instance, *lists, scratch, context, flags, input, xToken);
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
