// Conversions between UTF-16 (tavrin's text type) and the byte encodings that reach it from files
// and pipes: UTF-8 and GBK (code page 936). Decoding goes through TextDecoder (text/decoder.h),
// the one decoding path; encoding to UTF-8 through appendUtf8.
//
// Ownership: none; each call returns a new string or appends to the caller's.
// Thread safety: may be called from any thread (each thread keeps its own converters).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin {

// Appends the text as UTF-8; an unpaired surrogate becomes U+FFFD. Items are short, so this writes
// with ICU's per-character macros straight into `out` rather than calling the library per item.
void appendUtf8(std::string& out, std::u16string_view text);

// Writes the text as UTF-8 at `out`, as appendUtf8 does, and returns the end of what it wrote.
// `out` must have room for kUtf8BytesPerUnit bytes per code unit of the text.
inline constexpr std::size_t kUtf8BytesPerUnit = 3;
char* writeUtf8(std::u16string_view text, char* out);

// Bytes that are not valid UTF-8 become U+FFFD; `badSequences`, when given, receives their number.
std::u16string utf8ToUtf16(std::string_view bytes, std::size_t* badSequences = nullptr);

// Unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

// GBK (code page 936) to UTF-16; bytes that are not valid GBK become U+FFFD and are counted in
// `badSequences` when given.
std::u16string gbkToUtf16(std::string_view bytes, std::size_t* badSequences = nullptr);

// Strict forms: no value when any byte sequence is invalid.
std::optional<std::u16string> utf8ToUtf16Strict(std::string_view bytes);
std::optional<std::u16string> gbkToUtf16Strict(std::string_view bytes);

// UTF-16 to GBK; characters that GBK lacks become "?".
std::string utf16ToGbk(std::u16string_view text);

}  // namespace tavrin
