// lookup.dat: the fast lookup a load reads from the folder answers exactly as the one it would
// build, and a file made for other images, frequencies or word list, or a damaged one, is never
// used but written anew.
#include "dictionary/lookup_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dic_folder.h"
#include "dictionary/files.h"
#include "dictionary/prefix_hashes.h"
#include "tavrin/tavrin.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

// Frequencies above 4,096 get value numbers of their own; the rest are their own numbers.
constexpr std::string_view kWords =
    "中国 90000\n人民 52000\n银行 7000\n中国人民银行 12\n计算机 300\n北京 4096\n在 800000\n的 "
    "2000000\n发布 6000\n公告 1\n中 4000\n国 9001\n";

ino_t inodeOf(const fs::path& file) {
  struct stat info {};
  return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
}

bool sameDouble(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The texts the tests ask about: every prefix of every word of the list and of dic.txt, and random
// texts of the same characters (fixed seed).
std::vector<std::u16string> probeTexts() {
  const std::u16string units = u"中国人民银行计算机北京在的发布公告雪王奶茶新词";
  std::vector<std::u16string> texts;
  std::mt19937 rng(7);
  for (int k = 0; k < 4000; ++k) {
    std::u16string t;
    const std::size_t len = 1 + rng() % kMaxHashedPrefix;
    for (std::size_t i = 0; i < len; ++i) t += units[rng() % units.size()];
    texts.push_back(t);
  }
  for (std::u16string_view w : {u"中国人民银行", u"计算机", u"北京", u"雪王奶茶", u"新词"}) {
    for (std::size_t len = 1; len <= w.size(); ++len) texts.emplace_back(w.substr(0, len));
  }
  return texts;
}

// Both tables' fast lookups give the same answer to every question a lookup can ask.
void expectSameAnswers(const DictionaryTable& a, const DictionaryTable& b) {
  ASSERT_TRUE(a.fastLookupReady());
  ASSERT_TRUE(b.fastLookupReady());
  ASSERT_EQ(a.packedKeys().hasValues(), b.packedKeys().hasValues());
  PrefixHashes h;
  for (const std::u16string& t : probeTexts()) {
    hashPrefixes(t, wordTag, h);
    for (std::size_t len = 1; len <= t.size(); ++len) {
      const uint32_t bucket = h.bucket[len];
      const int32_t key = h.key[len];
      ASSERT_EQ(a.lookupFilter().mayHold(bucket, key), b.lookupFilter().mayHold(bucket, key));
      ASSERT_EQ(a.packedKeys().holds(bucket, key), b.packedKeys().holds(bucket, key));
      if (a.packedKeys().hasValues()) {
        double va = 0;
        double vb = 0;
        ASSERT_EQ(a.packedKeys().find(bucket, key, va), b.packedKeys().find(bucket, key, vb));
        ASSERT_TRUE(sameDouble(va, vb)) << va << " " << vb;
      }
    }
  }
  if (a.packedKeys().hasValues()) {
    for (uint32_t c = CharacterWeights::kFirst; c <= CharacterWeights::kLast; ++c) {
      if (!CharacterWeights::keeps(static_cast<char16_t>(c))) continue;
      const std::size_t at = c - CharacterWeights::kFirst;
      ASSERT_TRUE(
          sameDouble(a.characterWeights().weights()[at], b.characterWeights().weights()[at]))
          << c;
    }
  }
}

// The table as the folder loads it, and the same table loaded again with its fast lookup built from
// the chains.
void expectLoadAsBuilt(const fs::path& dir) {
  DictionaryTable loaded;
  loadDictionary(loaded, dir);
  DictionaryTable built;
  loadDictionary(built, dir);
  built.buildFastLookup();
  expectSameAnswers(loaded, built);
}

// A folder that build-dic made from kWords, with a dic.txt of its own.
struct Folder {
  Folder() {
    test::writeBytes(dir.path() / "dic.txt", "雪王奶茶 5000\n新词\n计算机 77\n");
    buildDictionary(kWords, dir.path());
  }
  fs::path lookup() const { return dir.path() / "lookup.dat"; }
  test::TempDir dir;
};

std::vector<std::string> filesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(LookupFile, BuildDicStoresTheLookupAndALoadReadsItAsBuilt) {
  const Folder f;
  ASSERT_TRUE(fs::exists(f.lookup()));
  const ino_t written = inodeOf(f.lookup());
  expectLoadAsBuilt(f.dir.path());
  // Read, not written again.
  EXPECT_EQ(inodeOf(f.lookup()), written);
  EXPECT_EQ(filesIn(f.dir.path()),
            (std::vector<std::string>{"dic.txt", "freq.dat", "key.dat", "lookup.dat", "m.dat",
                                      "words.dat", "words.txt"}));
}

TEST(LookupFile, AFolderWithoutFrequenciesStoresALookupWithoutWeights) {
  test::TempDir dir;
  buildDictionary("中国\n人民\n银行\n", dir.path());
  ASSERT_TRUE(fs::exists(dir.path() / "lookup.dat"));
  const ino_t written = inodeOf(dir.path() / "lookup.dat");
  expectLoadAsBuilt(dir.path());
  EXPECT_EQ(inodeOf(dir.path() / "lookup.dat"), written);
}

TEST(LookupFile, ALookupMadeForOtherFilesIsNotUsedAndIsWrittenAgain) {
  struct Case {
    const char* name;
    void (*change)(const fs::path& dir);
  };
  const Case cases[] = {
      {"a word added to dic.txt",
       [](const fs::path& dir) {
         test::writeBytes(dir / "dic.txt", "雪王奶茶 5000\n新词\n计算机 77\n中国人 3\n");
       }},
      {"a frequency of dic.txt changed",
       [](const fs::path& dir) {
         test::writeBytes(dir / "dic.txt", "雪王奶茶 5001\n新词\n计算机 77\n");
       }},
      {"dic.txt removed", [](const fs::path& dir) { fs::remove(dir / "dic.txt"); }},
      {"the same words built with other frequencies (the pair stays the same)",
       [](const fs::path& dir) {
         const std::string stored = test::readBytes(dir / "lookup.dat");
         std::string other(kWords);
         other.replace(other.find("90000"), 5, "10");
         buildDictionary(other, dir);
         test::writeBytes(dir / "lookup.dat", stored);
       }},
      {"freq.dat removed", [](const fs::path& dir) { fs::remove(dir / "freq.dat"); }},
      {"the images rewritten in place under their old stamp, as a tool that writes only the "
       "layouts "
       "leaves them",
       [](const fs::path& dir) {
         // As many words, so that freq.dat still fits the node count.
         test::TempDir other;
         std::string words(kWords);
         words.replace(words.find("北京"), 6, "上海");
         buildDictionary(words, other.path());
         for (const auto& [name, layout] :
              {std::pair{"m.dat", kBucketFileSize}, std::pair{"key.dat", kKeyFileSize}}) {
           std::string image = test::readBytes(dir / name);
           image.replace(0, layout, test::readBytes(other.path() / name).substr(0, layout));
           test::writeBytes(dir / name, image);
         }
       }},
      {"the lookup of another folder copied in",
       [](const fs::path& dir) {
         test::TempDir other;
         buildDictionary("北京 5\n上海 6\n", other.path());
         fs::copy_file(other.path() / "lookup.dat", dir / "lookup.dat",
                       fs::copy_options::overwrite_existing);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Folder f;
    c.change(f.dir.path());
    const ino_t stale = inodeOf(f.lookup());
    expectLoadAsBuilt(f.dir.path());
    // Written anew by the first load, then read by the later ones.
    const ino_t rewritten = inodeOf(f.lookup());
    EXPECT_NE(rewritten, stale);
    expectLoadAsBuilt(f.dir.path());
    EXPECT_EQ(inodeOf(f.lookup()), rewritten);
  }
}

// Offsets of the stored arrays, from the counts in the header.
std::size_t arrayOffset(const std::string& file, int array) {
  constexpr std::size_t kElementSize[] = {8, 4, 4, 2, 4, 4, 4};
  std::size_t offset = 96;
  for (int a = 0; a < array; ++a) {
    uint64_t count = 0;
    std::memcpy(&count, file.data() + 40 + 8 * a, sizeof count);
    offset += (count * kElementSize[a] + 7) / 8 * 8;
  }
  return offset;
}

TEST(LookupFile, ADamagedLookupIsNeverUsedAndIsRepaired) {
  struct Case {
    const char* name;
    void (*damage)(std::string& file);
  };
  const Case cases[] = {
      {"cut to its header", [](std::string& file) { file.resize(96); }},
      {"cut by eight bytes", [](std::string& file) { file.resize(file.size() - 8); }},
      {"eight bytes more", [](std::string& file) { file.append(8, '\0'); }},
      {"another mark", [](std::string& file) { file[3] = 'X'; }},
      {"another version", [](std::string& file) { file[4] = 9; }},
      {"filter bits beyond what the filter holds", [](std::string& file) { file[32] = 40; }},
      {"a group of more buckets than there are", [](std::string& file) { file[36] = 5; }},
      {"an entry count the file is not long enough for",
       [](std::string& file) {
         // Offset 56 holds the count of entries.
         file[56] = static_cast<char>(file[56] + 4);
       }},
      {"a group that ends before it starts",
       [](std::string& file) {
         const std::size_t starts = arrayOffset(file, 1);
         std::memset(file.data() + starts + 4 * 100, 0xFF, 4);
       }},
      {"a group start inside a lane of entries",
       [](std::string& file) {
         const std::size_t starts = arrayOffset(file, 1);
         uint32_t start = 0;
         std::memcpy(&start, file.data() + starts + 4 * 5000, 4);
         start += 1;
         std::memcpy(file.data() + starts + 4 * 5000, &start, 4);
       }},
      {"a value number beyond the values",
       [](std::string& file) {
         const std::size_t narrow = arrayOffset(file, 3);
         std::memset(file.data() + narrow, 0xFF, 2);
       }},
      {"a character number beyond the values",
       [](std::string& file) {
         const std::size_t characters = arrayOffset(file, 6);
         std::memset(file.data() + characters + 4 * 10, 0x7F, 4);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Folder f;
    std::string file = test::readBytes(f.lookup());
    c.damage(file);
    test::writeBytes(f.lookup(), file);
    const ino_t damaged = inodeOf(f.lookup());
    expectLoadAsBuilt(f.dir.path());
    EXPECT_NE(inodeOf(f.lookup()), damaged);
    const std::string repaired = test::readBytes(f.lookup());
    const Folder fresh;
    EXPECT_EQ(repaired, test::readBytes(fresh.lookup()));
  }
}

TEST(LookupFile, ImagesWithoutAStampStoreNoLookup) {
  test::TempDir dir;
  buildDictionary(kWords, dir.path());
  fs::remove(dir.path() / "lookup.dat");
  // Images as other tools write them: the layouts alone, without the pair's stamp.
  fs::resize_file(dir.path() / "m.dat", kBucketFileSize);
  fs::resize_file(dir.path() / "key.dat", kKeyFileSize);
  DictionaryTable table;
  loadDictionary(table, dir.path());
  EXPECT_TRUE(table.fastLookupReady());
  EXPECT_FALSE(fs::exists(dir.path() / "lookup.dat"));
}

TEST(LookupFile, AFolderThatCannotBeWrittenLoadsWithoutOne) {
  // A folder the load may not write into: a lookup.dat that is a folder, so the rename fails.
  const Folder f;
  fs::remove(f.lookup());
  fs::create_directory(f.lookup());
  expectLoadAsBuilt(f.dir.path());
  EXPECT_TRUE(fs::is_directory(f.lookup()));
  // No temporary file left behind.
  EXPECT_EQ(filesIn(f.dir.path()),
            (std::vector<std::string>{"dic.txt", "freq.dat", "key.dat", "lookup.dat", "m.dat",
                                      "words.dat", "words.txt"}));
}

}  // namespace
}  // namespace tavrin
