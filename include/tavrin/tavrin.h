// tavrin: Chinese word segmentation for search indexes.
//
// tavrin splits Chinese text, with English words and numbers in it, into dictionary words and runs
// of one kind of character (Han, number, Latin). Text is first normalised: traditional characters
// become simplified ones and letters lower case, so 中國 and 中国, ABC and abc, give the same
// words.
//
//   #include <tavrin/tavrin.h>
//
//   tavrin::Dictionary dictionary = tavrin::Dictionary::loadDefault();  // once, shared by threads
//   tavrin::Segmenter segmenter(dictionary);                            // one per thread
//
//   tavrin::Items items;                                                // yours, reused
//   segmenter.segment("中国人民银行发布公告", items);
//   for (std::string_view word : items.words) std::cout << word << ' ';  // 中国人民银行 发布公告
//   ...
//
//   for (const tavrin::Token& t : segmenter.tokenize("銀行 银行")) {
//     // "银行" at position 0, bytes [0, 6) and "银行" at position 2, bytes [7, 13): every
//     // occurrence, with its place in the text as given (traditional characters included).
//   }
//
// Two ways to segment a document:
//
// - segment() gives the classic items: the words that the word matcher finds in the long Han runs
//   (with the unmatched stretches of two or more characters), then the runs of one kind of
//   character. Every string appears once per document, at its first occurrence only.
//
// - tokenize() gives tokens for a search index: every occurrence in text order, each with its
//   kind, its phrase position and its offsets in the input. The rules:
//
//     * The text is first folded: full-width forms (U+FF01..U+FF5E) become ASCII ("１９９７" is
//       "1997") and U+3000 a space, compatibility ideographs their unified forms, ○ (U+25CB)
//       beside a Han numeral 〇 ("二○○一" is "二〇〇一"), traditional characters simplified ones,
//       and letters of every script lower case (accents are kept: "café" is not "cafe"). Queries
//       are folded the same way, so "１９９７年" finds "1997年" and the reverse.
//     * Then it is cut into runs, by ICU's character properties: Han runs (Han characters of every
//       block, 〇 and 々 included), number runs (digits of any script, other numerals such as ①
//       and Ⅻ, a full stop between two digits, letters after them: "3.14", "100km") and letter
//       runs (letters of any script but Han, then letters or digits: "mp3", "café", "москва",
//       "カタカナ"); a letter of another script ends a letter run ("ひらがなカタカナ" is two runs).
//       Every other character separates runs, so no letter or digit of any script is lost; a run
//       longer than 38 code units is cut into pieces of 38 (the last shorter). On text of ASCII and
//       the Han block U+4E00..U+9FA5 these are the runs of segment().
//     * A number run is a Number token; a letter run is a Latin token, whatever its script (kinds
//       are kept few so that search engines' mappings of them, such as PostgreSQL's token types,
//       index every script at once). A Han run of one character is a Character token, of two
//       characters a Run token. Han characters outside the Basic Multilingual Plane (𠮷, U+20BB7),
//       which no dictionary word holds, form runs of their own: one is a Character token, more a
//       Stretch (in index mode with each character colocated).
//     * A Han run of three or more characters is cut by the most probable path through its words
//       (of up to 13 characters), with the frequencies of the folder's freq.dat: each word weighs
//       log(frequency) - log(total), a single character that is no word the weight of frequency 1
//       (it counts only where no longer word starts), and the path of the largest sum wins; of
//       equal sums, the one that takes the longer word first. This is jieba's cut(HMM=False) over
//       the same words. It becomes, in text order, a Word token for every word of the path and a
//       Character token for every single character. In query mode, a run that is one dictionary
//       word as a whole stays that one piece, though the path might cut it. A dictionary without
//       freq.dat matches instead from left to right, longest word first (windows of 12
//       characters, as segment() does): its Word tokens, a Stretch token for every two or more
//       adjacent characters that no word covers, and a Character token for every single character
//       that no word covers. Either way the pieces never overlap and together cover the run.
//     * With characterModel (off by default) and a folder that holds chars.dat, two or more
//       Character pieces in a row on the path are cut by the folder's character model (jieba's
//       begin/middle/end/single model), as jieba's cut(HMM=True) cuts them: unless they are a
//       dictionary word together, each stretch of them within U+4E00..U+9FD5 becomes the model's
//       words, one of two or more characters a Stretch piece ("曲哲涵说" gives 曲哲涵 说). In
//       index mode, each character of such a Stretch follows the dictionary words that start
//       there, colocated, so that it stays findable by itself. Off by default because a name
//       that the model joins in a query is often cut otherwise inside a document's sentence.
//     * Positions count units from 0 across the document: each Han character is one unit, and so
//       is each number run and each letter run; the characters between runs (spaces, punctuation)
//       count nothing. Every token takes the position of its first unit, so a piece of n Han
//       characters at position p is followed by the next piece at p + n.
//     * Index mode (the default) also gives every other dictionary word that occurs in the run
//       (of up to 13 characters, within the run's 38): the words inside a long piece, those that
//       lie across two pieces (生产力 in 为生|产力|的) and those that the inner scan of segment()
//       cuts away (合理 in 不合理). Each follows the piece that holds its first character and
//       takes the position of that character: it is "colocated", the way a search engine stores
//       synonyms. After a piece, its colocated words come by where they start, longest first, so
//       positions never decrease from one token to the next. Likewise, after each Stretch piece,
//       and after each two-character Run piece that is not a dictionary word, its characters one
//       by one as colocated Character tokens, each at its own position: every Han character that
//       no word covers can be found by itself ("我和你" holds no word, yet "我" finds it). With
//       wholeRuns, a Han run of three or more characters is also given whole, as a Run token
//       colocated with its first piece (and just before it).
//     * Query mode gives the pieces only, never a colocated token. A phrase is found where each of
//       its query tokens occurs in the document's index tokens at the position of the phrase's
//       first token plus the token's distance from it in the query (both in units). Since the
//       index holds every dictionary word at the position of its first character, that is where
//       the phrase's units follow one another in the document, whichever way the pieces of either
//       fell, with the separators between runs ignored (as search engines ignore punctuation in a
//       phrase). "人民 银行" (人民 at 0, 银行 at 2) finds 中国人民银行 (人民 at 2, 银行 at 4);
//       "技术 鉴定" finds 国家技术鉴定; "工作会议" (工作 at 0, 会议 at 2) does not find
//       工作电视电话会议 (会议 at 6). A query piece of one character is found where the
//       document's tokens hold that character: always where it is a piece or no word covers it;
//       the SQLite tokenizer adds every Han character of a document, so there it is always found.
//       A search engine that numbers positions itself, one per token not colocated, needs the
//       units inside a Han token filled; the SQLite tokenizer does so (docs/sqlite.md).
//     * Repeats are kept: "银行 银行 银行" gives three tokens at positions 0, 2 and 4.
//     * With wholeRuns on, the set of distinct token texts of a document of ASCII and common Han
//       characters is its set of classic items plus the single Han characters that no word or
//       stretch covers and the dictionary words that the classic scans do not report.
//
// Offsets: `start`/`end` are offsets into the input exactly as the caller passed it: bytes for
// UTF-8 and GBK input, code units for UTF-16 input. `charStart`/`charEnd` count code points
// (Unicode characters) of the decoded input, as Python and JavaScript-free callers count
// characters. They point at the source text even where folding changed it (中國 gives the token
// 中国 with the offsets of 中國, ＡＢＣ the token abc with the offsets of ＡＢＣ). Bytes that are
// not valid in the input's encoding count as one character each (they become U+FFFD, which
// separates runs, so no token covers them).
//
// Threads: a Dictionary is immutable once loaded and may be shared by any number of threads
// (copies share one table). A Segmenter holds the scratch state of one thread: it may move
// between threads but must not be used by two at once.
//
// Results belong to the caller: Items and Tokens own their text, so they stay valid until the
// caller changes or drops them, whatever the Segmenter does next. Passing the same result object
// again reuses its memory: a warmed-up Segmenter with warmed-up results segments without
// allocating. Copying a result copies its text; moving one keeps it valid. The forms that return
// a result by value are the convenient ones; they allocate each time. After a document of more than
// a few megabytes, the Segmenter gives its scratch memory back by itself.
//
// Errors: functions that can fail throw a subclass of tavrin::Error, whose what() is the message
// the tavrin command line prints (it names the file and the fault).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tavrin/encoding.h"
#include "tavrin/errors.h"
#include "tavrin/tokens.h"

