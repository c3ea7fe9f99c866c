// Loading a dictionary: the folder found when none is named, and a loaded dictionary owning what it
// read (changing its folder's files afterwards, in place, changes nothing of what it answers and
// cannot make it fault).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "library_fixtures.h"
#include "scoped_environment.h"
#include "tavrin/tavrin.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

struct Answers {
  std::vector<std::string> words;
  std::vector<bool> found;
  bool operator==(const Answers&) const = default;
  friend void PrintTo(const Answers& a, std::ostream* os) {
    for (const std::string& w : a.words) *os << w << ' ';
    *os << '|';
    for (const bool f : a.found) *os << ' ' << f;
  }
};

const char* const kLookedUp[] = {"中国", "人民银行", "计算机", "北京"};

Answers answersOf(const Dictionary& dictionary) {
  Answers a;
  Segmenter segmenter(dictionary);
  for (std::string_view w : segmenter.segment("中国人民银行发布公告，计算机在北京").words) {
    a.words.emplace_back(w);
  }
  for (const char* w : kLookedUp) a.found.push_back(dictionary.contains(w));
  return a;
}

// Writes `bytes` over the file through its own inode, as `cp` over an existing file does.
void overwriteInPlace(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << file;
}

std::string contentOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(LoadedDictionary, LaterChangesToItsFilesChangeNothing) {
  TempDir other;
  buildDictionary("计算机\n北京\n", other.path());
  struct Case {
    const char* name;
    void (*change)(const fs::path& folder, const fs::path& other);
  };
  const Case cases[] = {
      {"another dictionary copied over both images",
       [](const fs::path& folder, const fs::path& from) {
         for (const char* name : {"m.dat", "key.dat"}) {
           overwriteInPlace(folder / name, contentOf(from / name));
         }
       }},
      {"images truncated to nothing",
       [](const fs::path& folder, const fs::path&) {
         fs::resize_file(folder / "m.dat", 0);
         fs::resize_file(folder / "key.dat", 0);
       }},
      {"images cut in half",
       [](const fs::path& folder, const fs::path&) {
         for (const char* name : {"m.dat", "key.dat"}) {
           fs::resize_file(folder / name, fs::file_size(folder / name) / 2);
         }
       }},
      {"images zeroed in place",
       [](const fs::path& folder, const fs::path&) {
         for (const char* name : {"m.dat", "key.dat"}) {
           overwriteInPlace(folder / name, std::string(fs::file_size(folder / name), '\0'));
         }
       }},
  };
  for (const Case& c : cases) {
    // Changed before the dictionary's first use, and after it.
    for (const bool usedFirst : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (usedFirst ? ", after first use" : ", before first use"));
      TempDir dir;
      buildDictionary(test::kLibraryWords, dir.path());
      const Dictionary dictionary = Dictionary::load(dir.path());
      const Answers expected = {
          {"中国人民银行", "发布公告", "中国", "人民银行", "发布", "公告", "人民", "银行"},
          {true, true, false, false}};
      if (usedFirst) {
        EXPECT_EQ(answersOf(dictionary), expected);
      }
      c.change(dir.path(), other.path());
      EXPECT_EQ(answersOf(dictionary), expected);
    }
  }
}

TEST(LoadedDictionary, TavrinDicNamesTheDefaultFolder) {
  TempDir dir;
  buildDictionary("雪王奶茶\n", dir.path());
  {
    const test::ScopedEnvironment set("TAVRIN_DIC", dir.path().string());
    EXPECT_EQ(Dictionary::defaultFolder(), dir.path());
    const Dictionary loaded = Dictionary::loadDefault();
    EXPECT_EQ(loaded.folder(), dir.path());
    EXPECT_TRUE(loaded.contains("雪王奶茶"));
  }
  // Taken as it is: a folder there that does not load is the error, not a reason to look on.
  const test::ScopedEnvironment missing("TAVRIN_DIC", (dir.path() / "missing").string());
  try {
    Dictionary::loadDefault();
    ADD_FAILURE() << "loaded without an error";
  } catch (const DictionaryError& e) {
    EXPECT_EQ(e.what(),
              (dir.path() / "missing").string() + ": the dictionary folder does not exist");
  }
}

}  // namespace
}  // namespace tavrin
