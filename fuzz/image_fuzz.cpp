// Fuzzes the dictionary loader with damaged images: the input is a list of patches (offset, value)
// applied to the images of a small valid dictionary, plus the lengths to cut the files to. What
// must hold: the load either refuses the folder with a DictionaryError, or gives a table in which
// every chain from a bucket head ends within the nodes in use, and every lookup returns.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dictionary/files.h"
#include "dictionary/table.h"

namespace {

using namespace tavrin;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "image_fuzz: %s\n", what);
  std::abort();
}

struct Images {
  std::string heads, nodes;
};

// The images of a table built from a few words, made once.
const Images& validImages() {
  static const Images images = [] {
    DictionaryTable table;
    for (const char16_t* w : {u"中国", u"人民", u"银行", u"人民银行", u"发布", u"公告"}) {
      table.hm(w, wordTag);
    }
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tavrin-image-fuzz-" + std::to_string(getpid()));
    writeDictionaryImages(table, dir);
    Images out;
    for (auto [name, bytes] : {std::pair{"m.dat", &out.heads}, std::pair{"key.dat", &out.nodes}}) {
      std::ifstream in(dir / name, std::ios::binary);
      bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove_all(dir);
    return out;
  }();
  return images;
}

const std::filesystem::path& folder() {
  static const std::filesystem::path dir = [] {
    const std::filesystem::path d = std::filesystem::temp_directory_path() /
                                    ("tavrin-image-fuzz-load-" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    std::ofstream(d / "dic.txt");  // empty: the images alone are under test
    return d;
  }();
  return dir;
}

void write(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

uint32_t take32(const uint8_t*& p, const uint8_t* end) {
  uint32_t v = 0;
  for (int k = 0; k < 4 && p < end; ++k) v |= uint32_t{*p++} << (8 * k);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Images images = validImages();
  const uint8_t* p = data;
  const uint8_t* const end = data + size;
  // Byte 0: which cuts to make; then patches of 1 byte file + 4 bytes offset + 4 bytes value.
  const uint8_t cuts = p < end ? *p++ : 0;
  while (end - p >= 9) {
    std::string& image = (*p++ & 1) ? images.nodes : images.heads;
    const uint32_t offset = take32(p, end) % static_cast<uint32_t>(image.size());
    const uint32_t value = take32(p, end);
    for (int k = 0; k < 4 && offset + k < image.size(); ++k) {
      image[offset + k] = static_cast<char>(value >> (8 * k));
    }
  }
  if (cuts & 1) images.heads.resize(images.heads.size() - 1 - cuts / 4);
  if (cuts & 2) images.nodes.resize(images.nodes.size() - 1 - cuts / 4);
  write(folder() / "m.dat", images.heads);
  write(folder() / "key.dat", images.nodes);

  static DictionaryTable table;
  try {
    loadDictionary(table, folder());
  } catch (const DictionaryError&) {
    return 0;  // refused cleanly
  }
  const int32_t used = table.keyNodeCount;
  if (used < 0 || used > kKeyNodeCapacity) fail("a node count outside the table loaded");
  for (int32_t b = 1; b <= kBucketCount; ++b) {
    int32_t steps = 0;
    for (int32_t n = table.bucketHeads[b]; n > 0; n = table.keyNodes[n].next) {
      if (n > used) fail("a chain reaches beyond the nodes in use");
      if (++steps > used) fail("a chain does not end");
    }
  }
  table.hmx(u"中国", wordTag);
  table.hmx(u"不在", wordTag);
  return 0;
}
