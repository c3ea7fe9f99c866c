// Fuzzes the word store. The first byte chooses what the rest is:
//   even: a word list (UTF-8 or GBK by the list's rule). Its words are gathered and built into a
//         store, which must find every one of them, and at every position of the list's own text
//         (decoded, folded) exactly the listed words that start there;
//   odd:  a words.dat file. Reading it must never crash or read outside what it holds; a file it
//         accepts must answer walks over any text without fault.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "dictionary/word_list.h"
#include "dictionary/word_store.h"
#include "dictionary/word_store_file.h"
#include "dictionary/word_store_lists.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "word_store_fuzz: %s\n", what);
  std::abort();
}

constexpr std::size_t kLongest = 16;

void fuzzList(std::string_view bytes) {
  using namespace tavrin;
  StoreWordGatherer gatherer;
  gatherer.addList(bytes, Encoding::Gbk);
  std::vector<StoreWord> words = gatherer.take();
  std::unordered_set<std::u16string> texts;
  std::u16string all;
  for (const StoreWord& w : words) {
    texts.insert(w.text);
    all += w.text;
    all += u'\n';
  }
  const WordStore store = WordStore::fromWords(std::move(words), 1000);
  if (store.size() != texts.size()) fail("the store holds another count of words");
  for (const std::u16string& t : texts) {
    if (!store.contains(t)) fail("a listed word is not found");
  }
  WordHit hits[kLongest];
  // The first positions only: inputs may grow as long as the file seed (128 KB).
  for (std::size_t at = 0; at < all.size() && at < 2048; ++at) {
    const std::size_t n = store.wordsAt(all, at, kLongest, hits);
    std::size_t k = 0;
    for (std::size_t len = 1; len <= kLongest && at + len <= all.size(); ++len) {
      if (!texts.contains(all.substr(at, len))) continue;
      if (k >= n || hits[k].length != len) fail("a word that starts here is not given");
      ++k;
    }
    if (k != n) fail("a text no list holds is given as a word");
  }
}

void fuzzFile(std::string_view bytes) {
  using namespace tavrin;
  static const std::string file = [] {
    char name[] = "/tmp/word_store_fuzz-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) fail("cannot make a scratch file");
    ::close(fd);
    return std::string(name);
  }();
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // The identity of the file itself, so that the fuzzer reaches past it: the stamp and inputs
  // fields as they are.
  WordStoreIdentity identity;
  if (bytes.size() >= 32) {
    std::copy(bytes.begin() + 8, bytes.begin() + 24, identity.pair.bytes.begin());
    std::memcpy(&identity.inputs, bytes.data() + 24, sizeof identity.inputs);
  }
  const WordStoreRead read = readWordStoreFile(file, identity);
  if (!read.store) return;
  WordHit hits[kLongest];
  std::u16string text;
  // The file's first bytes as text: enough to walk every cell near the root.
  for (std::size_t i = 0; i + 1 < bytes.size() && text.size() < 1024; i += 2) {
    text.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) |
                                         static_cast<uint8_t>(bytes[i + 1]) << 8));
  }
  for (std::size_t at = 0; at < text.size(); ++at) read.store->wordsAt(text, at, kLongest, hits);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 1) {
    fuzzFile(bytes);
  } else {
    fuzzList(bytes);
  }
  return 0;
}
