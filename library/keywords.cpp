#include "tavrin/keywords.h"

#include <algorithm>
#include <cfloat>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "dictionary/word_list.h"
#include "library/dictionary_data.h"
#include "library/tagger_state.h"
#include "text/codec.h"

namespace tavrin {

namespace {

// Keywords are counted by their word, or with tags by word and tag: the key joins them with a
// byte that UTF-8 text never holds.
constexpr char kTagSeparator = '\xFF';

std::string keyOf(const TaggedWord& w, bool withTags) {
  std::string key(w.word);
  if (withTags) {
    key += kTagSeparator;
    key += w.tag;
  }
  return key;
}

Keyword keywordOf(const std::string& key, double weight) {
  Keyword k;
  const std::size_t separator = key.find(kTagSeparator);
  k.word = key.substr(0, separator);
  if (separator != std::string::npos) k.tag = key.substr(separator + 1);
  k.weight = weight;
  return k;
}

bool isSpaceAt(std::string_view s, std::size_t i, std::size_t& length) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c == ' ' || (c >= '\t' && c <= '\r')) {
    length = 1;
    return true;
  }
  // U+00A0 and U+3000, the spaces that Chinese text holds besides ASCII ones.
  if (s.substr(i, 2) == "\xC2\xA0") {
    length = 2;
    return true;
  }
  if (s.substr(i, 3) == "\xE3\x80\x80") {
    length = 3;
    return true;
  }
  return false;
}

// The number of characters of the word once trimmed of spaces (jieba's len(w.strip())).
std::size_t trimmedLength(std::string_view w) {
  std::size_t length = 0;
  while (!w.empty() && isSpaceAt(w, 0, length)) w.remove_prefix(length);
  for (std::size_t i = w.size(); i > 0;) {
    std::size_t start = i - 1;
    while (start > 0 && (static_cast<unsigned char>(w[start]) & 0xC0) == 0x80) --start;
    if (!isSpaceAt(w, start, length) || start + length != i) break;
    w.remove_suffix(w.size() - start);
    i = start;
  }
  std::size_t count = 0;
  for (const char c : w) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

std::string lowerAscii(std::string_view w) {
  std::string s(w);
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// Stable order of heaviest first, as Python's sorted(reverse=True) leaves equal weights; the
// keyword of each index kept is made by keyAt (only those given are made).
template <typename KeyAt>
std::vector<Keyword> heaviestFirst(const std::vector<double>& weights, std::size_t count,
                                   KeyAt keyAt) {
  std::vector<std::size_t> order(weights.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return weights[a] > weights[b]; });
  if (count != 0 && order.size() > count) order.resize(count);
  std::vector<Keyword> out;
  out.reserve(order.size());
  for (const std::size_t i : order) out.push_back(keywordOf(keyAt(i), weights[i]));
  return out;
}

}  // namespace

const std::vector<std::string>& defaultKeywordStopWords() {
  static const std::vector<std::string> words = {
      "the",  "of",   "is", "and",  "to",   "in",  "that", "we",   "for",   "an",  "are",
      "by",   "be",   "as", "on",   "with", "can", "if",   "from", "which", "you", "it",
      "this", "then", "at", "have", "all",  "not", "one",  "has",  "or"};
  return words;
}

struct KeywordExtractor::State {
  explicit State(const Dictionary& dictionary)
      : tagger(dictionary),
        stopWords(defaultKeywordStopWords().begin(), defaultKeywordStopWords().end()) {
    // The table of the folder, shared; a table set later is this extractor's own.
    idf =
        std::shared_ptr<const IdfTable>(dictionary.data_->speech, &dictionary.data_->speech->idf());
  }
  // Whether the word, in lower case, is a stop word; a word without capitals is asked as it is.
  bool stop(std::string_view word) const {
    const bool capitals =
        std::any_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    return capitals ? stopWords.contains(lowerAscii(word))
                    : stopWords.find(word) != stopWords.end();
  }

  Tagger tagger;
  std::shared_ptr<const IdfTable> idf;
  std::unordered_set<std::string, TextKeyHash, std::equal_to<>> stopWords;
  std::vector<TaggedWord> words;
};

