// chars.dat and the text it is made from: the model comes back value for value (entries the text
// lacks as the missing log probability), a folder without the file has no model, and a damaged
// text or file is refused with its fault and what to do.
#include "dictionary/char_model_file.h"

#include <gtest/gtest.h>

#include <string>

#include "dic_folder.h"
#include "dictionary/files.h"
#include "tavrin/tavrin.h"
#include "temp_dir.h"

namespace tavrin {
namespace {

using State = CharacterModel::State;

// After the label, the tab-separated values stand for B, M, E and S in that order, and "-" is an
// entry the model lacks. So the third value of the trans M line, -0.333..., is the step from M to
// E. The characters must be in code point order: 一 is U+4E00, 丁 U+4E01.
constexpr char kText[] =
    "start\t-0.25\t-\t-\t-1.5\n"
    "trans\tB\t-\t-0.9\t-0.5\t-\n"
    "trans\tM\t-\t-1.25\t-0.33344856811948514\t-\n"
    "trans\tE\t-0.5897149736854513\t-\t-\t-0.8\n"
    "trans\tS\t-0.7\t-\t-\t-0.6\n"
    "\xe2\x88\xb6\t-\t-\t-\t-15.8\n"                         // U+2236, outside the block: left out
    "\xe4\xb8\x80\t-3.6544978750449433\t-4.4\t-6.0\t-4.9\n"  // 一
    "\xe4\xb8\x81\t-8.1\t-\t-9.0\t-9.25\n";                  // 丁

TEST(CharModelFile, TheTextComesBackFromTheFile) {
  test::TempDir dir;
  const CharacterModel text = readCharModelText(dir.write("model.txt", kText));
  writeCharModelFile(text, dir.path() / kCharModelFileName);
  // A 176-byte header, then 36 bytes for each of the two characters: a 4-byte code point and four
  // 8-byte values, 248 in all. The left-out U+2236 takes no space.
  EXPECT_EQ(test::readBytes(dir.path() / kCharModelFileName).size(), 176u + 36u * 2);
  const auto model = loadCharModelFile(dir.path());
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->characters(), (std::vector<char16_t>{u'一', u'丁'}));
  EXPECT_EQ(model->start(State::B), -0.25);
  EXPECT_EQ(model->start(State::M), kMissingLogProbability);
  // Compared exactly, not within a tolerance: the 17 digits must come through the text and the
  // file as the same double.
  EXPECT_EQ(model->transition(State::M, State::E), -0.33344856811948514);
  EXPECT_EQ(model->transition(State::S, State::E), kMissingLogProbability);
  EXPECT_EQ(model->emissions(u'一')[State::B], -3.6544978750449433);
  EXPECT_EQ(model->emissions(u'丁')[State::M], kMissingLogProbability);
  EXPECT_EQ(model->emissions(u'丁')[State::S], -9.25);
  // Three ways to be unseen: 七 is inside the block but not in the text, ∶ is in the text but was
  // left out, and a is outside the block and not in the text.
  for (const char16_t unseen : {u'七', u'∶', u'a'}) {
    for (int s = 0; s < CharacterModel::kStates; ++s) {
      EXPECT_EQ(model->emissions(unseen)[s], kMissingLogProbability);
    }
  }
}

TEST(CharModelFile, AFolderHasAModelOnlyWithTheFile) {
  test::TempDir dir;
  buildDictionary("计算机 70\n", dir.path());
  // A missing file gives a null model rather than an exception, and loadDictionary below takes
  // such a folder too.
  EXPECT_EQ(loadCharModelFile(dir.path()), nullptr);
  DictionaryTable without;
  loadDictionary(without, dir.path());
  EXPECT_EQ(without.charModel, nullptr);
  writeCharModelFile(readCharModelText(dir.write("model.txt", kText)),
                     dir.path() / kCharModelFileName);
  // A fresh table loaded from the same folder, so the model file just written is what makes the
  // difference.
  DictionaryTable with;
  loadDictionary(with, dir.path());
  ASSERT_NE(with.charModel, nullptr);
  EXPECT_EQ(with.charModel->characters().size(), 2u);
  // Copies share the model.
  const DictionaryTable copy(with);
  EXPECT_EQ(copy.charModel, with.charModel);
}

TEST(CharModelFile, DamagedTextIsRefusedByLine) {
  const std::string good = kText;
  const struct {
    std::string text, fault;
  } cases[] = {
      {good + "\xe4\xb8\x83\t-1\t-1\t-1\n", "line 9: not 'start', 'trans' or a character"},
      {good + "\xe4\xb8\x83\t-1\tx\t-1\t-1\n", "line 9: 'x' is not a number"},
      {good + "\xe4\xb8\x80\t-1\t-1\t-1\t-1\n", "line 9: the characters are not in code point"},
      {good + "ab\t-1\t-1\t-1\t-1\n", "line 9: the first field is not one character"},
      {"trans\tX\t-1\t-1\t-1\t-1\n", "line 1: the state 'X' is not B, M, E or S"},
      {good.substr(good.find('\n') + 1), "lacks the start line"},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    const auto file = dir.write("model.txt", c.text);
    try {
      readCharModelText(file);
      ADD_FAILURE() << "read";
    } catch (const DictionaryError& e) {
      const std::string message = e.what();
      // rfind from position 0 can match only at the very start, so the message must open with the
      // path and the fault; more text may follow.
      EXPECT_EQ(message.rfind(file.string() + ": " + c.fault, 0), 0u) << message;
      EXPECT_NE(message.find("scripts/make-char-model"), std::string::npos);
    }
  }
}

TEST(CharModelFile, DamagedFilesAreRefusedWithTheirFault) {
  test::TempDir dir;
  const auto file = dir.path() / kCharModelFileName;
  writeCharModelFile(readCharModelText(dir.write("model.txt", kText)), file);
  const std::string good = test::readBytes(file);
  std::string badMark = good, badVersion = good, unordered = good, outside = good,
              notANumber = good;
  badMark[0] = 'X';
  // The version is the 32-bit integer at offset 4, right after the four-byte mark.
  test::putInt32(badVersion, 4, 7);
  // The code points start right after the header. Overwriting the first, 一, with 0x4E01 gives two
  // equal entries in a row, so the fault falls on character 2: the order must be strictly rising.
  test::putInt32(unordered, 176, 0x4E01);  // 丁 before 丁
  test::putInt32(outside, 176, 0x3400);
  // The two code points take 8 bytes, so offset 184 is the first value of character 1. The bytes
  // are a little-endian double, and the explicit length 8 is needed because a plain C string would
  // end at the first zero byte.
  notANumber.replace(176 + 8, 8, std::string("\x00\x00\x00\x00\x00\x00\xf8\x7f", 8));  // a NaN
  const struct {
    std::string bytes, fault;
  } cases[] = {
      {good.substr(0, 20), "20 bytes, shorter than its 176-byte header"},
      {badMark, "does not open with the mark TVHM"},
      {badVersion, "version 7, where this tavrin reads 1"},
      {good.substr(0, good.size() - 8), "240 bytes, where a header and 2 characters take 248"},
      {good + "x", "249 bytes, where a header and 2 characters take 248"},
      {unordered, "character 2 (U+4E01) is out of order"},
      {outside, "character 1 (U+3400) is out of order or outside U+4E00..U+9FD5"},
      {notANumber, "a value of character 1 is not a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    // writeBytes truncates the file first, so a shorter image keeps no tail of the one before it.
    test::writeBytes(file, c.bytes);
    try {
      loadCharModelFile(dir.path());
      ADD_FAILURE() << "loaded";
    } catch (const DictionaryError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind(file.string() + ": " + c.fault, 0), 0u) << message;
      EXPECT_NE(message.find("remove it to tokenize without the character model"),
                std::string::npos);
    }
  }
}

}  // namespace
}  // namespace tavrin
