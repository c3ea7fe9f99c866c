// The public API's contract besides tokens: loading and its errors, classic items, normalised
// lookups, building a folder and the occurrence index.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "library/segmenter_state.h"
#include "library_fixtures.h"
#include "tavrin/tavrin.h"

namespace tavrin {
namespace {

using test::fixtureDictionary;
using test::TempDir;

std::vector<std::string> strings(const std::vector<std::string_view>& views) {
  return {views.begin(), views.end()};
}

TEST(LibraryApi, SegmentGivesTheClassicItems) {
  struct Case {
    std::string text;
    std::vector<std::string> words, runs;
  };
  const Case cases[] = {
      {"今天天氣很好abc123", {"今天", "天气", "很好"}, {"今天天气很好", "abc123"}},
      // The run is recorded first, so the word equal to it is not recorded again.
      {"中国人民银行 中国人民银行", {"中国", "人民银行", "人民", "银行"}, {"中国人民银行"}},
      {"", {}, {}},
  };
  Segmenter segmenter(fixtureDictionary());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Items& items = segmenter.segment(c.text);
    EXPECT_EQ(strings(items.words), c.words);
    EXPECT_EQ(strings(items.runs), c.runs);
    EXPECT_EQ(items.size(), c.words.size() + c.runs.size());
  }
  // GBK bytes and UTF-16 give the same items.
  EXPECT_EQ(strings(segmenter.segment("\xbd\xf1\xcc\xec", Encoding::Gbk).runs),
            std::vector<std::string>{"今天"});
  EXPECT_EQ(strings(segmenter.segment(u"今天天氣").words),
            (std::vector<std::string>{"今天", "天气"}));
}

// Items are views into the document's UTF-8, made once per document, up to a length; a longer
// document is converted item by item. Both must give the same items: spaces make no item, so the
// text padded past that length must give what it gives alone, before and after the long one.
TEST(LibraryApi, LongDocumentsGiveTheSameItemsAndTokens) {
  const std::string text =
      "中国人民银行发布公告 中國人民銀行 ABC123 abc123 3.14 x\xff\xfe研究生命起源 \xf0\xa0\x80\x80"
      "播放器 é 今天天气很好 中国 Ω";
  const std::string padded =
      text + std::string(Segmenter::State::kMaxMappedUnits + 1, ' ') + "中国";
  Segmenter segmenter(fixtureDictionary());
  const auto itemsOf = [&segmenter](std::string_view document) {
    const Items& items = segmenter.segment(document);
    return std::pair(strings(items.words), strings(items.runs));
  };
  const auto alone = itemsOf(text);
  ASSERT_FALSE(alone.first.empty());
  EXPECT_EQ(itemsOf(padded), alone);
  EXPECT_EQ(itemsOf(text), alone);
  // Through UTF-16 input, a supplementary character included, too.
  const std::u16string utf16 = u"中國人民銀行\U00020000ab 研究生命起源";
  const Items& short16 = segmenter.segment(utf16);
  const auto alone16 = std::pair(strings(short16.words), strings(short16.runs));
  const Items& long16 =
      segmenter.segment(utf16 + std::u16string(Segmenter::State::kMaxMappedUnits + 1, u' '));
  EXPECT_EQ(std::pair(strings(long16.words), strings(long16.runs)), alone16);

  // Tokens take their texts the same way: the padded text's tokens begin with the text's own.
  using TokenFields = std::tuple<std::string, TokenKind, bool, uint32_t, std::size_t, std::size_t,
                                 std::size_t, std::size_t>;
  const auto tokensOf = [&segmenter](std::string_view document) {
    std::vector<TokenFields> out;
    for (const Token& t : segmenter.tokenize(document)) {
      out.emplace_back(t.text, t.kind, t.colocated, t.position, t.start, t.end, t.charStart,
                       t.charEnd);
    }
    return out;
  };
  const std::vector<TokenFields> tokens = tokensOf(text);
  const std::vector<TokenFields> paddedTokens = tokensOf(padded);
  ASSERT_EQ(paddedTokens.size(), tokens.size() + 1);
  EXPECT_TRUE(std::equal(tokens.begin(), tokens.end(), paddedTokens.begin()));
  EXPECT_EQ(std::get<0>(paddedTokens.back()), "中国");
}

TEST(LibraryApi, CountsInvalidSequencesOfTheLastInput) {
  Segmenter segmenter(fixtureDictionary());
  segmenter.segment("ab\xff\xfe中国");
  EXPECT_EQ(segmenter.invalidSequences(), 2u);
  EXPECT_EQ(strings(segmenter.segment("ab\xff中国").runs),
            (std::vector<std::string>{"ab", "中国"}));
  segmenter.segment("中国");
  EXPECT_EQ(segmenter.invalidSequences(), 0u);
  EXPECT_EQ(countInvalidSequences("\xff ok \xfe", Encoding::Utf8), 2u);
}

TEST(LibraryApi, DictionaryErrorsCarryTheLoadersMessage) {
  TempDir dir;
  try {
    Dictionary::load(dir.path() / "missing");
    FAIL() << "a missing folder loaded";
  } catch (const DictionaryError& e) {
    EXPECT_NE(std::string(e.what()).find((dir.path() / "missing").string()), std::string::npos);
  }
  dir.write("m.dat", "short");
  dir.write("key.dat", "short");
  EXPECT_THROW(Dictionary::load(dir.path()), DictionaryError);
  // Every error is a tavrin::Error.
  EXPECT_THROW(Dictionary::load(dir.path()), Error);
}

TEST(LibraryApi, WordsAreStoredAndLookedUpNormalised) {
  TempDir dir;
  // Capitals and traditional characters in the list; a repeat once normalised.
  const DictionaryBuildReport report =
      buildDictionary("iPhone手机\nT恤\n一夥人\n象徵\n象征\n\n", dir.path());
  EXPECT_EQ(report.wordsAdded, 4u);
  EXPECT_EQ(report.repeatedLines, 1u);
  EXPECT_EQ(report.blankLines, 1u);
  EXPECT_FALSE(report.keptWordList);
  // The user's own dic.txt is normalised too (GBK: 中國 and ABC中国).
  std::ofstream(dir.path() / "dic.txt", std::ios::binary)
      << "\xd6\xd0\x87\xf8\nABC\xd6\xd0\xb9\xfa\n";
  const Dictionary dictionary = Dictionary::load(dir.path());
  for (const char* word : {"iphone手机", "IPHONE手機", "t恤", "一伙人", "象征", "中国", "中國"}) {
    EXPECT_TRUE(dictionary.contains(word)) << word;
  }
  EXPECT_FALSE(dictionary.contains("手机"));
  EXPECT_FALSE(dictionary.contains("\xff"));
  Segmenter segmenter(dictionary);
  EXPECT_EQ(strings(segmenter.segment("一夥人").words), std::vector<std::string>{});
  EXPECT_EQ(strings(segmenter.segment("一夥人象徵").words),
            (std::vector<std::string>{"一伙人", "象征"}));
  EXPECT_TRUE(buildDictionary("x\n", dir.path()).keptWordList);
}

TEST(LibraryApi, OccurrenceIndexCountsEveryAddition) {
  Segmenter segmenter(fixtureDictionary());
  OccurrenceIndex index;
  index.addItems(segmenter.segment("中国人民 银行"), 1);
  index.addItems(segmenter.segment("银行"), 2);
  index.add("银行", 2);
  const OccurrenceIndex::Postings bank = index.find("銀行");
  EXPECT_EQ(bank.occurrences, 3);
  EXPECT_EQ(bank.documents, (std::vector<int32_t>{1, 2, 2}));
  EXPECT_EQ(index.find("天气").occurrences, 0);
  EXPECT_TRUE(index.find("天气").documents.empty());
  EXPECT_EQ(index.postingCount(), 6);
}

// add(word) normalises the word as find() and the documents' items are normalised, so a word is
// found however it was spelt when added.
TEST(LibraryApi, NormaliseKeepsTheCodeUnitsButNotTheCharactersOutsideGbk) {
  struct Case {
    std::string text, normalised;
  };
  const Case cases[] = {
      {"中國 ABC", "中国 abc"},
      {"한국", "??"},
      {"😀", "??"},  // two code units
      {"ß é", "? é"},
      {"a\xFF"
       "b",
       "a?b"},  // a byte not valid in UTF-8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(normalise(c.text), c.normalised);
  }
}

TEST(LibraryApi, OccurrenceIndexAddNormalisesAsFindDoes) {
  struct Case {
    std::string added, lookedUp;
    int64_t hits;
  };
  const Case cases[] = {
      {"ABC", "ABC", 1},
      {"ABC", "abc", 1},
      {"abc", "AbC", 1},
      {"中國", "中國", 1},
      {"中國", "中国", 1},
      {"中国", "中國", 1},
      {"  銀行 ", "银行", 1},
      {"银行", " 銀行  ", 1},
      {"ＡＢＣ", "ａｂｃ", 1},  // full-width letters are lower-cased too
      // Characters outside GBK are all '?' (one for each UTF-16 code unit), as normalise() says.
      {"한국", "서울", 1},
      {"😀", "🍜", 1},
      {"😀", "한", 0},
      {"中国", "中", 0},
      {"   ", " ", 0},  // a blank word adds nothing
      {"", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.added + " / " + c.lookedUp);
    OccurrenceIndex index;
    index.add(c.added, 7);
    const OccurrenceIndex::Postings found = index.find(c.lookedUp);
    EXPECT_EQ(found.occurrences, c.hits);
    EXPECT_EQ(found.documents, std::vector<int32_t>(static_cast<std::size_t>(c.hits), 7));
  }

  // Items are normalised already; adding their text gives the index addItems() gives.
  Segmenter segmenter(fixtureDictionary());
  OccurrenceIndex byItems, byText;
  const Items items = segmenter.segment("中國人民銀行 ABC");
  byItems.addItems(items, 1);
  for (const auto* list : {&items.words, &items.runs}) {
    for (std::string_view item : *list) byText.add(item, 1);
  }
  EXPECT_EQ(byText.entryCount(), byItems.entryCount());
  EXPECT_EQ(byText.find("ABC").documents, byItems.find("abc").documents);
  EXPECT_EQ(byText.find("中国人民银行").occurrences, 1);
}

// The keys made by the segmenting threads and added in one go give the index that adding each
// item's text in turn gives: the same entries, postings and documents in the same order.
TEST(LibraryApi, OccurrenceIndexKeysAddWhatTheItemsAdd) {
  const std::vector<std::string> documents = {
      "中国人民银行发布", "银行 iPhone手机 3.14", "中國人民銀行", "", "天气很好\xff银行", "人民"};
  Segmenter segmenter(fixtureDictionary());
  OccurrenceIndex byText, byKeys;
  std::vector<OccurrenceIndex::WordKey> keys;
  std::vector<int32_t> keyDocuments;
  std::vector<std::string> words;
  for (std::size_t d = 0; d < documents.size(); ++d) {
    const auto document = static_cast<int32_t>(d + 1);
    const Items& items = segmenter.segment(documents[d]);
    for (const auto* list : {&items.words, &items.runs}) {
      for (std::string_view item : *list) {
        byText.add(item, document);
        words.emplace_back(item);
      }
    }
    const std::size_t before = keys.size();
    EXPECT_EQ(OccurrenceIndex::appendItemKeys(segmenter, documents[d], Encoding::Utf8, keys),
              items.size());
    EXPECT_EQ(segmenter.invalidSequences(), d == 4 ? 1u : 0u);
    keyDocuments.insert(keyDocuments.end(), keys.size() - before, document);
  }
  byKeys.add(keys, keyDocuments);
  EXPECT_EQ(byKeys.entryCount(), byText.entryCount());
  EXPECT_EQ(byKeys.postingCount(), byText.postingCount());
  for (const std::string& word : words) {
    EXPECT_EQ(byKeys.find(word).documents, byText.find(word).documents) << word;
  }

  keyDocuments.pop_back();
  EXPECT_THROW(byKeys.add(keys, keyDocuments), std::invalid_argument);
  EXPECT_EQ(byKeys.postingCount(), byText.postingCount());  // nothing was added
  byKeys.add(std::vector<OccurrenceIndex::WordKey>(3), std::vector<int32_t>(3, 9));  // blank keys
  EXPECT_EQ(byKeys.postingCount(), byText.postingCount());
}

// The same keys grouped in batches on the segmenting side (documents relative to each batch) and
// added batch by batch give the index that adding them one by one gives; a hint of room changes
// nothing.
TEST(LibraryApi, OccurrenceBatchesAddWhatTheKeysAdd) {
  const std::vector<std::string> documents = {"中国人民银行发布",
                                              "银行 iPhone手机 3.14",
                                              "中國人民銀行",
                                              "",
                                              "天气很好银行",
                                              "人民",
                                              "银行"};
  Segmenter segmenter(fixtureDictionary());
  OccurrenceIndex byKeys, byBatches;
  byBatches.reserve(1000);
  std::vector<OccurrenceIndex::WordKey> keys, documentKeys;
  std::vector<int32_t> keyDocuments;
  std::vector<std::string> words;
  OccurrenceBatch batch;
  constexpr int32_t kPerBatch = 3;  // documents 1-3, 4-6, 7
  for (std::size_t d = 0; d < documents.size(); ++d) {
    const auto document = static_cast<int32_t>(d + 1);
    const Items items = segmenter.segment(documents[d]);
    for (const auto* list : {&items.words, &items.runs}) {
      for (std::string_view item : *list) words.emplace_back(item);
    }
    documentKeys.clear();
    OccurrenceIndex::appendItemKeys(segmenter, documents[d], Encoding::Utf8, documentKeys);
    keys.insert(keys.end(), documentKeys.begin(), documentKeys.end());
    keyDocuments.insert(keyDocuments.end(), documentKeys.size(), document);
    batch.add(documentKeys, static_cast<int32_t>(d) % kPerBatch);
    if ((d + 1) % kPerBatch == 0 || d + 1 == documents.size()) {
      byBatches.add(batch, static_cast<int32_t>(d / kPerBatch) * kPerBatch + 1);
      batch.clear();
      EXPECT_EQ(batch.size(), 0u);
    }
  }
  byKeys.add(keys, keyDocuments);
  EXPECT_EQ(byBatches.entryCount(), byKeys.entryCount());
  EXPECT_EQ(byBatches.postingCount(), byKeys.postingCount());
  for (const std::string& word : words) {
    const OccurrenceIndex::Postings got = byBatches.find(word);
    const OccurrenceIndex::Postings want = byKeys.find(word);
    EXPECT_EQ(got.occurrences, want.occurrences) << word;
    EXPECT_EQ(got.documents, want.documents) << word;
  }
  EXPECT_EQ(byBatches.find("银行").documents, (std::vector<int32_t>{1, 2, 3, 5, 7}));

  EXPECT_THROW(batch.add(documentKeys, -1), std::invalid_argument);
  batch.add(std::vector<OccurrenceIndex::WordKey>(3), 0);  // blank keys
  EXPECT_EQ(batch.size(), 0u);
  // A batch whose documents would be numbered past 32 bits is refused whole.
  batch.add(documentKeys, 2);
  EXPECT_THROW(byBatches.add(batch, std::numeric_limits<int32_t>::max() - 1), IndexFullError);
  EXPECT_EQ(byBatches.postingCount(), byKeys.postingCount());
}

}  // namespace
}  // namespace tavrin