namespace tavrin {

// The library's version, "MAJOR.MINOR.PATCH".
const char* version();

// The text as lookups see it (the dictionary's words, classic items, OccurrenceIndex words):
// traditional characters simplified, letters lower case, and every character that GBK cannot
// encode (Hangul, most emoji, ß, ...) as '?', as are bytes not valid in the encoding; UTF-8. The
// length in UTF-16 code units is kept (a character beyond U+FFFF, two code units, becomes "??"),
// so offsets map back one for one; but the characters outside GBK are lost, so words that differ
// only in them are the same word here: normalise("한국") and normalise("서울") are both "??", and
// OccurrenceIndex's add("한국") is found by find("서울"). Tokens (Segmenter::tokenize) keep every
// script. For showing what a word was looked up as.
std::string normalise(std::string_view text, Encoding encoding = Encoding::Utf8);

// A word to add to a dictionary at run time (Dictionary::withWords).
struct UserWord {
  std::string word;                   // UTF-8
  std::optional<uint64_t> frequency;  // none: kDefaultUserWordFrequency, or the word's own
  std::string tag;                    // a part-of-speech tag as jieba's lists give it ("nz"):
                                      // Tagger gives it (tavrin/keywords.h); tokens carry none
};

// The frequency of a user's word given without one: that of a common word, so that it is mostly a
// piece of its own rather than cut into its parts (as dic.txt's words without one).
inline constexpr uint64_t kDefaultUserWordFrequency = 10000;

// A loaded dictionary: the base words (m.dat and key.dat, a prebuilt table) and the user's word
// list dic.txt on top, of any length (the words beyond the images' 400,000 nodes are kept beside
// them). The table keeps no word text, only a 32-bit key per word, so the classic items also
// accept the rare text that shares bucket and key with a stored word; contains() and frequency()
// ask the word store instead, which holds the words' texts (words.txt, dic.txt and the words
// added at run time) and answers for no other text. A folder without words.txt (made by other
// tools) has no store, and both ask the table.
class Dictionary {
 public:
  // Loads folder/m.dat, folder/key.dat and folder/dic.txt. dic.txt is optional (a warning says it
  // is missing); it is UTF-8 when it opens with the UTF-8 byte order mark or is valid UTF-8
  // throughout, else GBK; one word a line, optionally followed by its frequency and a tag
  // (`word [frequency] [tag]`, jieba's format; other lines of several fields are kept whole as
  // one word, with a warning); its words are normalised as text is. Throws DictionaryError when the
  // folder or an image is missing, short or damaged, or dic.txt cannot be read.
  static Dictionary load(const std::filesystem::path& folder);

