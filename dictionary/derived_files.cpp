/*
 * Chooses where files derived from a dictionary are stored and looked for, and writes them through
 * temporaries. writePlace picks one path, in the dictionary folder itself or in a cache folder,
 * and readPlaces lists the candidates in order; both build cache names with cachedName, so a file
 * stored by one is found through the other. Writing goes through createPendingFile, writeWhole and
 * publishPendingFile in that order, and openStoredFile opens a candidate after checking its kind
 * and owner.
 */
#include "dictionary/derived_files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>

#include "dictionary/content_hash.h"
#include "tavrin/errors.h"

namespace tavrin {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kPendingSuffix = 7;  // ".XXXXXX"

bool isPendingSuffix(std::string_view suffix) {
  if (suffix.size() != kPendingSuffix || suffix[0] != '.') return false;
  for (const char c : suffix.substr(1)) {
    const bool letterOrDigit =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letterOrDigit) return false;
  }
  return true;
}

// The folder, made when missing (with its parents; mode 0700 as for a user's cache), if it is then
// a real folder of the running user's own.
bool ownCacheFolder(const fs::path& folder) {
  std::error_code ec;
  if (!fs::exists(folder, ec)) {
    const fs::path parent = folder.parent_path();
    if (!parent.empty() && !fs::exists(parent, ec)) {
      fs::create_directories(parent, ec);
      if (!ec) ::chmod(parent.c_str(), 0700);
    }
    // EEXIST is no failure, as another process may have made the folder since the check above. The
    // lstat below judges what stands there and, not following links, refuses one.
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  struct stat info {};
  return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

fs::path resolved(const fs::path& folder) {
  std::error_code ec;
  // Links are resolved so that two paths to one folder give one hash, and so one cache file. A
  // folder that cannot be resolved falls back to its absolute path.
  fs::path path = fs::canonical(folder, ec);
  return ec ? fs::absolute(folder, ec).lexically_normal() : path;
}

// The name of `name` of `dicDir` in a cache folder: "lookup.dat" of /a/b becomes
// "lookup-<hash of /a/b>.dat".
std::string cachedName(const fs::path& dicDir, std::string_view name) {
  const std::string folder = resolved(dicDir).string();
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx",
                static_cast<unsigned long long>(contentHash(folder.data(), folder.size())));
  const std::size_t dot = name.rfind('.');
  const std::string_view stem = name.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot);
  return std::string(stem) + "-" + hash + std::string(extension);
}

const fs::path kSystemCache = "/var/cache/tavrin";

}  // namespace

PendingFile createPendingFile(const fs::path& target) {
  // In the target's own folder, so the later rename stays within one file system. mkostemp
  // overwrites the X's in place with the name it chose.
  std::string name = target.string() + ".XXXXXX";
  // mkstemp opens with O_CREAT | O_EXCL: a name that exists, a link included, is never used.
  FileDescriptor fd(::mkostemp(name.data(), O_CLOEXEC));
  // mkostemp creates the file with mode 0600; 0644 lets other users read the result.
  if (fd.get() < 0 || ::fchmod(fd.get(), 0644) != 0) {
    const int error = errno;
    if (fd.get() >= 0) ::unlink(name.c_str());
    throw DictionaryError(target.string() + ": cannot write: " + std::strerror(error));
  }
  return {std::move(fd), fs::path(name)};
}

bool writeWhole(int fd, const void* bytes, std::size_t size) {
  const auto* p = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    // A return of 0 counts as failure too, or the loop could spin without progress.
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool publishPendingFile(const PendingFile& pending, const fs::path& target) {
  if (std::rename(pending.path.c_str(), target.c_str()) == 0) return true;
  ::unlink(pending.path.c_str());
  return false;
}

void removeStalePendingFiles(const fs::path& target) {
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  const std::string prefix = target.filename().string();
  const auto now = std::time(nullptr);
  const auto age = std::chrono::duration_cast<std::chrono::seconds>(kStalePendingAge).count();
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // For lookup.dat only names of 10 + 7 = 17 characters can match, such as lookup.dat.aB3xYz.
    if (name.size() != prefix.size() + kPendingSuffix ||
        name.compare(0, prefix.size(), prefix) != 0 ||
        !isPendingSuffix(std::string_view(name).substr(prefix.size()))) {
      continue;
    }
    struct stat info {};
    // A younger file may still be in use by the process writing it, so it stays. lstat judges a
    // link as a link, not by its target.
    if (::lstat(it->path().c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        info.st_uid == ::geteuid() && now - info.st_mtime >= age) {
      ::unlink(it->path().c_str());
    }
  }
}

// Accepts files of the running user or root, and another user's file only when the folder it lies
// in has the same owner.
bool mayTrustStoredFile(const struct stat& info, const fs::path& folder) {
  if (info.st_uid == ::geteuid() || info.st_uid == 0) return true;
  struct stat folderInfo {};
  return ::stat(folder.empty() ? "." : folder.c_str(), &folderInfo) == 0 &&
         folderInfo.st_uid == info.st_uid;
}

bool isSystemFolder(const fs::path& folder) {
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) != 0) return true;
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0 || info.st_uid != 0) return false;
  // Reached when the folder is root's and writable, as when running as root: under /usr/ the cache
  // is used all the same, elsewhere files go beside the dictionary.
  const std::string path = resolved(folder).string();
  return path.rfind("/usr/", 0) == 0;
}

fs::path cacheFolder() {
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/') {
    return fs::path(xdg) / "tavrin";
  }
  if (::geteuid() == 0) return kSystemCache;
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') {
    const passwd* entry = ::getpwuid(::geteuid());
    home = entry ? entry->pw_dir : nullptr;
  }
  // Covers the password entry's folder as well as HOME. The empty path tells callers that there is
  // no cache folder.
  if (!home || home[0] != '/') return {};
  return fs::path(home) / ".cache" / "tavrin";
}

std::vector<fs::path> readPlaces(const fs::path& dicDir, std::string_view name) {
  std::vector<fs::path> places{dicDir / name};
  const fs::path cache = cacheFolder();
  const std::string cached = cachedName(dicDir, name);
  if (!cache.empty()) places.push_back(cache / cached);
  // Skipped when cacheFolder already gave the system cache, as for root without XDG_CACHE_HOME, so
  // that it is not listed twice.
  if (cache != kSystemCache) places.push_back(kSystemCache / cached);
  return places;
}

std::optional<fs::path> writePlace(const fs::path& dicDir, std::string_view name) {
  if (!isSystemFolder(dicDir)) return dicDir / name;
  const fs::path cache = cacheFolder();
  if (cache.empty() || !ownCacheFolder(cache)) return std::nullopt;
  return cache / cachedName(dicDir, name);
}

std::optional<OpenedFile> openStoredFile(const fs::path& file) {
  // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO. fstat then
  // examines the file actually opened, even if the name has since been replaced.
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      !mayTrustStoredFile(info, file.parent_path())) {
    return std::nullopt;
  }
  return OpenedFile{std::move(fd), static_cast<std::size_t>(info.st_size)};
}

}  // namespace tavrin
