#include "dictionary/paths.h"

#include <dlfcn.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <system_error>

#include "tavrin/errors.h"

#ifndef TAVRIN_INSTALLED_DIC_DIR
#define TAVRIN_INSTALLED_DIC_DIR ""
#endif
#ifndef TAVRIN_LIBDIR_TO_DIC
#define TAVRIN_LIBDIR_TO_DIC "../share/tavrin/dic"
#endif

namespace tavrin {

namespace fs = std::filesystem;

fs::path executableDir() {
  // The kernel's link to the running image: right whatever the current directory or argv[0] is.
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) {
    throw std::runtime_error("cannot find the folder of the running program (/proc/self/exe): " +
                             ec.message());
  }
  return exe.parent_path();
}

fs::path defaultDicDir() {
  return executableDir() / "dic";
}

namespace {

// An object of this library, whose address tells the loader which file holds the library's code.
const char kLibraryMarker = 0;

}  // namespace

fs::path libraryDir() {
  Dl_info info{};
  if (::dladdr(&kLibraryMarker, &info) == 0 || info.dli_fname == nullptr) return {};
  const fs::path file(info.dli_fname);
  // The loader names the main program as it was started (possibly relative, or not at all); the
  // kernel's link is right for it.
  if (file.empty() || file.is_relative()) {
    try {
      return executableDir();
    } catch (const std::exception&) {
      return {};
    }
  }
  std::error_code ec;
  const fs::path resolved = fs::canonical(file, ec);
  return (ec ? file : resolved).parent_path();
}

DictionaryPlaces thisProcessPlaces() {
  DictionaryPlaces places;
  try {
    places.executableDir = executableDir();
  } catch (const std::exception&) {
    // No executable folder to look in (an unusual /proc); the other places still are.
  }
  places.libraryDir = libraryDir();
  places.libraryToDictionary = TAVRIN_LIBDIR_TO_DIC;
  places.installedDir = TAVRIN_INSTALLED_DIC_DIR;
  return places;
}

std::vector<fs::path> defaultDictionaryFolders(const DictionaryPlaces& places) {
  std::vector<fs::path> folders;
  const auto add = [&folders](const fs::path& folder) {
    const fs::path normal = folder.lexically_normal();
    if (std::find(folders.begin(), folders.end(), normal) == folders.end()) {
      folders.push_back(normal);
    }
  };
  const fs::path share = fs::path("..") / "share" / "tavrin" / "dic";
  if (!places.executableDir.empty()) {
    add(places.executableDir / "dic");
    add(places.executableDir / share);
  }
  if (!places.libraryDir.empty()) {
    // The configured way from the library folder to the data folder (lib/x86_64-linux-gnu needs
    // one more ..), then the common one.
    if (!places.libraryToDictionary.empty()) add(places.libraryDir / places.libraryToDictionary);
    add(places.libraryDir / share);
  }
  if (!places.installedDir.empty()) add(places.installedDir);
  return folders;
}

fs::path findDictionaryFolder(const char* environment, const std::vector<fs::path>& folders) {
  if (environment != nullptr && *environment != '\0') return fs::path(environment);
  std::vector<fs::path> tried;
  std::string names;
  for (const fs::path& given : folders) {
    const fs::path folder = given.lexically_normal();
    if (std::find(tried.begin(), tried.end(), folder) != tried.end()) continue;
    std::error_code ec;
    if (fs::is_regular_file(folder / "m.dat", ec)) return folder;
    tried.push_back(folder);
    names += (names.empty() ? "" : ", ") + folder.string();
  }
  throw DictionaryError("no dictionary found: none of these folders holds m.dat: " +
                        (names.empty() ? std::string("(none to try)") : names) +
                        "; set TAVRIN_DIC to the dictionary folder, or name it (tavrin --dic DIR)");
}

}  // namespace tavrin
