// freq.dat: the frequencies that build-dic writes come back with the pair they belong to, dic.txt
// adds and overrides its words' frequencies, and a damaged or foreign file is refused or left out.
#include "dictionary/frequency_file.h"

#include <gtest/gtest.h>

#include <string>

#include "dic_folder.h"
#include "dictionary/builder.h"
#include "dictionary/files.h"
#include "tavrin/tavrin.h"

namespace tavrin {
namespace {

// A result of zero or below from findNode counts as not found and gives 0, so it is never used as
// an index. The frequencies are indexed by node number.
uint32_t frequencyOf(const DictionaryTable& table, std::u16string_view word) {
  const int32_t node = table.findNode(word, wordTag);
  return node > 0 ? table.frequencies[static_cast<std::size_t>(node)] : 0;
}

TEST(FrequencyFile, BuiltFrequenciesLoadWithTheirWords) {
  test::TempDir dir;
  // 銀行 normalises to 银行: the line already in the stored form gives the frequency, wherever it
  // stands; 北京 has none and gets the default.
  const auto report = buildDictionary("銀行 5\n计算机 70\n银行 30\n北京\n", dir.path());
  // The flag is set although 北京 has no number: one line with a frequency is enough.
  EXPECT_TRUE(report.wroteFrequencies);
  test::writeBytes(dir.path() / "dic.txt", "新词\n计算机 900\n雪王奶茶 12\n");
  DictionaryTable table;
  const LoadReport loaded = loadDictionary(table, dir.path());
  EXPECT_EQ(loaded.frequencies, FrequencyLoad::kLoaded);
  struct Expected {
    std::u16string_view word;
    uint32_t frequency;
  };
  // 计算机 has 70 in the list, but the 900 from dic.txt wins; 新词 stands there without a number and
  // gets the default. The total checked below still counts both the 70 and the 900, and both the 5
  // and the 30 of 银行.
  const Expected words[] = {
      {u"银行", 30},
      {u"计算机", 900},
      {u"北京", kDefaultWordFrequency},
      {u"新词", kDefaultWordFrequency},
      {u"雪王奶茶", 12},
  };
  for (const Expected& w : words) {
    SCOPED_TRACE(w.frequency);
    EXPECT_EQ(frequencyOf(table, w.word), w.frequency);
  }
  // Every line of the list, then what dic.txt added or set.
  EXPECT_EQ(table.frequencyTotal,
            5 + 70 + 30 + kDefaultWordFrequency + kDefaultWordFrequency + 900 + 12);
  EXPECT_FALSE(table.weights.empty());
}

TEST(FrequencyFile, AListWithoutFrequenciesWritesNoneAndRemovesAnOldOne) {
  test::TempDir dir;
  buildDictionary("计算机 70\n", dir.path());
  // Without this check, the later test for absence would also pass if the first build had written
  // nothing.
  ASSERT_TRUE(std::filesystem::exists(dir.path() / "freq.dat"));
  // Built into the same folder, so the freq.dat of the first build has to go, or it would lie
  // beside images it was not made for.
  EXPECT_FALSE(buildDictionary("计算机\n北京\n", dir.path()).wroteFrequencies);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "freq.dat"));
  DictionaryTable table;
  EXPECT_EQ(loadDictionary(table, dir.path()).frequencies, FrequencyLoad::kMissing);
  EXPECT_TRUE(table.frequencies.empty());
  EXPECT_TRUE(table.weights.empty());
}

TEST(FrequencyFile, AFileOfAnotherBuildIsLeftOutWithAWarning) {
  // Each folder holds one word, so both freq.dat files have the same length and only the pair they
  // belong to tells them apart.
  test::TempDir dir, other;
  buildDictionary("计算机 70\n", dir.path());
  buildDictionary("北京 70\n", other.path());
  std::filesystem::copy_file(other.path() / "freq.dat", dir.path() / "freq.dat",
                             std::filesystem::copy_options::overwrite_existing);
  DictionaryTable table;
  // The load returns here instead of throwing: a well-formed file of another pair costs only the
  // weights.
  const LoadReport loaded = loadDictionary(table, dir.path());
  EXPECT_EQ(loaded.frequencies, FrequencyLoad::kOtherBuild);
  EXPECT_TRUE(table.weights.empty());
  // Stops the test on an empty list, since warnings[0] would then be out of range.
  ASSERT_FALSE(loaded.warnings.empty());
  EXPECT_NE(loaded.warnings[0].find("freq.dat: made with another m.dat and key.dat"),
            std::string::npos);
}

TEST(FrequencyFile, DamagedFilesAreRefusedWithTheirFault) {
  test::TempDir dir;
  buildDictionary("计算机 70\n北京 3\n", dir.path());
  const std::string good = test::readBytes(dir.path() / "freq.dat");
  // A 40-byte header and two 4-byte frequencies make 48 bytes, the size the length cases below
  // start from: 48 - 4 = 44 and 48 + 2 = 50.
  ASSERT_EQ(good.size(), kFrequencyHeaderSize + 4 * 2);
  std::string badMark = good, badVersion = good;
  badMark[0] = 'X';
  // Offset 4 is right behind the four-character mark, which stays intact so that the version is
  // what gets refused.
  test::putInt32(badVersion, 4, 7);
  const struct {
    std::string bytes, fault;
  } cases[] = {
      {good.substr(0, 20), "20 bytes, shorter than its 40-byte header"},
      {badMark, "does not open with the mark TVFQ"},
      {badVersion, "version 7, where this tavrin reads 1"},
      {good.substr(0, good.size() - 4), "44 bytes, where a header and 2 frequencies take 48"},
      {good + "xx", "50 bytes, where a header and 2 frequencies take 48"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    test::writeBytes(dir.path() / "freq.dat", c.bytes);
    DictionaryTable table;
    try {
      loadDictionary(table, dir.path());
      // Reached only when loadDictionary returns without throwing.
      ADD_FAILURE() << "loaded";
    } catch (const DictionaryError& e) {
      const std::string message = e.what();
      // rfind with position 0 matches only at the start, so the message must open with the file's
      // path and the fault.
      EXPECT_EQ(message.rfind((dir.path() / "freq.dat").string() + ": " + c.fault, 0), 0u)
          << message;
      EXPECT_NE(message.find("rebuild the folder with 'tavrin build-dic'"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace tavrin
