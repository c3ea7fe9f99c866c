// Parts of speech and keywords, the way jieba gives them (jieba.posseg and jieba.analyse), for a
// search engine that wants tags or keywords at index time.
//
//   #include <tavrin/keywords.h>
//
//   tavrin::Dictionary dictionary = tavrin::Dictionary::loadDefault();  // once, shared by threads
//   tavrin::Tagger tagger(dictionary);                                  // one per thread
//   for (const tavrin::TaggedWord& w : tagger.tag("我爱北京天安门")) {
//     // 我/r 爱/v 北京/ns 天安门/ns: w.word is a view into the text, w.tag jieba's tag
//   }
//
//   tavrin::KeywordExtractor keywords(dictionary);                      // one per thread
//   for (const tavrin::Keyword& k : keywords.tfidf(text)) { ... k.word, k.weight ... }
//   for (const tavrin::Keyword& k : keywords.textRank(text)) { ... }
//
// Words and tags (Tagger::tag) are jieba.posseg.cut's: the text is cut into blocks of Han
// characters, ASCII letters and digits and + # & . _, and the characters between them, each of
// which is a word by itself tagged "x" (spaces and punctuation too: the words joined give the text
// back). A block is cut by the most probable path through the dictionary's words (the path of
// tokens), each word tagged by the dictionary's tags (those of jieba's dict.txt, in the folder's
// tags.txt, and those of the user's lists: `word frequency tag` lines of dic.txt or a list given to
// Dictionary::withWordList, a UserWord's tag), "x" when it has none. Without the model, letters and
// digits in a row are one word, "eng". With it (the default, as jieba's HMM=True), single
// characters in a row on the path that are not a word together are cut and tagged by jieba's
// character model of parts of speech (the folder's pos_model.txt): names the dictionary lacks
// become words ("曲哲涵/nr"), numbers are "m", letters "eng". Lookups fold the text as tokens do
// (traditional characters simplified, letters lower case), so 中國 is tagged as 中国 is.
//
// Keywords are jieba.analyse's: TF-IDF counts the words of at least two characters (jieba.cut's
// words, or with allowed tags the tagged words of those tags) that are not stop words, weighs each
// count by the word's inverse document frequency (the folder's idf.txt, jieba's table; a word it
// lacks takes the table's median) over the number of words counted, and gives the heaviest first.
// TextRank links the tagged words of the allowed tags (by default ns, n, vn and v) that are at
// least two characters long and not stop words, each to those among the next four words of the
// text, ranks them by ten rounds of PageRank (damping 0.85) over the links, and scales the ranks as
// jieba does. Of equal weights, the word met first comes first. Stop words are jieba's
// ("the", "of", "is", ...) and those added; a word is compared in lower case.
//
// Threads: a Tagger and a KeywordExtractor hold the scratch state of one thread, like a Segmenter.
// The tags, model and IDF table of a dictionary folder are read once, when the first Tagger or
// extractor needs them, and shared by every one made from that dictionary or those derived from it.
//
// Errors: the constructors throw DictionaryError when the dictionary's folder lacks tags.txt,
// pos_model.txt (Tagger) or idf.txt (KeywordExtractor), or one of them is damaged; a dictionary
// made with Dictionary::empty() has none of them and tags every word "x".
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/tavrin.h"

namespace tavrin {

struct TaggedWord {
  std::string_view word;      // the text as given (UTF-8): a view into the input
  std::string_view tag;       // jieba's tag ("n", "nr", "eng", "x"); empty from Tagger::cut
  std::size_t start = 0;      // offset of the first byte in the input
  std::size_t end = 0;        // offset one past the last
  std::size_t charStart = 0;  // the same in code points of the input
  std::size_t charEnd = 0;
};

class Tagger {
 public:
  explicit Tagger(const Dictionary& dictionary);
  ~Tagger();
  Tagger(Tagger&&) noexcept;
  Tagger& operator=(Tagger&&) noexcept;

  // The words of a UTF-8 text and their parts of speech, into `out` (whose earlier contents go).
  // The words' views point into `text`, the tags into the dictionary's data: valid while both
  // are. Bytes that are not valid UTF-8 are words of their own, tagged "x".
  void tag(std::string_view text, std::vector<TaggedWord>& out, bool hmm = true);
  std::vector<TaggedWord> tag(std::string_view text, bool hmm = true);

  // The words alone, as jieba.cut gives them (its blocks also hold % and -; with hmm, single
  // characters are joined by the begin/middle/end/single model of chars.dat); tags are empty.
  void cut(std::string_view text, std::vector<TaggedWord>& out, bool hmm = true);

  const Dictionary& dictionary() const;

  struct State;  // opaque

 private:
  std::unique_ptr<State> state_;
};

struct Keyword {
  std::string word;  // UTF-8, as the text gives it
  std::string tag;   // with KeywordOptions::withTags: its tag; else empty
  double weight = 0;
};

struct KeywordOptions {
  std::size_t count = 20;  // the most keywords given; 0 for all
  // The tags a word must have to count. TF-IDF: none (the default) counts jieba.cut's words,
  // untagged. TextRank: none means jieba's default, ns, n, vn and v.
  std::vector<std::string> allowedTags;
  // With allowedTags: a word of two tags is two keywords, each given with its tag.
  bool withTags = false;
};

// jieba's stop words of keywords: the, of, is, and, to, in, that, ...
const std::vector<std::string>& defaultKeywordStopWords();

class KeywordExtractor {
 public:
  explicit KeywordExtractor(const Dictionary& dictionary);
  ~KeywordExtractor();
  KeywordExtractor(KeywordExtractor&&) noexcept;
  KeywordExtractor& operator=(KeywordExtractor&&) noexcept;

  // Uses another IDF table: `word idf` a line, UTF-8. Throws DictionaryError naming the file and
  // the line when it cannot be read or a line is not two fields with a number.
  void setIdfFile(const std::filesystem::path& file);
  // Adds stop words: one a line, UTF-8. Throws DictionaryError naming the file when it cannot be
  // read or is not valid UTF-8.
  void addStopWords(const std::filesystem::path& file);
  void addStopWord(std::string_view word);

  std::vector<Keyword> tfidf(std::string_view text, const KeywordOptions& options = {});
  std::vector<Keyword> textRank(std::string_view text, const KeywordOptions& options = {});

  struct State;  // opaque

 private:
  std::unique_ptr<State> state_;
};

}  // namespace tavrin
