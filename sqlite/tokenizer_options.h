// The arguments of the FTS5 tokenizer `tavrin`, as FTS5 hands them over (already unquoted): none,
// one dictionary folder (the first form the tokenizer took), or `key value` pairs as FTS5's own
// tokenizers take them:
//
//   tokenize = "tavrin dic '/usr/share/tavrin/dic' user '/etc/tavrin/words.txt'
//               stopwords '/etc/tavrin/stop.txt' pinyin 1"
//
// dic: the dictionary folder (default: the extension's own, sqlite/dictionary_cache.h); user: a
// word list of `word [frequency] [tag]` lines added to it (repeatable, in order); stopwords: a
// stop-word list of one word a line; pinyin: 1 to add pinyin tokens to documents, 0 (the default)
// not to; character_model: 1 to join single characters by the dictionary folder's character model
// (chars.dat) in documents and queries alike, as tokenize --character-model does, 0 (the default)
// not to.
//
// Ownership: plain values. Thread safety: any thread.
#pragma once

#include <string>
#include <vector>

namespace tavrin_sqlite {

struct TokenizerOptions {
  std::string dic;                // empty: the extension's default folder
  std::vector<std::string> user;  // word lists, in order
  std::string stopWords;          // empty: none
  bool pinyin = false;
  bool characterModel = false;

  // What the word lists and stop words of these options are loaded for: tables that agree on it
  // share one load (pinyin changes no list).
  std::string listsKey() const;
};

// Reads FTS5's arguments. Throws tavrin::Error naming what is wrong (an unknown key, a key
// without its value, a value pinyin does not take, a key given twice) and the keys there are.
TokenizerOptions parseTokenizerOptions(const char* const* args, int count);

}  // namespace tavrin_sqlite
