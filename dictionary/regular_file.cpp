/*
 * Opens a file, checks its kind through the open descriptor, and hands back descriptor and size
 * together, for readExactly to fill a buffer from. Failures throw DictionaryError, but an early
 * end of file and a failed close are returned.
 */
#include "dictionary/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tavrin/errors.h"

namespace tavrin {

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

int FileDescriptor::close() {
  const int result = ::close(fd_);
  // Cleared even after a failed close, so the destructor cannot close a number that may since
  // belong to another file.
  fd_ = -1;
  return result == 0 ? 0 : errno;
}

namespace {

[[noreturn]] void fail(const std::filesystem::path& file, const char* action, int error) {
  throw DictionaryError(file.string() + ": " + action + ": " + std::strerror(error));
}

const char* kindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

OpenedFile openRegularFile(const std::filesystem::path& file, const char* what,
                           const char* openFailure) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer. The descriptor is
  // refused below before anything reads from it, and reads from a regular file do not heed the
  // flag.
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) fail(file, openFailure, errno);
  struct stat info {};
  // Asks the descriptor, not the path, so the answer holds for the very file opened even if the
  // path is replaced meanwhile.
  if (::fstat(fd.get(), &info) != 0) fail(file, "cannot read", errno);
  // Opening a folder read-only succeeds, so it has to be refused here.
  if (S_ISDIR(info.st_mode)) fail(file, "cannot read", EISDIR);
  if (!S_ISREG(info.st_mode)) {
    throw DictionaryError(file.string() + ": " + kindOf(info.st_mode) + ", not " + what +
                          "; it must be a regular file");
  }
  return {std::move(fd), static_cast<std::size_t>(info.st_size)};
}

bool readExactly(int fd, void* to, std::size_t size, const std::filesystem::path& file) {
  auto* bytes = static_cast<char*>(to);
  while (size > 0) {
    // A read may give less than asked: 10 bytes may come as 6, then 4, in two turns.
    const ssize_t n = ::read(fd, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw DictionaryError(file.string() + ": cannot read: " + std::strerror(errno));
    }
    if (n == 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace tavrin
