// Decoding the bytes of one input document (UTF-8 or GBK) into UTF-16, for the command line. Bad
// byte sequences become U+FFFD and are counted, so that the command can warn once at the end
// instead of stopping. Works on documents of any length: the bytes are fed to ICU in pieces.
//
// Ownership: each decoder owns one ICU converter and reuses it for every call.
// Thread safety: one decoder per thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct UConverter;

namespace tavrin::cli {

enum class InputEncoding { Utf8, Gbk };

// "utf-8" or "gbk".
const char* encodingName(InputEncoding encoding);

class TextDecoder {
 public:
  explicit TextDecoder(InputEncoding encoding);
  ~TextDecoder();
  TextDecoder(const TextDecoder&) = delete;
  TextDecoder& operator=(const TextDecoder&) = delete;

  // Appends the decoded bytes to `out` and returns the number of bad byte sequences among them.
  // Each call is a whole text: a sequence cut off at the end of `bytes` counts as bad.
  std::size_t decodeAppend(std::string_view bytes, std::u16string& out);

 private:
  UConverter* converter_;
  std::size_t badSequences_ = 0;  // counted by the converter's callback during one call
};

}  // namespace tavrin::cli
