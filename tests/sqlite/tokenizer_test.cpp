// The FTS5 tokenizer's code linked into this program with SQLite itself and registered through
// sqlite3_auto_extension, so that these cases also run under the sanitizers. fts5vocab's
// 'instance' table shows what the tokenizer gave each document: every term with its position.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "phrase_corpus.h"

extern "C" int sqlite3_tavrinsqlite_init(sqlite3*, char**, const sqlite3_api_routines*);

namespace {

class Database {
 public:
  explicit Database(const std::string& path = ":memory:") {
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(sqlite3_tavrinsqlite_init));
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("sqlite3_open");
  }
  ~Database() { sqlite3_close(db_); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs sql, binding the texts to ?1, ?2...; returns each row's columns as text, or throws with
  // SQLite's message.
  std::vector<std::vector<std::string>> rows(const std::string& sql,
                                             const std::vector<std::string>& texts = {}) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sqlite3_errmsg(db_));
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
      sqlite3_bind_text(statement, static_cast<int>(i + 1), texts[i].data(),
                        static_cast<int>(texts[i].size()), SQLITE_STATIC);
    }
    std::vector<std::vector<std::string>> result;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
      std::vector<std::string>& row = result.emplace_back();
      for (int c = 0; c < sqlite3_column_count(statement); ++c) {
        const unsigned char* text = sqlite3_column_text(statement, c);
        row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
      }
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
    return result;
  }

  void createTable() {
    rows("CREATE VIRTUAL TABLE docs USING fts5(body, tokenize = \"tavrin '" TAVRIN_DIC_DIR "'\")");
    rows("CREATE VIRTUAL TABLE terms USING fts5vocab(docs, 'instance')");
  }

 private:
  sqlite3* db_ = nullptr;
};

using Instance = std::tuple<std::string, std::string>;  // term, position

// Positions count Han characters (and whole runs of other kinds): each word at the position of its
// first character, and every Han character at its own position too, so that FTS5, which numbers
// positions one per token, sees the same positions as tavrin's tokens carry.
TEST(Fts5Tokenizer, GivesEveryWordAndCharacterAtThePositionOfItsFirstCharacter) {
  Database db;
  db.createTable();
  db.rows("INSERT INTO docs(rowid, body) VALUES (1, ?1)", {"中国人民银行发布公告，銀行 mp3银行。"});
  std::vector<Instance> got;
  for (auto& row : db.rows("SELECT term, offset FROM terms ORDER BY offset, term")) {
    got.emplace_back(row[0], row[1]);
  }
  const std::vector<Instance> expected = {
      {"中", "0"},    {"中国", "0"},  {"中国人民银行", "0"}, {"国", "1"},   {"国人", "1"},
      {"人", "2"},    {"人民", "2"},  {"人民银行", "2"},     {"民", "3"},   {"银", "4"},
      {"银行", "4"},  {"行", "5"},    {"发", "6"},           {"发布", "6"}, {"发布公告", "6"},
      {"布", "7"},    {"公", "8"},    {"公告", "8"},         {"告", "9"},   {"银", "10"},
      {"银行", "10"}, {"行", "11"},   {"3", "12"},           {"mp", "12"},  {"mp3", "12"},
      {"银", "13"},   {"银行", "13"}, {"行", "14"},
  };
  EXPECT_EQ(got, expected);
}

TEST(Fts5Tokenizer, HighlightsTheSourceOfEachMatch) {
  Database db;
  db.createTable();
  db.rows("INSERT INTO docs(rowid, body) VALUES (1, ?1)", {"臺灣的電腦，中国人民银行。"});
  const struct {
    const char* query;
    const char* highlighted;
  } cases[] = {
      {"电脑", "臺灣的[電腦]，中国人民银行。"},
      // highlight() marks the first token at the position, which is now the word that starts there.
      {"銀行", "臺灣的電腦，中国人民[银行]。"},
      {"人民*", "臺灣的電腦，中国[人民银行]。"},
      {"台湾的电脑", "[臺灣的電腦]，中国人民银行。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    auto rows =
        db.rows("SELECT highlight(docs, 0, '[', ']') FROM docs WHERE docs MATCH ?1", {c.query});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], c.highlighted);
  }
}