  // Loads defaultFolder(); throws DictionaryError when there is none or it does not load.
  static Dictionary loadDefault();

  // A dictionary without words: segmenting with it gives the runs only. For a program that goes
  // on when its dictionary cannot be loaded.
  static Dictionary empty();

  // The folder in the environment variable TAVRIN_DIC when it is set (as it is: a folder named
  // there that does not load is an error, not a reason to look elsewhere); else the first of these
  // that holds m.dat: the folder `dic` beside the running executable;
  // EXEDIR/../share/tavrin/dic (an installed program); LIBDIR/../share/tavrin/dic beside the
  // installed library file (libtavrin.so; with the static library, the program); the data folder
  // configured when the library was built (PREFIX/share/tavrin/dic). Throws DictionaryError
  // naming every folder tried when none holds m.dat. Put your own words in that folder's dic.txt.
  static std::filesystem::path defaultFolder();

  // The folder this dictionary was loaded from.
  const std::filesystem::path& folder() const;

  // What the load noticed but did not refuse, one line each, ready to show: no dic.txt, dic.txt
  // lines that were not valid in its encoding or not `word [frequency] [tag]`. The word store
  // that contains() and frequency() ask is made at the first of them, not by the load; from then
  // on the list also holds what that met (a damaged words.dat, rebuilt). A list once returned
  // stays valid, unchanged, while the dictionary lives.
  const std::vector<std::string>& warnings() const;

