// The files a build or a load writes into a dictionary folder, and the stored fast lookup a load
// reads: links and files planted at their names are never written through, a lookup.dat another
// user made is never trusted, a crafted one cannot make a load allocate beyond the table's own
// lookup, and temporaries of killed writers are cleared by the next writer.
#include "dictionary/derived_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "dic_folder.h"
#include "dictionary/files.h"
#include "dictionary/prefix_hashes.h"
#include "scoped_environment.h"
#include "tavrin/tavrin.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kWords = "中国 90000\n人民 52000\n银行 7000\n计算机 300\n北京 4096\n";
constexpr uid_t kOtherUser = 4242;

ino_t inodeOf(const fs::path& file) {
  struct stat info {};
  return ::lstat(file.c_str(), &info) == 0 ? info.st_ino : 0;
}

// The answer of the table's fast lookup (filter first, then the packed keys) for a word.
bool fastHolds(const DictionaryTable& d, std::u16string_view text) {
  PrefixHashes h;
  hashPrefixes(text, wordTag, h);
  const std::size_t n = text.size();
  return d.lookupFilter().mayHold(h.bucket[n], h.key[n]) &&
         d.packedKeys().holds(h.bucket[n], h.key[n]);
}

void setAge(const fs::path& file, int seconds) {
  const timespec times[2] = {{std::time(nullptr) - seconds, 0}, {std::time(nullptr) - seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// The owner checks need root, which may give files to another user; elsewhere they are skipped.
bool canChown() {
  return ::geteuid() == 0;
}

TEST(DerivedFiles, ABuildNeverWritesThroughALinkPlantedAtItsNames) {
  for (const char* planted :
       {"m.dat.tmp", "key.dat.tmp", "freq.dat.tmp", "lookup.dat", "m.dat", "key.dat", "freq.dat"}) {
    SCOPED_TRACE(planted);
    test::TempDir outside;
    const fs::path victim = outside.write("victim", "the attacker's target\n");
    test::TempDir dir;
    fs::create_symlink(victim, dir.path() / planted);
    buildDictionary(kWords, dir.path());
    EXPECT_EQ(test::readBytes(victim), "the attacker's target\n");
    DictionaryTable table;
    loadDictionary(table, dir.path());
    EXPECT_EQ(table.hmx(u"计算机", wordTag), 1);
    EXPECT_TRUE(fastHolds(table, u"计算机"));
  }
}

TEST(DerivedFiles, ABuildRefusesADicTxtThatLinksToNothing) {
  test::TempDir outside;
  const fs::path target = outside.path() / "created-by-the-build";
  test::TempDir dir;
  fs::create_symlink(target, dir.path() / "dic.txt");
  try {
    buildDictionary(kWords, dir.path());
    ADD_FAILURE() << "built";
  } catch (const DictionaryError& e) {
    EXPECT_EQ(std::string(e.what()), dir.file("dic.txt") +
                                         ": a link to a missing file; remove it, or make it point "
                                         "at a word list; nothing was written");
  }
  EXPECT_FALSE(fs::exists(target));
  EXPECT_FALSE(fs::exists(dir.path() / "m.dat"));
}

// The folder's lookup.dat with its filter zeroed: made for exactly these files, so that a load
// that trusts it finds no word through the fast lookup.
void zeroTheFilter(const fs::path& dir) {
  std::string file = test::readBytes(dir / "lookup.dat");
  uint64_t filterWords = 0;
  std::memcpy(&filterWords, file.data() + 40, sizeof filterWords);
  std::memset(file.data() + 96, 0, filterWords * 8);
  test::writeBytes(dir / "lookup.dat", file);
}

TEST(DerivedFiles, AStoredLookupIsUsedOnlyFromItsUserRootOrTheFolderOwner) {
  if (!canChown()) GTEST_SKIP() << "needs root to give files to another user";
  struct Case {
    const char* name;
    uid_t fileOwner;
    uid_t folderOwner;
    bool used;
  };
  const Case cases[] = {
      {"the running user's own", ::geteuid(), ::geteuid(), true},
      {"another user's, in a folder of the running user", kOtherUser, ::geteuid(), false},
      {"the folder owner's, in a folder of another user", kOtherUser, kOtherUser, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    buildDictionary(kWords, dir.path());
    zeroTheFilter(dir.path());
    ASSERT_EQ(::chown((dir.path() / "lookup.dat").c_str(), c.fileOwner, -1), 0);
    ASSERT_EQ(::chown(dir.path().c_str(), c.folderOwner, -1), 0);
    DictionaryTable table;
    loadDictionary(table, dir.path());
    EXPECT_EQ(table.hmx(u"中国", wordTag), 1);
    EXPECT_EQ(fastHolds(table, u"中国"), !c.used);
  }
}

// A lookup.dat whose header claims `values` value frequencies and whose file is that long (the
// added values are a hole of the file, so that it takes no disk).
void claimValues(const fs::path& dir, uint64_t values) {
  const std::string file = test::readBytes(dir / "lookup.dat");
  std::string header = file.substr(0, 96);
  uint64_t counts[7];
  std::memcpy(counts, header.data() + 40, sizeof counts);
  constexpr std::size_t kElementSize[] = {8, 4, 4, 2, 4, 4, 4};
  std::size_t valuesAt = 96;
  for (int a = 0; a < 5; ++a) valuesAt += (counts[a] * kElementSize[a] + 7) / 8 * 8;
  const std::size_t oldValuesEnd = valuesAt + (counts[5] * 4 + 7) / 8 * 8;
  const std::string characters = file.substr(oldValuesEnd);
  counts[5] = values;
  std::memcpy(header.data() + 40, counts, sizeof counts);
  const std::size_t newValuesEnd = valuesAt + (values * 4 + 7) / 8 * 8;

  const fs::path path = dir / "lookup.dat";
  fs::remove(path);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(fd, 0);
  const std::string before = header + file.substr(96, oldValuesEnd - 96);
  ASSERT_EQ(::pwrite(fd, before.data(), before.size(), 0), static_cast<ssize_t>(before.size()));
  ASSERT_EQ(::pwrite(fd, characters.data(), characters.size(), static_cast<off_t>(newValuesEnd)),
            static_cast<ssize_t>(characters.size()));
  ::close(fd);
}

TEST(DerivedFiles, ALookupClaimingMoreValuesThanTheTableHasIsRefused) {
  // As many values as 16-bit numbers can name, for a table of five words whose lookup has a few
  // thousand: the file is otherwise sound (every number names a value), and larger claims only
  // change how much a load that took it would allocate.
  test::TempDir dir;
  buildDictionary(kWords, dir.path());
  claimValues(dir.path(), 0x10000);
  const ino_t planted = inodeOf(dir.path() / "lookup.dat");
  DictionaryTable table;
  loadDictionary(table, dir.path());
  EXPECT_TRUE(fastHolds(table, u"中国"));
  // Not used, so written anew, at its real size.
  EXPECT_NE(inodeOf(dir.path() / "lookup.dat"), planted);
  EXPECT_LT(fs::file_size(dir.path() / "lookup.dat"), std::uintmax_t{4} << 20);
}

TEST(DerivedFiles, TheNextWriterRemovesOnlyStaleTemporariesOfItsOwn) {
  struct Case {
    const char* name;
    const char* file;
    int ageSeconds;
    bool otherOwner;
    bool removed;
  };
  const Case cases[] = {
      {"a killed load's, an hour old", "lookup.dat.Ab3xYz", 3600, false, true},
      {"a killed build's image, an hour old", "m.dat.Q1w2E3", 3600, false, true},
      {"a write going on (changed just now)", "lookup.dat.Fresh1", 0, false, false},
      {"another user's, an hour old", "lookup.dat.Other1", 3600, true, false},
      {"not of the temporaries' pattern", "lookup.dat.tmp", 3600, false, false},
      {"not of the temporaries' pattern either", "lookup.dat.notours", 3600, false, false},
  };
  test::TempDir dir;
  buildDictionary(kWords, dir.path());
  for (const Case& c : cases) {
    if (c.otherOwner && !canChown()) continue;
    const fs::path file = dir.path() / c.file;
    test::writeBytes(file, std::string(1000, 'x'));
    if (c.otherOwner) {
      ASSERT_EQ(::chown(file.c_str(), kOtherUser, -1), 0);
    }
    setAge(file, c.ageSeconds);
  }
  // A build writes the images and then lookup.dat.
  buildDictionary(kWords, dir.path());
  for (const Case& c : cases) {
    if (c.otherOwner && !canChown()) continue;
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fs::exists(dir.path() / c.file), !c.removed);
  }
}

TEST(DerivedFiles, SystemFoldersAndTheCacheFolder) {
  test::TempDir dir;
  EXPECT_FALSE(isSystemFolder(dir.path()));
  if (::geteuid() == 0) {
    // Root may write it, but it is where packages install.
    EXPECT_TRUE(isSystemFolder("/usr/share"));
    {
      // No XDG_CACHE_HOME: the system's cache.
      const char* xdg = std::getenv("XDG_CACHE_HOME");
      const std::string saved = xdg ? xdg : "";
      ::unsetenv("XDG_CACHE_HOME");
      EXPECT_EQ(cacheFolder(), fs::path("/var/cache/tavrin"));
      if (xdg) ::setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    }
  } else {
    const test::ScopedEnvironment home("HOME", dir.file("home"));
    const test::ScopedEnvironment xdg("XDG_CACHE_HOME", "relative/ignored");
    EXPECT_EQ(cacheFolder(), dir.path() / "home/.cache/tavrin");
  }
  const test::ScopedEnvironment xdg("XDG_CACHE_HOME", dir.file("cache"));
  EXPECT_EQ(cacheFolder(), dir.path() / "cache/tavrin");
  // The folder's own place first; a folder that may be written is written in.
  const std::vector<fs::path> read = readPlaces(dir.path(), "lookup.dat");
  ASSERT_GE(read.size(), 2u);
  EXPECT_EQ(read[0], dir.path() / "lookup.dat");
  EXPECT_EQ(read[1].parent_path(), dir.path() / "cache/tavrin");
  EXPECT_EQ(writePlace(dir.path(), "lookup.dat"), dir.path() / "lookup.dat");
  EXPECT_FALSE(fs::exists(dir.path() / "cache"));
}

}  // namespace
}  // namespace tavrin