// Phrases on the real engine: a phrase of words is found wherever its text is, however the
// document's pieces and the typed query's spaces fell, and nowhere else.
TEST(Fts5Tokenizer, PhrasesMatchWhereTheirTextIs) {
  Database db;
  db.createTable();
  const char* const documents[] = {
      "国家技术鉴定",           "工作电视电话会议", "召开工作会议", "中国人民银行发布公告",
      "因为生产力的发展",       "中国，人民",       "中国a人民",    "𠮷𠮷中国",
      "ＡＰＥＣ會議在北京舉行", "红潮本刊苟彧自己",
  };
  for (std::size_t i = 0; i < std::size(documents); ++i) {
    db.rows("INSERT INTO docs(rowid, body) VALUES (?1, ?2)", {std::to_string(i + 1), documents[i]});
  }
  const struct {
    const char* match;
    std::vector<std::string> rows;
  } cases[] = {
      {"\"技术 鉴定\"", {"1"}},
      {"\"技术鉴定\"", {"1"}},
      {"\"国家技术 鉴定\"", {"1"}},
      {"工作会议", {"3"}},
      {"\"工作 会议\"", {"3"}},
      {"\"工作电视电话会议\"", {"2"}},
      {"\"电话 会议\"", {"2"}},
      {"\"人民 银行\"", {"4"}},
      {"\"中国人 民银行\"", {"4"}},
      {"\"中国 发布\"", {}},
      {"\"中国 银行\"", {}},
      {"\"为生产力\"", {"5"}},
      {"\"生产 发展\"", {}},
      // A single character is found inside any word.
      {"民", {"4", "6", "7"}},
      // Punctuation between runs is no text; a letter run is.
      {"\"中国 人民\"", {"4", "6"}},
      // A prefix applies to the last word, after a finished one or inside the word typed.
      {"\"中国人民银行 发\"*", {"4"}},
      {"\"人民 银\"*", {"4"}},
      {"中国人民银*", {"4"}},
      {"\"工作 会\"*", {"3"}},
      // Phrases joined by + are one phrase.
      {"\"人民\" + \"银行\"", {"4"}},
      // Characters outside the BMP are one position each; folded text matches its source.
      {"\"𠮷中国\"", {"8"}},
      {"\"𠮷𠮷 中国\"", {"8"}},
      {"\"𠮷 国\"", {}},
      {"\"apec 会议\"", {"9"}},
      {"\"APEC会议在北京\"", {"9"}},
      {"\"会议 北京\"", {}},
      // Two characters that are no word are looked for as their characters, after a word too.
      {"\"民银\"", {"4"}},
      {"苟彧", {"10"}},
      {"\"本刊 苟彧\"", {"10"}},
      {"\"本刊苟彧自己\"", {"10"}},
      {"\"苟彧 自己\"", {"10"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.match);
    std::vector<std::string> got;
    for (auto& row :
         db.rows("SELECT rowid FROM docs WHERE docs MATCH ?1 ORDER BY rowid", {c.match})) {
      got.push_back(row[0]);
    }
    EXPECT_EQ(got, c.rows);
  }
}

// tavrin_highlight() marks the words of the phrase, never a character that only fills a position
// inside one of them; a character marked alone is one that was asked for.
TEST(Fts5Tokenizer, HighlightsThePhraseAndNoFiller) {
  Database db;
  db.createTable();
  db.rows(
      "INSERT INTO docs(rowid, body) VALUES (1, '国家技术鉴定'), (2, "
      "'召开工作会议，工作电视电话会议'), "
      "(3, '中國人民銀行發布公告'), (4, '𠮷𠮷中国')");
  const struct {
    const char* match;
    const char* row;
    const char* highlighted;
  } cases[] = {
      {"\"技术 鉴定\"", "1", "国家[技术鉴定]"},
      {"工作会议", "2", "召开[工作会议]，工作电视电话会议"},
      {"\"电话 会议\"", "2", "召开工作会议，工作电视[电话会议]"},
      {"\"中国人民银行 发\"*", "3", "[中國人民銀行發布]公告"},
      {"\"人民 银\"*", "3", "中國[人民銀行]發布公告"},
      {"民", "3", "中國人[民]銀行發布公告"},
      {"发*", "3", "中國人民銀行[發布]公告"},
      {"\"𠮷中国\"", "4", "𠮷[𠮷中国]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.match);
    auto rows = db.rows(
        "SELECT tavrin_highlight(docs, 0, '[', ']') FROM docs WHERE docs MATCH ?1 AND rowid = ?2",
        {c.match, c.row});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], c.highlighted);
  }
}