  // Whether a word list of the dictionary holds `word` once folded as tokens are (simplified,
  // lower case, full-width forms ASCII, spaces at both ends trimmed): 的的的的的的 is not found
  // though the table's keys would take it; T恤, C++ and a listed iPhone手机 are. Bytes not valid
  // in the encoding make the word not found.
  bool contains(std::string_view word, Encoding encoding = Encoding::Utf8) const;

  // The frequency the pieces of tokens weigh `word` by (normalised as contains() does), or none
  // when the dictionary does not hold it or has no frequencies (no freq.dat).
  std::optional<uint64_t> frequency(std::string_view word) const;
  // The sum that turns a frequency into a probability; 0 without frequencies.
  uint64_t frequencyTotal() const;

  // Words added at run time. This dictionary never changes: each call returns a new one that
  // shares the loaded images with it (copy-on-write), so Segmenters made on this one go on
  // seeing exactly its words. Any number of words fit, beyond the room of the images.
  //
  // withWords: the words (UTF-8, normalised as dic.txt's words are) added, or given their new
  // frequency when already there; a word without a frequency counts kDefaultUserWordFrequency
  // (a word already there keeps its own). Throws DictionaryError, adding nothing, when a word is
  // blank or not valid UTF-8.
  Dictionary withWords(std::span<const UserWord> words) const;
  // withoutWords: the words removed (those not there are ignored). Throws DictionaryError,
  // removing nothing, when a word is not valid UTF-8.
  Dictionary withoutWords(std::span<const std::string> words) const;
  // withWordList: the words of a list in dic.txt's format (`word [frequency] [tag]` a line,
  // UTF-8 or GBK by the same rule), as withWords adds them. Throws DictionaryError naming the
  // file, and the line where the fault is one, when the file cannot be read, a line is not valid
  // in the file's encoding or is not `word [frequency] [tag]`; nothing is added then. The new
  // dictionary's warnings() are this one's and then the list's: a list read as GBK that has UTF-8
  // lines is warned about line by line, as dic.txt is.
  Dictionary withWordList(const std::filesystem::path& file) const;

  struct Data;  // the loaded table; opaque

