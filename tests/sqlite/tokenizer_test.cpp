// The FTS5 tokenizer's code linked into this program with SQLite itself and registered through
// sqlite3_auto_extension, so that these cases also run under the sanitizers. fts5vocab's
// 'instance' table shows what the tokenizer gave each document: every term with its position.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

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
      {"中", "0"},    {"中国", "0"}, {"中国人民银行", "0"}, {"国", "1"},   {"国人", "1"},
      {"人", "2"},    {"人民", "2"}, {"人民银行", "2"},     {"民", "3"},   {"银", "4"},
      {"银行", "4"},  {"行", "5"},   {"发", "6"},           {"发布", "6"}, {"发布公告", "6"},
      {"布", "7"},    {"公", "8"},   {"公告", "8"},         {"告", "9"},   {"银", "10"},
      {"银行", "10"}, {"行", "11"},  {"mp3", "12"},         {"银", "13"},  {"银行", "13"},
      {"行", "14"},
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
