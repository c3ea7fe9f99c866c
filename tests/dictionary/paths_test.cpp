#include "dictionary/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dic_folder.h"
#include "tavrin/errors.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// A program in ROOT/p/bin, the library in ROOT/q/lib/x86_64-linux-gnu (two levels below its
// prefix, as Debian's multiarch folders are), configured for ROOT/installed/dic.
DictionaryPlaces placesUnder(const fs::path& root) {
  return {.executableDir = root / "p/bin",
          .libraryDir = root / "q/lib/x86_64-linux-gnu",
          .libraryToDictionary = "../../share/tavrin/dic",
          .installedDir = root / "installed/dic"};
}

TEST(DictionarySearch, FoldersInOrderEachOnce) {
  const fs::path root = "/r";
  EXPECT_EQ(defaultDictionaryFolders(placesUnder(root)),
            (std::vector<fs::path>{"/r/p/bin/dic", "/r/p/share/tavrin/dic", "/r/q/share/tavrin/dic",
                                   "/r/q/lib/share/tavrin/dic", "/r/installed/dic"}));
  // The shared library in the program's own prefix, or the static library in the program: the
  // folders beside the library are those beside the program.
  DictionaryPlaces same = placesUnder(root);
  same.libraryDir = "/r/p/lib";
  same.libraryToDictionary = "../share/tavrin/dic";
  EXPECT_EQ(defaultDictionaryFolders(same),
            (std::vector<fs::path>{"/r/p/bin/dic", "/r/p/share/tavrin/dic", "/r/installed/dic"}));
  // Places the system could not tell are left out.
  DictionaryPlaces installedOnly;
  installedOnly.installedDir = "/usr/share/tavrin/dic";
  EXPECT_EQ(defaultDictionaryFolders(installedOnly),
            std::vector<fs::path>{"/usr/share/tavrin/dic"});
}

TEST(DictionarySearch, TavrinDicFirstThenTheFirstFolderWithABucketTable) {
  struct Case {
    const char* name;
    std::vector<const char*> holding;  // folders under the root that hold m.dat
    const char* environment;           // TAVRIN_DIC
    std::string found;                 // under the root, or as it is when absolute
  };
  const Case cases[] = {
      {"all of them",
       {"p/bin/dic", "p/share/tavrin/dic", "q/share/tavrin/dic", "installed/dic"},
       nullptr,
       "p/bin/dic"},
      {"the installed program's",
       {"p/share/tavrin/dic", "installed/dic"},
       nullptr,
       "p/share/tavrin/dic"},
      {"beside the library",
       {"q/share/tavrin/dic", "installed/dic"},
       nullptr,
       "q/share/tavrin/dic"},
      {"only the configured folder", {"installed/dic"}, nullptr, "installed/dic"},
      {"TAVRIN_DIC, even without m.dat", {"p/bin/dic"}, "/elsewhere/dic", "/elsewhere/dic"},
      {"an empty TAVRIN_DIC counts as unset", {"installed/dic"}, "", "installed/dic"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const char* folder : c.holding) {
      fs::create_directories(dir.path() / folder);
      test::writeBytes(dir.path() / folder / "m.dat", "");
    }
    // A folder without m.dat is passed over.
    fs::create_directories(dir.path() / "p/bin/dic");
    const fs::path found =
        findDictionaryFolder(c.environment, defaultDictionaryFolders(placesUnder(dir.path())));
    EXPECT_EQ(found, fs::path(c.found).is_absolute() ? fs::path(c.found) : dir.path() / c.found);
  }
}

TEST(DictionarySearch, NoDictionaryNamesEveryFolderTried) {
  TempDir dir;
  // m.dat as a folder is no dictionary either.
  fs::create_directories(dir.path() / "installed/dic/m.dat");
  const fs::path r = dir.path();
  try {
    findDictionaryFolder(nullptr, defaultDictionaryFolders(placesUnder(r)));
    ADD_FAILURE() << "found a folder";
  } catch (const DictionaryError& e) {
    EXPECT_EQ(e.what(),
              "no dictionary found: none of these folders holds m.dat: " +
                  (r / "p/bin/dic").string() + ", " + (r / "p/share/tavrin/dic").string() + ", " +
                  (r / "q/share/tavrin/dic").string() + ", " +
                  (r / "q/lib/share/tavrin/dic").string() + ", " + (r / "installed/dic").string() +
                  "; set TAVRIN_DIC to the dictionary folder, or name it (tavrin --dic "
                  "DIR)");
  }
}

// This test program links the static library, so its code lies in the program itself.
TEST(DictionarySearch, LibraryOfAStaticBuildIsTheProgram) {
  EXPECT_EQ(libraryDir(), executableDir());
}

}  // namespace
}  // namespace tavrin
