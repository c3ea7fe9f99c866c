// Where the running program and the code of this library live, found from the system (not the
// current directory), and the folders in which a dictionary is looked for when none is named.
//
// The search, in order: $TAVRIN_DIC when set (taken as it is, without a search: a folder named
// there that does not load is an error, not a reason to use another); otherwise the first of these
// folders that holds m.dat:
//   1. EXEDIR/dic                 the dic folder beside the running executable (a build tree, an
//                                 unpacked folder)
//   2. EXEDIR/../share/tavrin/dic a program installed beside its dictionary (PREFIX/bin)
//   3. LIBDIR/../share/tavrin/dic relative to the file that holds this library's code: the
//                                 installed libtavrin.so (PREFIX/lib), the SQLite extension's .so;
//                                 for the static library, the program itself
//   4. the data folder configured when the library was built (PREFIX/share/tavrin/dic)
// When none holds m.dat, the error names every folder tried.
//
// Ownership: none. Thread safety: may be called from any thread.
#pragma once

#include <filesystem>
#include <vector>

namespace tavrin {

// The folder that holds the running executable. Throws std::runtime_error when the system cannot
// say.
std::filesystem::path executableDir();

// executableDir() / "dic".
std::filesystem::path defaultDicDir();

// The folder of the file that holds this library's code (libtavrin.so, a module that links the
// static library in, or the executable itself), with links resolved. Empty when the system cannot
// say.
std::filesystem::path libraryDir();

// What the default search starts from. Empty members are left out of the search.
struct DictionaryPlaces {
  std::filesystem::path executableDir;
  std::filesystem::path libraryDir;
  std::filesystem::path libraryToDictionary;  // from LIBDIR to the dictionary, as configured
  std::filesystem::path installedDir;         // the configured data folder
};

// The places of this process and of this build of the library.
DictionaryPlaces thisProcessPlaces();

// Folders 1 to 4 above, lexically normalised, each once, in order.
std::vector<std::filesystem::path> defaultDictionaryFolders(const DictionaryPlaces& places);

// `environment` (the value of TAVRIN_DIC) when it is neither null nor empty; else the first of
// `folders` that holds m.dat, lexically normalised (a folder named twice is tried once). Throws
// DictionaryError naming every folder tried, in order, when none does.
std::filesystem::path findDictionaryFolder(const char* environment,
                                           const std::vector<std::filesystem::path>& folders);

}  // namespace tavrin