 private:
  explicit Dictionary(std::shared_ptr<const Data> data);
  std::shared_ptr<const Data> data_;
  friend class Segmenter;
  friend class Tagger;
  friend class KeywordExtractor;
};

// Stop words: words that tokenize() gives no token for, in index and query mode alike, so that
// documents and queries drop the same ones. A piece that is a stop word goes, and so does a
// colocated token that is one. A Stretch piece, or a two-character Run piece that is no dictionary
// word, that holds a stop word is cut around it into pieces of the characters on either side (a
// Character for one, a Stretch for more); a dictionary word that holds one (的确 with 的) is kept
// whole. The phrase rule: a dropped stop word takes no position, so the positions after it move
// up by the units it held and "A 的 B" stands at the same positions as "A B": the query "A的B" (A,
// B in query mode) finds both, and so does the query "A B". A colocated token whose first
// character was dropped takes the position of the next unit that was kept. Offsets are unchanged.
//
// Immutable once made: one list may serve any number of threads at once, each passing it in its
// TokenOptions::stopWords.
class StopWords {
 public:
  // One word a line, UTF-8 (a leading byte order mark is skipped; CR LF, CR or LF); spaces at
  // both ends are trimmed, blank lines skipped, and each word folded as tokens are (simplified,
  // lower case, full-width forms ASCII). Only a regular file of at most 1 GiB is read, as for
  // dictionary files and word lists: a FIFO or a device is refused without waiting on it. Throws
  // Error naming the file when it cannot be read, is not a regular file or is longer, and naming
  // the line when a line is not valid UTF-8.
  static std::shared_ptr<const StopWords> load(const std::filesystem::path& file);
  // The same from words at hand (each trimmed and folded); throws Error for a word that is not
  // valid UTF-8.
  static std::shared_ptr<const StopWords> fromWords(const std::vector<std::string>& words);

  // Whether `word` (UTF-8, folded as tokens are) is one of them.
  bool contains(std::string_view word) const;
  std::size_t size() const;  // distinct words

  struct Data;  // opaque
  explicit StopWords(std::unique_ptr<const Data> data);
  ~StopWords();

 private:
  std::unique_ptr<const Data> data_;
  friend class Segmenter;
};

// The classic items of one document. The views point into this object's own copy of their text.
class Items {
 public:
  std::vector<std::string_view> words;  // words and unmatched stretches, in the order found
  std::vector<std::string_view> runs;   // the runs of one kind of character, in text order

  std::size_t size() const { return words.size() + runs.size(); }
  void clear();

  Items() = default;
  Items(const Items& other);
  Items& operator=(const Items& other);
  Items(Items&& other) noexcept;
  Items& operator=(Items&& other) noexcept;
  ~Items() = default;

 private:
  // Views that pointed into [from, from + size) point at the same bytes of text_.
  void repoint(const char* from, std::size_t size);
  std::string text_;  // the UTF-8 the views point into; its size is the room, not the text
  friend class Segmenter;
};

// "word", "stretch", "char", "number", "latin" or "run".
const char* tokenKindName(TokenKind kind);

struct Token {
  std::string_view text;  // normalised (simplified, lower case), UTF-8
  TokenKind kind = TokenKind::Word;
  bool colocated = false;     // follows the piece that holds its start; never in query mode
  uint32_t position = 0;      // phrase position: the unit (Han character, run) it starts at
  std::size_t start = 0;      // offset of the first byte (code unit for UTF-16 input) in the input
  std::size_t end = 0;        // offset one past the last
  std::size_t charStart = 0;  // the same in code points of the input
  std::size_t charEnd = 0;
};

// The tokens of one document, in order. Each token's text points into this object's own copy.
class Tokens {
 public:
  const Token* begin() const { return tokens_.data(); }
  const Token* end() const { return tokens_.data() + tokens_.size(); }
  std::size_t size() const { return tokens_.size(); }
  bool empty() const { return tokens_.empty(); }
  const Token& operator[](std::size_t i) const { return tokens_[i]; }
  const Token& front() const { return tokens_.front(); }
  const Token& back() const { return tokens_.back(); }
  operator std::span<const Token>() const { return tokens_; }
  void clear();

  Tokens() = default;
  Tokens(const Tokens& other);
  Tokens& operator=(const Tokens& other);
  Tokens(Tokens&& other) noexcept;
  Tokens& operator=(Tokens&& other) noexcept;
  ~Tokens() = default;

 private:
  void repoint(const char* from, std::size_t size);
  std::vector<Token> tokens_;
  std::string text_;  // the UTF-8 the tokens' texts point into; its size is the room
  friend class Segmenter;
};

class PageText;  // tavrin/page.h

// Called with each token in order by the streaming tokenize(); `token.text` is valid only during
// the call. Return false to stop: tokenize() then returns false.
using TokenCallback = bool (*)(void* context, const Token& token);

// What an OccurrenceIndex needs of a word: its hashes (see OccurrenceIndex::add(keys, documents)).
class WordKey {
 public:
  WordKey() = default;  // the key of a blank word, which adds nothing

