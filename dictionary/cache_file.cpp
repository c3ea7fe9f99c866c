/*
 * Lets the caller fill a temporary file, which takes the target's name only once it has been
 * synced and closed.
 */
#include "dictionary/cache_file.h"

#include <unistd.h>

#include <optional>

namespace tavrin {

bool writeCacheFile(const std::filesystem::path& file,
                    const std::function<bool(int fd)>& writeBody) {
  removeStalePendingFiles(file);
  std::optional<PendingFile> pending;
  try {
    pending.emplace(createPendingFile(file));
  } catch (const DictionaryError&) {
    return false;
  }
  const int fd = pending->fd.get();
  bool written = writeBody(fd) && ::fsync(fd) == 0;
  // close comes first in the test, so it runs even when writing or syncing failed.
  written = pending->fd.close() == 0 && written;
  if (!written) {
    ::unlink(pending->path.c_str());
    return false;
  }
  return publishPendingFile(*pending, file);
}

}  // namespace tavrin
