// The files this library writes into a dictionary folder (the images and freq.dat of a build, the
// stored fast lookup of a load, an empty dic.txt) and the rules for them, one set for all:
//
// - Written only through fresh files: a file is first created under a new name beside its place
//   (`<name>.XXXXXX`, created exclusively, so never through a link or over a file someone else
//   made) and then renamed into place, which replaces a link there instead of following it.
// - Temporaries that a killed writer left (`<name>.XXXXXX`, regular files of the running user, not
//   changed for kStalePendingAge) are removed by the next writer of that name.
// - A stored derived file (a cache of what the folder's own files give) is used only when its
//   owner is the running user, root or the owner of the folder it lies in: a file that another
//   user planted is never trusted, whatever it holds.
// - A load never writes into a folder that belongs to the system ("package-owned"): one the
//   running user may not write, or one owned by root under /usr (where packages install). Its
//   derived files go to the user's cache folder instead: $XDG_CACHE_HOME/tavrin when that is set
//   to an absolute path, else /var/cache/tavrin for root and ~/.cache/tavrin for anyone else. A
//   cached file is named after the dictionary folder (a hash of its resolved path); what it was
//   made from is checked inside it, as for a file in the folder.
//
// Ownership: none; the functions work on files. Thread safety: may be called from any thread
// (placesFor reads the environment).
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/regular_file.h"

namespace tavrin {

// How long a temporary must have been left unchanged before a writer of the same name removes it.
// A writer changes its file while it writes; this is far longer than any write takes.
inline constexpr std::chrono::minutes kStalePendingAge{10};

struct PendingFile {
  FileDescriptor fd;
  std::filesystem::path path;  // `<target>.XXXXXX`
};

// Creates a new, empty file for writing beside `target`, named `<target>.XXXXXX`, mode 0644. It
// is never a file or a link that was there before. Throws DictionaryError ("<target>: cannot
// write: <reason>").
PendingFile createPendingFile(const std::filesystem::path& target);

// Writes the pending file's whole contents (going on after short writes); false when a write
// fails.
bool writeWhole(int fd, const void* bytes, std::size_t size);

// Removes the temporaries `<target>.XXXXXX` beside `target` that are stale: regular files owned by
// the running user and not changed for kStalePendingAge. Anything else of that pattern is left.
// Never fails (a folder it cannot read is left as it is).
void removeStalePendingFiles(const std::filesystem::path& target);

// Whether a stored derived file, as fstat gave `info` for it, may be used: its owner is the
// running user, root or the owner of `folder`, the folder it lies in.
bool mayTrustStoredFile(const struct stat& info, const std::filesystem::path& folder);

// Whether `folder` belongs to the system as described above, so that a load leaves it as it is.
bool isSystemFolder(const std::filesystem::path& folder);

// The cache folder of the running user as described above (not created); empty when there is
// none (no HOME).
std::filesystem::path cacheFolder();

// Where the derived file `name` (such as "lookup.dat") of `dicDir` is looked for, in order: the
// folder itself, then the user's cache and, for a user other than root, the system's cache
// (/var/cache/tavrin).
std::vector<std::filesystem::path> readPlaces(const std::filesystem::path& dicDir,
                                              std::string_view name);

// Where a load writes it: into the folder unless that is a system folder, else into the user's
// cache folder, which this creates when missing. None when that cache folder is not a folder of
// the running user's own (or there is none).
std::optional<std::filesystem::path> writePlace(const std::filesystem::path& dicDir,
                                                std::string_view name);

// Opens a stored derived file for reading when it is a regular file that mayTrustStoredFile
// accepts; none otherwise (missing, of another owner, not a regular file).
std::optional<OpenedFile> openStoredFile(const std::filesystem::path& file);

// Publishes `pending` as `target` (a rename, which replaces whatever is at `target`, a link
// included, without following it). False, with the pending file removed, when it fails.
bool publishPendingFile(const PendingFile& pending, const std::filesystem::path& target);

}  // namespace tavrin