 private:
  friend class OccurrenceIndex;
  friend class OccurrenceBatch;
  friend class Segmenter;
  uint32_t bucket_ = 0;
  int32_t hash_ = 0;
  int32_t fingerprint_ = 0;
};

// jieba's ways of cutting a text into words (Segmenter::cutWords), which give back every
// character of the text as written: Default is jieba's cut(), All its cut(cut_all=True), Search its
// cut_for_search().
enum class CutMode : uint8_t { Default, All, Search };

struct CutOptions {
  CutMode mode = CutMode::Default;
  // jieba's HMM: the path's single characters in a row are cut by the dictionary folder's character
  // model (chars.dat); without chars.dat this is ignored.
  bool hmm = true;
};

// One word of cutWords(): its offsets in the input as given (bytes, or code units for UTF-16
// input) and in code points.
struct WordSpan {
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t charStart = 0;
  std::size_t charEnd = 0;
};

// Segments documents with one dictionary. Holds the scratch state of one thread.
class Segmenter {
 public:
  explicit Segmenter(const Dictionary& dictionary);
  ~Segmenter();
  Segmenter(Segmenter&&) noexcept;
  Segmenter& operator=(Segmenter&&) noexcept;
  Segmenter(const Segmenter&) = delete;
  Segmenter& operator=(const Segmenter&) = delete;

  const Dictionary& dictionary() const;

  // The classic items of one document, into `out` (whose earlier contents go). Bytes not valid in
  // the encoding are read as U+FFFD.
  void segment(std::string_view input, Items& out, Encoding encoding = Encoding::Utf8);
  void segment(std::u16string_view input, Items& out);
  Items segment(std::string_view input, Encoding encoding = Encoding::Utf8);
  Items segment(std::u16string_view input);

  // The classic items of a page that readPage() read (tavrin/page.h): those of its text.
  void segment(const PageText& page, Items& out);

  // The tokens of one document (see the rules at the top of this header), into `out`.
  void tokenize(std::string_view input, const TokenOptions& options, Tokens& out,
                Encoding encoding = Encoding::Utf8);
  void tokenize(std::u16string_view input, const TokenOptions& options, Tokens& out);
  Tokens tokenize(std::string_view input, const TokenOptions& options = {},
                  Encoding encoding = Encoding::Utf8);
  Tokens tokenize(std::u16string_view input, const TokenOptions& options = {});

  // The words of one document as jieba cuts them, into `out`, in jieba's order; together (but in
  // Search mode, whose shorter words come before the word that holds them) they cover the text.
  // Blocks of Han characters U+4E00..U+9FD5, ASCII letters, digits and + # & . _ % - are cut by
  // the most probable path over the frequencies (as tokenize() cuts a Han run, with jieba's rules
  // for letters and digits in a block); between blocks each character is a word ("\r\n" one), in
  // All mode each stretch of them but white space. Words are looked up in the folded text, so
  // traditional text gives the words of its simplified form.
  void cutWords(std::string_view input, const CutOptions& options, std::vector<WordSpan>& out,
                Encoding encoding = Encoding::Utf8);
  void cutWords(std::u16string_view input, const CutOptions& options, std::vector<WordSpan>& out);

  // The tokens of a page that readPage() read (tavrin/page.h): its text tokenised, each token's
  // start/end in the page's bytes and charStart/charEnd in characters of the decoded page.
  void tokenize(const PageText& page, const TokenOptions& options, Tokens& out);
  bool tokenize(const PageText& page, const TokenOptions& options, TokenCallback callback,
                void* context);

