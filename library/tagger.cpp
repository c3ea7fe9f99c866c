/*
 * Turns UTF-8 text into words with byte and character offsets, tagged or plain. Both kinds of call
 * go through Tagger::State::run, which decodes the input to UTF-16 while noting where each unit
 * came from, folds it, lets the cutter work on both forms, and maps the resulting spans back to
 * the input. The buffers stay in the State, so a later call overwrites what an earlier one left
 * there.
 */
#include <memory>

#include "library/dictionary_data.h"
#include "library/tagger_state.h"
#include "tavrin/keywords.h"
#include "text/token_fold.h"

namespace tavrin {

namespace {

// Decodes UTF-8 into `out`, each byte that starts no valid sequence as U+FFFD, and writes in
// `byteOf` the byte offset where each code unit's character starts (both units of a pair at its
// first byte), with the input's size after the last.
void decodeWithOffsets(std::string_view bytes, std::u16string& out, std::vector<uint32_t>& byteOf) {
  out.clear();
  byteOf.clear();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned c = p[i];
    char32_t cp = 0xFFFD;
    std::size_t length = 1;
    // The bound is tested before the byte is read, so a sequence cut off by the end of the input
    // fails here and its first byte becomes U+FFFD.
    const auto trail = [&](std::size_t k) { return i + k < n && (p[i + k] & 0xC0) == 0x80; };
    if (c < 0x80) {
      cp = c;
    } else if (c >= 0xC2 && c < 0xE0 && trail(1)) {
      cp = ((c & 0x1F) << 6) | (p[i + 1] & 0x3F);
      length = 2;
    } else if (c >= 0xE0 && c < 0xF0 && trail(1) && trail(2)) {
      const char32_t v = ((c & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F);
      // Overlong forms and encoded surrogates keep U+FFFD and length 1: E0 80 80 gives v = 0, so
      // it yields three U+FFFD, one a byte.
      if (v >= 0x800 && (v < 0xD800 || v > 0xDFFF)) {
        cp = v;
        length = 3;
      }
    } else if (c >= 0xF0 && c < 0xF5 && trail(1) && trail(2) && trail(3)) {
      const char32_t v = ((c & 0x07) << 18) | ((p[i + 1] & 0x3F) << 12) | ((p[i + 2] & 0x3F) << 6) |
                         (p[i + 3] & 0x3F);
      if (v >= 0x10000 && v <= 0x10FFFF) {
        cp = v;
        length = 4;
      }
    }
    // F0 9F 98 80 is U+1F600: less 0x10000 that is 0xF600, which splits into D83D and DE00, both
    // given the offset of the F0.
    if (cp >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
      byteOf.push_back(static_cast<uint32_t>(i));
      byteOf.push_back(static_cast<uint32_t>(i));
    } else {
      out.push_back(static_cast<char16_t>(cp));
      byteOf.push_back(static_cast<uint32_t>(i));
    }
    i += length;
  }
  byteOf.push_back(static_cast<uint32_t>(n));
}

CutSources sourcesOf(const Dictionary::Data& data) {
  CutSources sources;
  sources.table = &data.table;
  sources.userTags = data.userWords ? &data.userWords->tags() : nullptr;
  sources.tags = &data.speech->tags();
  sources.posModel = data.speech->model();
  sources.charModel = data.table.charModel.get();
  return sources;
}

}  // namespace

// The pointers from sourcesOf are not owning; `dictionary` is declared before `cutter`, so it is
// made first and destroyed last.
Tagger::State::State(const Dictionary& d) : dictionary(d), cutter(sourcesOf(*d.data_)) {}

void Tagger::State::run(std::string_view input, bool hmm, bool tags, std::vector<TaggedWord>& out) {
  // Offsets are kept as uint32_t, and the input's size is itself stored as the last one. The check
  // comes before anything is written, so `out` is unchanged when it throws.
  if (input.size() >= UINT32_MAX) {
    throw std::length_error("tavrin: a text to tag must be shorter than 4 GB");
  }
  decodeWithOffsets(input, text, byteOf);
  foldForTokensInto(text, folded);
  if (tags) {
    cutter.tag(text, folded, hmm, words);
  } else {
    cutter.cut(text, folded, hmm, words);
  }
  out.clear();
  out.reserve(words.size());
  std::size_t chars = 0;
  std::size_t unit = 0;  // the unit `chars` counts up to
  // Counts characters up to unit `to`, a low surrogate after a high one adding nothing. The count
  // only moves forward, so the whole text is walked at most once, but offsets must be asked for in
  // ascending order: start before end, word after word.
  const auto charsTo = [&](std::size_t to) {
    for (; unit < to; ++unit) {
      const char16_t u = text[unit];
      if (!(u >= 0xDC00 && u < 0xE000 && unit > 0 && text[unit - 1] >= 0xD800 &&
            text[unit - 1] < 0xDC00)) {
        ++chars;
      }
    }
    return chars;
  };
  for (const CutWord& w : words) {
    TaggedWord t;
    t.start = byteOf[w.start];
    t.end = byteOf[w.end];
    // Taken from the input's own bytes, so a word holding invalid bytes comes back as it was
    // given, not with U+FFFD.
    t.word = input.substr(t.start, t.end - t.start);
    t.tag = w.tag;
    t.charStart = charsTo(w.start);
    t.charEnd = charsTo(w.end);
    out.push_back(t);
  }
}

Tagger::Tagger(const Dictionary& dictionary) : state_(std::make_unique<State>(dictionary)) {}
Tagger::~Tagger() = default;
Tagger::Tagger(Tagger&&) noexcept = default;
Tagger& Tagger::operator=(Tagger&&) noexcept = default;

void Tagger::tag(std::string_view text, std::vector<TaggedWord>& out, bool hmm) {
  state_->run(text, hmm, true, out);
}

std::vector<TaggedWord> Tagger::tag(std::string_view text, bool hmm) {
  std::vector<TaggedWord> out;
  state_->run(text, hmm, true, out);
  return out;
}

void Tagger::cut(std::string_view text, std::vector<TaggedWord>& out, bool hmm) {
  state_->run(text, hmm, false, out);
}

const Dictionary& Tagger::dictionary() const {
  return state_->dictionary;
}

}  // namespace tavrin
