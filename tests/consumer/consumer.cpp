// A program that uses tavrin the way a user's program does: only <tavrin/tavrin.h>, built against
// an installed tavrin or a tavrin added with add_subdirectory.
#include <tavrin/tavrin.h>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
  try {
    const tavrin::Dictionary dictionary =
        argc > 1 ? tavrin::Dictionary::load(argv[1]) : tavrin::Dictionary::loadDefault();
    tavrin::Segmenter segmenter(dictionary);
    tavrin::Items items;
    segmenter.segment("中国人民银行发布公告", items);
    for (std::string_view word : items.words) std::printf("%.*s ", int(word.size()), word.data());
    std::printf("|");
    for (const tavrin::Token& t : segmenter.tokenize("銀行", {tavrin::TokenMode::Query})) {
      std::printf(" %.*s@%zu-%zu", int(t.text.size()), t.text.data(), t.start, t.end);
    }
    std::printf("\n");
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "consumer: %s\n", e.what());
    return 1;
  }
}