  // The same tokens, handed to `callback` one by one as they are made (the shape of a search
  // engine's tokenizer hook). A long document is worked through in slices, so however many tokens
  // it gives, the memory it takes stays a few bytes per input byte. Returns false when the
  // callback stopped it.
  bool tokenize(std::string_view input, const TokenOptions& options, Encoding encoding,
                TokenCallback callback, void* context);
  template <class F>  // f(const Token&) -> bool, as TokenCallback
  bool forEachToken(std::string_view input, const TokenOptions& options, F&& f,
                    Encoding encoding = Encoding::Utf8) {
    using Callable = std::remove_reference_t<F>;
    return tokenize(
        input, options, encoding,
        [](void* context, const Token& token) -> bool {
          return (*static_cast<Callable*>(context))(token);
        },
        const_cast<void*>(static_cast<const void*>(&f)));
  }

  // Segments `document` as segment() does and appends the key of each of its classic items, in
  // order (the words, then the runs), for OccurrenceIndex::add(keys, documents); returns how many
  // it appended. The items' UTF-8 is never made. Threads may do this at once, each with its own
  // Segmenter.
  std::size_t appendItemKeys(std::string_view document, Encoding encoding,
                             std::vector<WordKey>& keys);

  // The same for the text of a page that readPage() read.
  std::size_t appendItemKeys(const PageText& page, std::vector<WordKey>& keys);

  // The number of byte sequences of the last input that were not valid in its encoding (for a
  // page, those of the page: PageText::invalidSequences).
  std::size_t invalidSequences() const;

  struct State;  // opaque

 private:
  std::unique_ptr<State> state_;
};

// Additions for an OccurrenceIndex made on another thread than the one that fills it: the keys of
// many documents' items, grouped by word as they are added, each under a document number relative
// to the batch. OccurrenceIndex::add(batch, firstDocument) then looks each distinct word up once,
// so that the thread filling the index keeps up with many segmenting threads. `tavrin index` fills
// one per block of documents on each segmenting thread. Owned by its maker; one thread adds to it
// at a time; clear() keeps its buffers, so a reused batch allocates nothing once grown.
class OccurrenceBatch {
 public:
  OccurrenceBatch();
  ~OccurrenceBatch();
  OccurrenceBatch(OccurrenceBatch&&) noexcept;
  OccurrenceBatch& operator=(OccurrenceBatch&&) noexcept;

  // Appends every key, in order, under `document` (relative to the batch, 0 or more); blank keys
  // add nothing. Throws std::invalid_argument for a negative document.
  void add(std::span<const WordKey> keys, int32_t document);
  void clear();
  std::size_t size() const;       // additions held (blank keys are not)
  std::size_t heldBytes() const;  // what its buffers hold, to free a batch grown unusually large

  struct Data;  // opaque

 private:
  friend class OccurrenceIndex;
  std::unique_ptr<Data> data_;
};

// A word-occurrence index: how often each word was added and, for each addition, the document
// number given with it, in order. Words are told apart by their hashes only (no text is kept), so
// a different word with the same hashes answers for an indexed one. Not thread-safe while adding;
// const members may be called by any number of threads while nobody adds.
class OccurrenceIndex {
 public:
  OccurrenceIndex();  // allocates its 8 MB bucket table
  ~OccurrenceIndex();
  OccurrenceIndex(OccurrenceIndex&&) noexcept;
  OccurrenceIndex& operator=(OccurrenceIndex&&) noexcept;

  // Adds one occurrence of `word` (UTF-8), normalised as find() normalises it (simplified, lower
  // case, trimmed of spaces at both ends, characters outside GBK as '?': see normalise()), so
  // add("中國") is found by find("中国"), and add("한국") by find("서울") too; a blank word changes
  // nothing. Throws IndexFullError beyond 2,147,483,647 postings.
  void add(std::string_view word, int32_t document);

  // Adds every classic item under `document`: the words, then the runs.
  void addItems(const Items& items, int32_t document);

