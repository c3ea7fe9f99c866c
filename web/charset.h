// Choosing the encoding of a page: ICU's names for encodings, the byte order marks, the charset of
// an HTTP Content-Type value, the charset a page declares near its start (as browsers prescan
// it), and ICU's charset detector. Labels are read as browsers read them (GB2312 is read as GBK,
// Big5 as Big5-HKSCS), since pages that say GB2312 are written in GBK.
//
// Ownership: none; every call works on its arguments. Thread safety: any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavrin::web {

// ICU's canonical name of the converter for `label` ("gbk" -> "windows-936-2000"), after the
// browser readings above when `asBrowsers` (for labels that pages and headers declare; the GB2312
// family is read as GBK always); empty when ICU knows no such encoding.
std::string canonicalEncoding(std::string_view label, bool asBrowsers);

// The name messages and --json output give for a canonical converter name: the usual one
// ("GBK", "GB18030", "Big5-HKSCS", "UTF-8", "UTF-16LE", ...) where ICU has a standard alias.
std::string displayEncoding(const std::string& canonical);

// The encoding whose byte order mark opens `bytes` (UTF-8, UTF-16LE/BE, UTF-32LE/BE, GB18030) as a
// label, with the mark's length in `markBytes`; empty when there is none.
std::string_view byteOrderMark(std::string_view bytes, std::size_t* markBytes);

// The charset parameter of a Content-Type value ("text/html; charset=\"gbk\"" -> "gbk"); empty
// when it has none.
std::string_view contentTypeCharset(std::string_view contentType);

// The charset that an HTML page declares in its first 1024 bytes: <meta charset=...>, or
// <meta http-equiv="content-type" content="...charset=...">; comments are passed over. Empty
// when it declares none. A declared UTF-16 is read as UTF-8, as browsers do (the bytes that the
// prescan read were ASCII, so the page is not UTF-16).
std::string prescanCharset(std::string_view page);

struct Detection {
  std::string label;   // ICU's name for the guess ("GB18030", "Big5", "UTF-8"); empty for none
  int confidence = 0;  // 0..100
};

// ICU's detector's best match over (at most the first 64 KiB of) `bytes`, however unsure; `html`
// has it pass over markup.
Detection detectCharset(std::string_view bytes, bool html);

// Whether LF and CR are single bytes of their own in the encoding (a canonical name), never parts
// of other characters: UTF-8, GBK, Big5, GB18030 yes; UTF-16 and UTF-32 no.
bool cutsAtLineEnds(const std::string& canonical);

// Whether every byte is ASCII.
bool isAscii(std::string_view bytes);

}  // namespace tavrin::web
