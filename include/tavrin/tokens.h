// The vocabulary of tokens: what kind of piece a token is and how a document or a query is cut into
// them. <tavrin/tavrin.h> gives the tokens themselves (Segmenter::tokenize); the rules are there.
//
// Ownership: none. Thread safety: plain values; may be used from any thread.
#pragma once

#include <cstdint>

namespace tavrin {

enum class TokenKind : uint8_t {
  Word,       // a dictionary word
  Stretch,    // two or more adjacent Han characters that no word covers: a gap of longest match,
              // or a word that the character model finds where the path has single characters
  Character,  // one Han character that no word covers, or a Han run of one character
  Number,     // a number run: digits, a full stop between digits, letters after ("3.14", "2009abc")
  Latin,      // a letter run of any script but Han, then letters or digits ("mp3", "café")
  Run,        // a whole Han run: of two characters always, longer ones only with wholeRuns
};

enum class TokenMode {
  Index,  // for documents: pieces and the colocated words inside them
  Query,  // for what a user types: the pieces only
};

class StopWords;  // <tavrin/tavrin.h>

struct TokenOptions {
  TokenMode mode = TokenMode::Index;
  bool wholeRuns = false;  // index mode: each Han run of 3+ characters also whole, colocated
  // Joins two or more of the path's single characters in a row into the words of the dictionary
  // folder's character model (chars.dat), as jieba's cut(HMM=True) does; without chars.dat they
  // stay single characters. Off by default: a name that the model joins in a query is often cut
  // otherwise in a document's context, so search finds fewer names with it (docs/performance.md has
  // the figures).
  bool characterModel = false;
  // Words that give no token, in either mode (the rules are at StopWords); none when null. The
  // caller keeps them alive while it tokenises (a plain pointer keeps the options a literal type).
  const StopWords* stopWords = nullptr;
  // Index mode: each Han token also gives its pinyin in full ("zhongguo") and, for two or more
  // characters, by initials ("zg"), as colocated Latin tokens; the query "zg" then finds 中国.
  bool pinyin = false;
};

}  // namespace tavrin