  // What add() computes from a word before it touches the index; see Segmenter::appendItemKeys.
  using WordKey = tavrin::WordKey;
  // The same as segmenter.appendItemKeys(document, encoding, keys).
  static std::size_t appendItemKeys(Segmenter& segmenter, std::string_view document,
                                    Encoding encoding, std::vector<WordKey>& keys);
  // Adds keys[k] under documents[k], for k in order: the same as adding each word in turn, but
  // many times faster for many keys, since it reads the index ahead of the key it adds. Throws
  // std::invalid_argument when the sizes differ (adding nothing), IndexFullError beyond
  // 2,147,483,647 postings (the keys before that one are added).
  void add(std::span<const WordKey> keys, std::span<const int32_t> documents);
  // Adds the batch's additions in the order they were made to it, each under firstDocument plus
  // its relative document: what add(keys, documents) of the same keys would leave. Throws
  // IndexFullError, adding nothing, when the postings would pass 2,147,483,647 or a document
  // number would.
  void add(const OccurrenceBatch& batch, int32_t firstDocument);

  // Makes room for about `postings` additions in advance, so that filling a large index does not
  // copy its postings as they grow, which would take the filling thread longer than the additions
  // themselves. Only a hint: too little room is grown as usual, and room that cannot be had is not
  // taken.
  void reserve(int64_t postings);

  struct Postings {
    int64_t occurrences = 0;         // how often the word was added
    std::vector<int32_t> documents;  // the document of each addition, in order
  };
  // The postings of `word`, normalised as documents are (simplified, lower case, trimmed).
  Postings find(std::string_view word) const;

  int64_t entryCount() const;    // distinct words (by hash)
  int64_t postingCount() const;  // additions

  struct Data;  // opaque

 private:
  std::unique_ptr<Data> data_;
};

// Building a dictionary folder from a word list.
struct DictionaryBuildReport {
  uint32_t wordsAdded = 0;
  int32_t nodesInUse = 0;  // of nodeCapacity, the most words a dictionary holds
  int32_t nodeCapacity = 0;
  uint32_t blankLines = 0;
  uint32_t repeatedLines = 0;            // the same normalised word as an earlier line
  std::vector<uint32_t> invalidLines;    // numbers (from 1) of lines not valid UTF-8
  std::vector<uint32_t> malformedLines;  // numbers of lines of several fields that are not
                                         // `word frequency [tag]`, each added whole as one word
  struct Collision {
    std::string word;     // the later word, not added (UTF-8, normalised)
    std::string earlier;  // the earlier, different word with the same bucket and key
  };
  std::vector<Collision> collisions;
  uint32_t wordsNotAdded = 0;     // the table was full
  bool keptWordList = false;      // folder/dic.txt existed and was kept
  bool wroteFrequencies = false;  // some line gave a frequency, so folder/freq.dat was written
};

// Builds folder/m.dat and folder/key.dat from the bytes of a UTF-8 word list (one word a line,
// optionally followed by its frequency and a tag as in jieba's dict.txt, `中国 1234 ns`; CR LF, CR
// or LF; a leading byte order mark is skipped; each word normalised as text is, so that it can
// match), and writes an empty folder/dic.txt unless one exists (the user's own words). When some
// line gives a frequency, it writes folder/freq.dat too (each word's frequency, 10,000 for a word
// without one), which tokenize() cuts pieces by; else it removes an old freq.dat. The list's
// bytes are kept as folder/words.txt, the texts the word store is built from (contains()), and
// the store itself as folder/words.dat. Makes
// the folder when missing. The two images are replaced as one pair: a load of the folder, while the
// build runs or after it failed or was killed, gets the old pair or the new one. Throws
// DictionaryError when the folder cannot be written, and, before writing anything, when an existing
// folder/dic.txt could not be loaded (a folder, or a file that cannot be read).
DictionaryBuildReport buildDictionary(std::string_view wordList,
                                      const std::filesystem::path& folder);

}  // namespace tavrin
