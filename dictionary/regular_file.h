// Opening the dictionary's files for reading: only regular files are read, and opening never
// blocks. A FIFO, a device such as /dev/zero or a socket in place of m.dat, key.dat or dic.txt
// would give bytes without end or none at all (the load would grow its memory without bound or wait
// forever), so it is refused with a message naming the file.
//
// Ownership: a FileDescriptor owns its descriptor and closes it.
// Thread safety: may be called from any thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <utility>

namespace tavrin {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&&) = delete;
  ~FileDescriptor();
  int get() const { return fd_; }
  // Closes now so that a failing close (a write not stored) can be reported; returns its errno or
  // 0.
  int close();

 private:
  int fd_;
};

struct OpenedFile {
  FileDescriptor fd;
  std::size_t size;  // as the file was when opened
};

// Opens `file` for reading. Throws DictionaryError, starting with the path, when it cannot be
// opened ("<path>: <openFailure>: <system reason>"), is a folder ("cannot read: Is a directory")
// or is anything else but a regular file ("<path>: a FIFO, not <what>; it must be a regular
// file").
OpenedFile openRegularFile(const std::filesystem::path& file, const char* what,
                           const char* openFailure = "cannot open");

// Reads exactly `size` bytes of `fd` into `to`, going on after an interrupted read; false at an
// early end of the file. Throws DictionaryError ("<file>: cannot read: <reason>") when a read
// fails.
bool readExactly(int fd, void* to, std::size_t size, const std::filesystem::path& file);

}  // namespace tavrin
