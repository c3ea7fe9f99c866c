// The SQLite functions when memory runs out: each allocation of this program's C++ code is made to
// fail in turn (operator new throws std::bad_alloc on the test's thread once a countdown ends),
// and every statement that meets one fails with SQLite's "out of memory", nothing else; the
// connection, the table and the tokenizer's state stay sound, so the same statement succeeds once
// memory is back and gives what it gives without the failures.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" int sqlite3_tavrinsqlite_init(sqlite3*, char**, const sqlite3_api_routines*);

// A sanitizer's allocator keeps operator new for itself (it checks every delete against its new):
// there the replacement is left out and the test skipped.
#if defined(__SANITIZE_ADDRESS__)
#define TAVRIN_REPLACES_NEW 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVRIN_REPLACES_NEW 0
#endif
#endif
#ifndef TAVRIN_REPLACES_NEW
#define TAVRIN_REPLACES_NEW 1
#endif

namespace {

// Allocations left before one fails, on this thread; negative: none fails.
thread_local long allocationsLeft = -1;
thread_local bool anAllocationFailed = false;

#if TAVRIN_REPLACES_NEW
void* allocate(std::size_t size) {
  if (allocationsLeft == 0) {
    anAllocationFailed = true;
    throw std::bad_alloc();
  }
  if (allocationsLeft > 0) --allocationsLeft;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

#endif

}  // namespace

#if TAVRIN_REPLACES_NEW
void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
#endif

namespace {

struct Result {
  int rc = SQLITE_OK;
  std::string message;
  std::vector<std::string> values;  // the first column of each row
};

// Allocations of this program's code only while SQLite runs count down; the test's own don't.
class Countdown {
 public:
  explicit Countdown(long allocations) : left_(allocations) {}
  template <typename Call>
  auto during(Call call) {
    allocationsLeft = left_;
    auto result = call();
    left_ = allocationsLeft;
    allocationsLeft = -1;
    return result;
  }

 private:
  long left_;
};

Result run(sqlite3* db, const std::string& sql, const std::string& text = {}, long failAfter = -1) {
  Countdown countdown(failAfter);
  Result result;
  sqlite3_stmt* statement = nullptr;
  result.rc = countdown.during(
      [&] { return sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr); });
  if (result.rc == SQLITE_OK) {
    if (!text.empty()) {
      sqlite3_bind_text(statement, 1, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
    while ((result.rc = countdown.during([&] { return sqlite3_step(statement); })) == SQLITE_ROW) {
      const unsigned char* value = sqlite3_column_text(statement, 0);
      result.values.emplace_back(value ? reinterpret_cast<const char*>(value) : "");
    }
    if (result.rc == SQLITE_DONE) result.rc = SQLITE_OK;
  }
  result.message = sqlite3_errmsg(db);
  sqlite3_finalize(statement);
  return result;
}

// Runs the statement with the k-th allocation failing, for k = 0, 1, ... until it succeeds; each
// failing run must be "out of memory". Returns the successful run.
Result succeedsAfterFailures(sqlite3* db, const std::string& sql, const std::string& text,
                             long* failures) {
  for (long k = 0;; ++k) {
    anAllocationFailed = false;
    Result r = run(db, sql, text, k);
    const bool failed = anAllocationFailed;
    if (!failed) {
      *failures = k;
      return r;
    }
    EXPECT_EQ(r.rc & 0xFF, SQLITE_NOMEM) << "allocation " << k << ": " << r.message;
    if ((r.rc & 0xFF) != SQLITE_NOMEM) return r;
  }
}

TEST(SqliteOutOfMemory, EveryFailedAllocationIsOutOfMemoryAndLeavesTheTableSound) {
#if !TAVRIN_REPLACES_NEW
  GTEST_SKIP() << "the sanitizer's allocator keeps operator new";
#endif
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(sqlite3_tavrinsqlite_init));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  ASSERT_EQ(
      run(db,
          "CREATE VIRTUAL TABLE docs USING fts5(body, tokenize = \"tavrin '" TAVRIN_DIC_DIR "'\")")
          .rc,
      SQLITE_OK);
  ASSERT_EQ(run(db, "INSERT INTO docs(rowid, body) VALUES (1, '北京大学的学生')").rc, SQLITE_OK);

  struct Case {
    const char* name;
    std::string sql;
    std::string text;
    std::vector<std::string> values;  // of the statement that succeeds
  };
  const Case cases[] = {
      {"tokenizing a document",
       "INSERT INTO docs(rowid, body) VALUES (2, ?1)",
       "中国人民银行发布公告，銀行 mp3银行。",
       {}},
      {"tokenizing a query",
       "SELECT rowid FROM docs WHERE docs MATCH ?1 ORDER BY rowid",
       "人民银行",
       {"2"}},
      {"tavrin_query()",
       "SELECT tavrin_query(?1)",
       "中国人民银行",
       {"\"中国人民银行\" OR \"中国\" OR \"国人\" OR \"人民银行\" OR \"人民\" OR \"银行\""}},
      {"tavrin_highlight()",
       "SELECT tavrin_highlight(docs, 0, '[', ']') FROM docs WHERE docs MATCH ?1",
       "学生",
       {"北京大学的[学生]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    long failures = 0;
    const Result r = succeedsAfterFailures(db, c.sql, c.text, &failures);
    EXPECT_EQ(r.rc, SQLITE_OK) << r.message;
    EXPECT_GT(failures, 0) << "no allocation of tavrin's code was met";
    EXPECT_EQ(r.values, c.values);
  }
  // The document was added once, whole.
  EXPECT_EQ(run(db, "SELECT count(*) FROM docs").values, std::vector<std::string>{"2"});
  EXPECT_EQ(run(db, "SELECT rowid FROM docs WHERE docs MATCH '银行 AND mp3'").values,
            std::vector<std::string>{"2"});
  sqlite3_close(db);
}

}  // namespace
