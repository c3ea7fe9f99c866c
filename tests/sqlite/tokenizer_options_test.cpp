// The FTS5 tokenizer's arguments: the old single folder, key and value pairs, and what is refused.
#include "sqlite/tokenizer_options.h"

#include <gtest/gtest.h>
#include <tavrin/errors.h>

#include <string>
#include <vector>

namespace tavrin_sqlite {
namespace {

// The pointers and the count go over separately, as with argc and argv, so an empty list arrives
// as a count of 0.
TokenizerOptions parse(const std::vector<const char*>& args) {
  return parseTokenizerOptions(args.data(), static_cast<int>(args.size()));
}

TEST(TokenizerOptions, ReadTheFolderOrKeyValuePairs) {
  struct Case {
    std::vector<const char*> args;
    std::string dic;
    std::vector<std::string> user;
    std::string stopWords;
    bool pinyin;
    // Rows that leave this out expect false, so only those that set character_model to 1 have to
    // spell out true.
    bool characterModel = false;
  };
  // A lone argument is the folder itself; two or more are read as pairs, in any order. Only user
  // repeats here, and its files keep their order: user /a, user /b gives {"/a", "/b"}.
  const Case cases[] = {
      {{}, "", {}, "", false},
      {{"/d"}, "/d", {}, "", false},
      {{"dic", "/d"}, "/d", {}, "", false},
      {{"pinyin", "1", "stopwords", "/s", "dic", "/d"}, "/d", {}, "/s", true},
      {{"user", "/a", "user", "/b", "pinyin", "0"}, "", {"/a", "/b"}, "", false},
      {{"character_model", "1", "dic", "/d"}, "/d", {}, "", false, true},
      {{"character_model", "0"}, "", {}, "", false, false},
  };
  for (const Case& c : cases) {
    // The first row has no arguments, so args[0] must not be read there.
    SCOPED_TRACE(c.args.empty() ? "no arguments" : c.args[0]);
    const TokenizerOptions o = parse(c.args);
    EXPECT_EQ(o.dic, c.dic);
    EXPECT_EQ(o.user, c.user);
    EXPECT_EQ(o.stopWords, c.stopWords);
    EXPECT_EQ(o.pinyin, c.pinyin);
    EXPECT_EQ(o.characterModel, c.characterModel);
  }
}

TEST(TokenizerOptions, RefuseWhatTheyCannotRead) {
  struct Case {
    std::vector<const char*> args;
    std::string message;
  };
  // Three arguments make one pair and a key left over, which the message names.
  const Case cases[] = {
      {{"folder", "x"}, "unknown option 'folder'"},
      {{"dic", "/d", "pinyin"}, "got 3 arguments (the last, 'pinyin', has no value)"},
      {{"pinyin", "on"}, "'pinyin' takes 0 or 1, not 'on'"},
      {{"character_model", "yes"}, "'character_model' takes 0 or 1, not 'yes'"},
      {{"character_model", "1", "character_model", "0"}, "'character_model' is given twice"},
      {{"dic", "/a", "dic", "/b"}, "'dic' is given twice"},
      {{"stopwords", "/a", "stopwords", "/b"}, "'stopwords' is given twice"},
      {{"user", ""}, "'user' names no file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      parse(c.args);
      // Reached only when parse returns without throwing; it records the failure and the loop goes
      // on to the next case.
      ADD_FAILURE() << "accepted";
    } catch (const tavrin::Error& e) {
      // A substring is enough, so the error may carry more text around it.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(TokenizerOptions, TablesThatNameTheSameListsShareThem) {
  // Neither the trailing slash nor pinyin changes the key.
  EXPECT_EQ(parse({"dic", "/d/", "pinyin", "1"}).listsKey(), parse({"/d"}).listsKey());
  EXPECT_NE(parse({"dic", "/d", "stopwords", "/s"}).listsKey(), parse({"/d"}).listsKey());
  // The order of the user files counts: /a then /b is not /b then /a.
  EXPECT_NE(parse({"user", "/a", "user", "/b"}).listsKey(),
            parse({"user", "/b", "user", "/a"}).listsKey());
}

}  // namespace
}  // namespace tavrin_sqlite
