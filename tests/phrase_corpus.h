// Text for the phrase tests of the library and of the FTS5 tokenizer: real lines (the shipped
// sample, and the first lines of the file named in TAVRIN_TEXT when it is set) and lines strung
// together from their dictionary words at fixed seeds, with what a phrase can match in each.
#pragma once

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/tavrin.h"

namespace tavrin::test {

// The normalised text of a line as code points, with the runs of Han characters marked.
struct Line {
  std::u32string text;
  std::vector<bool> han;
};

inline std::u32string toUtf32(const std::string& s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (std::size_t k = 1; k < n && i + k < s.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    out += cp;
    i += n;
  }
  return out;
}

inline std::string toUtf8(std::u32string_view s) {
  std::string out;
  for (const char32_t c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

inline bool isHanCharacter(char32_t c) {
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0xF900 && c <= 0xFAFF) || c == 0x3005 || c == 0x3007;
}

// Letters and digits of the scripts the test texts hold, which make runs of their own.
inline bool isRunCharacter(char32_t c) {
  return (c < 0x80 && std::isalnum(static_cast<int>(c))) ||
         (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0x370 && c <= 0x4FF) ||
         (c >= 0x3040 && c <= 0x30FF && c != 0x30FB) || (c >= 0xAC00 && c <= 0xD7AF) ||
         (c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF3A) ||
         (c >= 0xFF41 && c <= 0xFF5A);
}

inline Line lineOf(const std::string& text) {
  Line line{toUtf32(normalise(text)), {}};
  for (const char32_t c : line.text) line.han.push_back(isHanCharacter(c));
  return line;
}

// What a phrase can match: the line's Han characters in order, each run of other letters or
// digits as one character that no query holds, and the separators between runs left out (a
// phrase goes across them, as in every search engine).
inline std::string unitsOf(const Line& line) {
  std::u32string units;
  for (std::size_t i = 0; i < line.text.size(); ++i) {
    if (line.han[i]) {
      units += line.text[i];
    } else if (isRunCharacter(line.text[i]) &&
               (i == 0 || line.han[i - 1] || !isRunCharacter(line.text[i - 1]))) {
      units += U'\x01';
    }
  }
  return toUtf8(units);
}

// A dictionary word occurring in a line: code points [start, end), inside one Han run that the
// splitter does not cut (the first 38 characters of each run).
struct Occurrence {
  std::size_t start, end;
};

inline std::vector<Occurrence> wordsOf(const Dictionary& dictionary, const Line& line) {
  std::vector<Occurrence> out;
  std::size_t runStart = 0;
  for (std::size_t i = 0; i < line.text.size(); ++i) {
    if (!line.han[i]) continue;
    if (i == 0 || !line.han[i - 1]) runStart = i;
    for (std::size_t length = 2; length <= 12 && i + length <= line.text.size(); ++length) {
      if (!line.han[i + length - 1] || i + length - runStart > 38) break;
      if (dictionary.contains(toUtf8(line.text.substr(i, length)))) {
        out.push_back({i, i + length});
      }
    }
  }
  return out;
}

inline std::vector<std::string> realAndGeneratedLines(const Dictionary& dictionary) {
  std::vector<std::string> lines;
  // The shipped sample, and the first lines of the file named in TAVRIN_TEXT when it is set (for a
  // run over a larger corpus, such as bench/make-corpus prose).
  const char* more = std::getenv("TAVRIN_TEXT");
  for (const char* path : {TAVRIN_SAMPLE_TEXT, more}) {
    if (path == nullptr) continue;
    std::ifstream in(path);
    std::string line;
    for (int n = 0; n < 2000 && std::getline(in, line); ++n) lines.push_back(line);
  }
  // Generated: dictionary words of the real lines strung together at random, so that words meet
  // in combinations that real text seldom has.
  std::vector<std::string> words;
  for (const std::string& l : lines) {
    const Line line = lineOf(l);
    for (const Occurrence& o : wordsOf(dictionary, line)) {
      words.push_back(toUtf8(line.text.substr(o.start, o.end - o.start)));
    }
  }
  // Now and then a separator or a run of another kind between two words.
  const char* const between[] = {"，", " ", "、", "a", "37", "。"};
  std::mt19937 rng(19);
  std::uniform_int_distribution<std::size_t> pick(0, words.size() - 1), count(2, 8), gap(0, 23);
  for (int n = 0; n < 2000 && !words.empty(); ++n) {
    std::string text;
    for (std::size_t k = count(rng); k > 0; --k) {
      text += words[pick(rng)];
      if (const std::size_t g = gap(rng); g < std::size(between)) text += between[g];
    }
    lines.push_back(text);
  }
  return lines;
}

}  // namespace tavrin::test