// Over the sample and generated lines (tests/phrase_corpus.h), through FTS5 itself: every
// dictionary word of a line and every two adjacent ones as a phrase find the line; two words that
// are not adjacent find it only where their text occurs.
TEST(Fts5Tokenizer, FindsEveryWordAndAdjacentPairAndNoAbsentPhrase) {
  const tavrin::Dictionary dictionary = tavrin::Dictionary::load(TAVRIN_DIC_DIR);
  const std::vector<std::string> lines = tavrin::test::realAndGeneratedLines(dictionary);
  Database db;
  db.createTable();
  db.rows("BEGIN");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    db.rows("INSERT INTO docs(rowid, body) VALUES (?1, ?2)", {std::to_string(i + 1), lines[i]});
  }
  db.rows("COMMIT");
  const auto finds = [&](const std::string& phrase, std::size_t row) {
    return !db.rows("SELECT 1 FROM docs WHERE docs MATCH ?1 AND rowid = ?2",
                    {"\"" + phrase + "\"", std::to_string(row)})
                .empty();
  };
  std::size_t pairs = 0, absent = 0;
  std::vector<std::string> missed, falselyFound;
  const auto note = [](std::vector<std::string>& list, const std::string& text) {
    if (list.size() < 10) list.push_back(text);
  };
  std::mt19937 rng(29);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const tavrin::test::Line line = tavrin::test::lineOf(lines[i]);
    const std::string units = tavrin::test::unitsOf(line);
    const auto found = tavrin::test::wordsOf(dictionary, line);
    const auto text = [&](const tavrin::test::Occurrence& o) {
      return tavrin::test::toUtf8(line.text.substr(o.start, o.end - o.start));
    };
    for (const auto& o : found) {
      if (!finds(text(o), i + 1)) note(missed, lines[i] + " / " + text(o));
      for (const auto& next : found) {
        if (next.start != o.end) continue;
        ++pairs;
        if (!finds(text(o) + " " + text(next), i + 1)) {
          note(missed, lines[i] + " / " + text(o) + " " + text(next));
        }
      }
      const auto& other =
          found[std::uniform_int_distribution<std::size_t>(0, found.size() - 1)(rng)];
      if (units.find(text(o) + text(other)) == std::string::npos) {
        ++absent;
        if (finds(text(o) + " " + text(other), i + 1)) {
          note(falselyFound, lines[i] + " / " + text(o) + " " + text(other));
        }
      }
    }
  }
  EXPECT_GT(pairs, 5000u);
  EXPECT_GT(absent, 5000u);
  EXPECT_EQ(missed, std::vector<std::string>{});
  EXPECT_EQ(falselyFound, std::vector<std::string>{});
}

TEST(Fts5Tokenizer, ConnectionsOnManyThreadsShareTheDictionary) {
  std::vector<std::thread> threads;
  std::vector<std::string> failures(8);
  for (std::size_t t = 0; t < failures.size(); ++t) {
    threads.emplace_back([t, &failures] {
      try {
        Database db;
        db.createTable();
        for (int i = 0; i < 50; ++i) {
          db.rows("INSERT INTO docs(body) VALUES (?1)",
                  {i % 5 == 0 ? "中国人民银行发布公告" : "今天天气很好，适合出门散步。"});
        }
        auto rows = db.rows("SELECT count(*) FROM docs WHERE docs MATCH '人民银行发布'");
        if (rows[0][0] != "10") failures[t] = "found " + rows[0][0] + " rows";
      } catch (const std::exception& e) {
        failures[t] = e.what();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& failure : failures) EXPECT_EQ(failure, "");
}

// The heap bytes that malloc has handed out and not had back (not RSS: no page cache, no timing).
std::size_t heapInUse() {
  return mallinfo2().uordblks + mallinfo2().hblkhd;
}

TEST(Fts5Tokenizer, GivesItsMemoryBackAfterALargeDocument) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' allocator keeps its own accounts";
#endif
  // A file database without stored text, so that what the table keeps stays on disk.
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("tavrin_sqlite_memory_" + std::to_string(getpid()) + ".db");
  std::filesystem::remove(path);
  {
    Database db(path.string());
    db.rows(
        "CREATE VIRTUAL TABLE docs USING fts5(body, content = '', "
        "tokenize = \"tavrin '" TAVRIN_DIC_DIR "'\")");
    const std::string small = "中国人民银行发布公告";
    std::string large;
    while (large.size() < (16u << 20)) large += "中国人民银行发布公告，新版Linux内核支持3.14。";
    db.rows("INSERT INTO docs(rowid, body) VALUES (1, ?1)", {small});
    const std::size_t before = heapInUse();
    db.rows("INSERT INTO docs(rowid, body) VALUES (2, ?1)", {large});
    db.rows("INSERT INTO docs(rowid, body) VALUES (3, ?1)", {small});
    const std::size_t after = heapInUse();
    // The large document's tokens alone would take hundreds of MB.
    EXPECT_LT(after, before + (8u << 20)) << "before " << before << ", after " << after;
    EXPECT_EQ(db.rows("SELECT count(*) FROM docs WHERE docs MATCH '人民银行'")[0][0], "3");
  }
  std::filesystem::remove(path);
}

TEST(Fts5Tokenizer, RefusesAFolderWithoutADictionary) {
  Database db;
  EXPECT_THROW(
      db.rows("CREATE VIRTUAL TABLE t USING fts5(body, tokenize = \"tavrin '/nonexistent'\")"),
      std::runtime_error);
  try {
    db.rows("SELECT tavrin_dictionary('/nonexistent')");
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent"), std::string::npos) << e.what();
  }
}

}  // namespace
