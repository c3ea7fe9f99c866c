// What the in-process benchmarks read: a corpus file of bench/corpus/ (made by bench/make-corpus),
// its lines normalised as the segment command hands them over, and the shipped dictionary that the
// build puts beside the executables, with its fast lookup built. Each is read once per process.
//
// Ownership: what they return lives until the process ends. Thread safety: call them from the
// benchmark's main thread.
#pragma once

#include <cstddef>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dictionary/files.h"
#include "dictionary/table.h"
#include "segmenter/splitter.h"
#include "segmenter/state.h"
#include "text/codec.h"
#include "text/ftoj.h"
#include "text/lowercase.h"

namespace tavrin::bench {

struct CorpusLines {
  std::vector<std::u16string> lines;  // normalised
  std::size_t utf8Bytes = 0;          // of the lines as read, without their line ends
  std::string error;                  // why the file could not be read; empty when it was
};

// The lines of bench/corpus/NAME.
inline const CorpusLines& corpusLines(const std::string& name) {
  static std::map<std::string, CorpusLines> corpora;
  auto found = corpora.find(name);
  if (found != corpora.end()) return found->second;
  return corpora[name] = [&] {
    CorpusLines out;
    const std::string path = std::string(TAVRIN_BENCH_DIR) + "/corpus/" + name;
    std::ifstream in(path);
    if (!in) {
      out.error = path + " not found; build it with bench/make-corpus tech (or prose)";
      return out;
    }
    for (std::string line; std::getline(in, line);) {
      out.utf8Bytes += line.size();
      std::u16string text = utf8ToUtf16(line);
      FToJInPlace(text);
      lowerCaseInPlace(text);
      out.lines.push_back(std::move(text));
    }
    return out;
  }();
}

struct QueuedRuns {
  std::vector<std::u16string> runs;  // the queued Han runs of every line, in text order
  std::size_t positions = 0;         // the characters of those runs
  std::string error;                 // the corpus's error, when it could not be read
};

// The runs that the run splitter queues for the word matcher over bench/corpus/NAME, gathered
// once.
inline const QueuedRuns& queuedRuns(const std::string& name) {
  static std::map<std::string, QueuedRuns> all;
  if (auto found = all.find(name); found != all.end()) return found->second;
  QueuedRuns out;
  const CorpusLines& corpus = corpusLines(name);
  out.error = corpus.error;
  SegmentState state;
  for (const std::u16string& text : corpus.lines) {
    bsa(state, text);
    for (std::size_t i = 1; i <= state.runQueueCount(); ++i) {
      out.runs.emplace_back(state.runQueue(i));
      out.positions += state.runQueue(i).size();
    }
  }
  return all[name] = std::move(out);
}

// The shipped dictionary; null, with `error` saying why, when it cannot be loaded.
inline const DictionaryTable* shippedDictionary(std::string& error) {
  static std::string loadError;
  static const std::unique_ptr<DictionaryTable> table = [] {
    auto t = std::make_unique<DictionaryTable>();
    try {
      loadDictionary(*t, TAVRIN_DIC_DIR);
      t->buildFastLookup();
    } catch (const DictionaryError& e) {
      loadError = std::string(e.what()) + " (the build makes the shipped dictionary in " +
                  TAVRIN_DIC_DIR + ")";
      t.reset();
    }
    return t;
  }();
  error = loadError;
  return table.get();
}

}  // namespace tavrin::bench