KeywordExtractor::KeywordExtractor(const Dictionary& dictionary)
    : state_(std::make_unique<State>(dictionary)) {}
KeywordExtractor::~KeywordExtractor() = default;
KeywordExtractor::KeywordExtractor(KeywordExtractor&&) noexcept = default;
KeywordExtractor& KeywordExtractor::operator=(KeywordExtractor&&) noexcept = default;

void KeywordExtractor::setIdfFile(const std::filesystem::path& file) {
  state_->idf = std::make_shared<const IdfTable>(IdfTable::read(readFileBytes(file), file));
}

void KeywordExtractor::addStopWords(const std::filesystem::path& file) {
  const std::string bytes = readFileBytes(file);
  if (!utf8ToUtf16Strict(bytes)) {
    throw DictionaryError(file.string() + ": not valid UTF-8; stop words are read as UTF-8");
  }
  std::size_t at = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (at < bytes.size()) {
    std::size_t end = std::min(bytes.find('\n', at), bytes.size());
    std::string_view line(bytes.data() + at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    state_->stopWords.emplace(line);
  }
}

void KeywordExtractor::addStopWord(std::string_view word) {
  state_->stopWords.emplace(word);
}

std::vector<Keyword> KeywordExtractor::tfidf(std::string_view text, const KeywordOptions& options) {
  State& s = *state_;
  const bool byTags = !options.allowedTags.empty();
  const bool withTags = byTags && options.withTags;
  if (byTags) {
    s.tagger.tag(text, s.words, true);
  } else {
    s.tagger.cut(text, s.words, true);
  }
  // Counted by word (and tag), views into the text and the tags, in the order first met.
  struct WordAndTag {
    std::string_view word;
    std::string_view tag;
    bool operator==(const WordAndTag&) const = default;
  };
  struct WordAndTagHash {
    std::size_t operator()(const WordAndTag& k) const {
      return std::hash<std::string_view>{}(k.word) * 31 + std::hash<std::string_view>{}(k.tag);
    }
  };
  std::unordered_map<WordAndTag, std::size_t, WordAndTagHash> index;
  std::vector<WordAndTag> met;
  std::vector<double> counts;
  for (const TaggedWord& w : s.words) {
    if (byTags && std::find(options.allowedTags.begin(), options.allowedTags.end(), w.tag) ==
                      options.allowedTags.end()) {
      continue;
    }
    if (trimmedLength(w.word) < 2 || s.stop(w.word)) continue;
    const WordAndTag key{w.word, withTags ? w.tag : std::string_view()};
    const auto [at, added] = index.try_emplace(key, met.size());
    if (added) {
      met.push_back(key);
      counts.push_back(0.0);
    }
    counts[at->second] += 1.0;
  }
  double total = 0;
  for (const double c : counts) total += c;
  for (std::size_t i = 0; i < met.size(); ++i) {
    const auto found = s.idf->idf.find(met[i].word);
    const double idf = found == s.idf->idf.end() ? s.idf->median : found->second;
    counts[i] *= idf / total;
  }
  return heaviestFirst(counts, options.count, [&](std::size_t i) {
    return withTags ? std::string(met[i].word) + kTagSeparator + std::string(met[i].tag)
                    : std::string(met[i].word);
  });
}

std::vector<Keyword> KeywordExtractor::textRank(std::string_view text,
                                                const KeywordOptions& options) {
  static const std::vector<std::string> kDefaultTags = {"ns", "n", "vn", "v"};
  State& s = *state_;
  const std::vector<std::string>& allowed =
      options.allowedTags.empty() ? kDefaultTags : options.allowedTags;
  const bool withTags = options.withTags;
  s.tagger.tag(text, s.words, true);
  const std::size_t n = s.words.size();
  std::vector<char> kept(n);
  for (std::size_t i = 0; i < n; ++i) {
    const TaggedWord& w = s.words[i];
    kept[i] = std::find(allowed.begin(), allowed.end(), w.tag) != allowed.end() &&
              trimmedLength(w.word) >= 2 && !s.stop(w.word);
  }
  // Links of each kept word to the kept words among the next four, counted, in the order found.
  constexpr std::size_t kSpan = 5;
  std::unordered_map<std::string, std::size_t> nodeIndex;
  std::vector<std::string> nodes;
  const auto node = [&](const TaggedWord& w) {
    std::string key = keyOf(w, withTags);
    const auto [at, added] = nodeIndex.try_emplace(key, nodes.size());
    if (added) nodes.push_back(std::move(key));
    return at->second;
  };
  std::vector<std::size_t> wordNode(n, 0);
  std::unordered_map<uint64_t, std::size_t> linkIndex;
  struct Link {
    std::size_t from, to;
    double count;
  };
  std::vector<Link> links;
  // Nodes are numbered in the order jieba's graph meets them: both ends of each link in turn.
  std::vector<std::size_t> firstSeen;
  for (std::size_t i = 0; i < n; ++i) {
    if (!kept[i]) continue;
    for (std::size_t j = i + 1; j < i + kSpan && j < n; ++j) {
      if (!kept[j]) continue;
      const std::size_t a = node(s.words[i]);
      const std::size_t b = node(s.words[j]);
      const uint64_t key = (uint64_t{a} << 32) | b;
      const auto [at, added] = linkIndex.try_emplace(key, links.size());
      if (added) links.push_back({a, b, 0.0});
      links[at->second].count += 1.0;
    }
  }
  // The graph in jieba's order: the nodes as its edges meet them, each node's edges in order.
  std::vector<std::size_t> graphOrder;
  std::vector<int64_t> graphIndex(nodes.size(), -1);
  std::vector<std::vector<std::pair<std::size_t, double>>> edges;
  const auto graphNode = [&](std::size_t v) {
    if (graphIndex[v] < 0) {
      graphIndex[v] = static_cast<int64_t>(graphOrder.size());
      graphOrder.push_back(v);
      edges.emplace_back();
    }
    return static_cast<std::size_t>(graphIndex[v]);
  };
  for (const Link& l : links) {
    const std::size_t a = graphNode(l.from);
    const std::size_t b = graphNode(l.to);
    edges[a].push_back({b, l.count});
    edges[b].push_back({a, l.count});
  }
  const std::size_t g = graphOrder.size();
  std::vector<double> rank(g, 1.0 / (g == 0 ? 1.0 : static_cast<double>(g)));
  std::vector<double> outSum(g, 0.0);
  for (std::size_t v = 0; v < g; ++v) {
    for (const auto& [to, w] : edges[v]) outSum[v] += w;
  }
  // Updated in place, in the order of the words (by their UTF-8 bytes, which is that of their
  // code points), as jieba does for a stable result.
  std::vector<std::size_t> sorted(g);
  for (std::size_t v = 0; v < g; ++v) sorted[v] = v;
  const auto wordOf = [&](std::size_t v) {
    const std::string& key = nodes[graphOrder[v]];
    return std::string_view(key.data(), std::min(key.find(kTagSeparator), key.size()));
  };
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](std::size_t a, std::size_t b) { return wordOf(a) < wordOf(b); });
  constexpr double kDamping = 0.85;
  for (int round = 0; round < 10; ++round) {
    for (const std::size_t v : sorted) {
      double sum = 0;
      for (const auto& [to, w] : edges[v]) sum += w / outSum[to] * rank[to];
      rank[v] = (1 - kDamping) + kDamping * sum;
    }
  }
  double lowest = DBL_MAX;
  double highest = DBL_MIN;
  for (const double r : rank) {
    if (r < lowest) lowest = r;
    if (r > highest) highest = r;
  }
  std::vector<std::string> keys;
  keys.reserve(g);
  for (std::size_t v = 0; v < g; ++v) {
    rank[v] = (rank[v] - lowest / 10.0) / (highest - lowest / 10.0);
    keys.push_back(nodes[graphOrder[v]]);
  }
  return heaviestFirst(rank, options.count, [&](std::size_t v) { return keys[v]; });
}

}  // namespace tavrin
