// The dictionary that the library tests share: a small word list built once per test run into a
// temporary folder with buildDictionary, then loaded through the public API.
#pragma once

#include "tavrin/tavrin.h"
#include "temp_dir.h"

namespace tavrin::test {

inline constexpr const char* kLibraryWords =
    "中国\n人民\n银行\n人民银行\n中国人民银行\n发布\n公告\n发布公告\n研究\n研究生\n生命\n起源\n"
    "播放\n播放器\n今天\n天气\n很好\n";

inline const Dictionary& fixtureDictionary() {
  static const TempDir folder;
  static const Dictionary dictionary = [] {
    buildDictionary(kLibraryWords, folder.path());
    return Dictionary::load(folder.path());
  }();
  return dictionary;
}

}  // namespace tavrin::test
