#include "dictionary/paths.h"

#include <stdexcept>
#include <system_error>

namespace tavrin {

std::filesystem::path executableDir() {
  // The kernel's link to the running image: right whatever the current directory or argv[0] is.
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) {
    throw std::runtime_error("cannot find the folder of the running program (/proc/self/exe): " +
                             ec.message());
  }
  return exe.parent_path();
}

std::filesystem::path defaultDicDir() {
  return executableDir() / "dic";
}

}  // namespace tavrin
