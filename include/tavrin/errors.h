// The errors that tavrin's library throws. Each what() is a message for a person: it names the
// file or input and the fault, and what to do where there is something to do.
//
// Ownership: none. Thread safety: may be used from any thread.
#pragma once

#include <stdexcept>

namespace tavrin {

// The base of every error tavrin throws.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A dictionary folder that cannot be loaded or written: missing, unreadable, short or damaged.
class DictionaryError : public Error {
 public:
  using Error::Error;
};

// An occurrence index that one more addition would take beyond its 32-bit counters.
class IndexFullError : public Error {
 public:
  using Error::Error;
};

}  // namespace tavrin
