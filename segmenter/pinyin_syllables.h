// Whether a Latin word reads as toneless pinyin: one or more syllables of Mandarin written
// together ("zhoujielun", "beijing"), the last of which may be incomplete ("zhoujiel"), as a
// search box holds it while the user is still typing. Query builders make such a last word a
// prefix, so that it finds the pinyin tokens of documents as they are typed.
//
// Ownership: none; the syllables are a constant table. Thread safety: any thread.
#pragma once

#include <string_view>

namespace tavrin {

// `word` is lower-case ASCII letters that cut into pinyin syllables, the last possibly the start
// of one. False for an empty word and for anything else.
bool readsAsPinyin(std::string_view word);

}  // namespace tavrin
