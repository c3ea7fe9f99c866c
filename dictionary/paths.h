// Where the running program lives, found from the executable itself (not the current directory),
// and the dic folder that ships beside it.
//
// Ownership: none. Thread safety: may be called from any thread.
#pragma once

#include <filesystem>

namespace tavrin {

// The folder that holds the running executable. Throws std::runtime_error when the system cannot
// say.
std::filesystem::path executableDir();

// executableDir() / "dic".
std::filesystem::path defaultDicDir();

}  // namespace tavrin
