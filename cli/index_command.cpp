// `tavrin index [FILE...]`: every input line is a document, numbered from 1 across all inputs; it
// is segmented as `tavrin segment` segments it and each of its items (the word-phase items, then
// the runs) is added to a word-occurrence index under the document's number. Then, for every
// -q WORD, one line gives the word, its occurrences and its postings' document numbers in order;
// without -q, the numbers of documents, entries and postings. --json writes JSON objects instead.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/dictionary_option.h"
#include "cli/document_pipeline.h"
#include "cli/document_reader.h"
#include "cli/document_segmenter.h"
#include "cli/input_options.h"
#include "cli/output_format.h"
#include "cli/text_decoder.h"
#include "dictionary/text_codec.h"
#include "frontend/segment_command.h"
#include "index/word_index.h"

namespace tavrin::cli {

namespace {

struct IndexOptions {
  InputOptions input;
  std::vector<std::string> queries;
  std::string dic;
  bool json = false;
};

// The items of a batch travel from the segmenting threads to the one thread that fills the index
// packed into the batch's byte buffer: per document its item count, then per item its length in
// code units and the code units themselves.
void appendUnsigned(std::string& out, uint32_t value) {
  char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  out.append(bytes, sizeof value);
}

class PackedReader {
 public:
  explicit PackedReader(std::string_view bytes) : bytes_(bytes) {}
  uint32_t readUnsigned() {
    uint32_t value;
    std::memcpy(&value, bytes_.data() + at_, sizeof value);
    at_ += sizeof value;
    return value;
  }
  // Copies the next n code units into `unit` (reused, so it does not allocate once grown).
  void readUnits(uint32_t n, std::u16string& units) {
    units.resize(n);
    std::memcpy(units.data(), bytes_.data() + at_, std::size_t{n} * sizeof(char16_t));
    at_ += std::size_t{n} * sizeof(char16_t);
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

void packItems(std::string& out, const SegmentState& state) {
  appendUnsigned(out, static_cast<uint32_t>(state.resultCount() + state.runCount()));
  forEachItem(state, [&out](std::u16string_view item) {
    // Items are pieces of one 32-bit-length line at most; a longer one cannot be packed.
    if (item.size() > std::numeric_limits<uint32_t>::max()) {
      throw std::length_error("an item of more than 4294967295 code units");
    }
    appendUnsigned(out, static_cast<uint32_t>(item.size()));
    out.append(reinterpret_cast<const char*>(item.data()), item.size() * sizeof(char16_t));
  });
}

// The document numbers are the index's pids, 32-bit signed like every number in it.
int32_t documentNumber(uint64_t n) {
  if (n > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
    throw IndexFullError("more than 2147483647 documents; the index numbers them in 32 bits");
  }
  return static_cast<int32_t>(n);
}

// One line per query: WORD, TAB, occurrences, TAB, the document numbers separated by one space.
// A query is looked up as documents are indexed: traditional characters simplified, lower-cased,
// spaces trimmed.
void appendQueryResult(std::string& out, const WordIndex& index, const std::string& query,
                       bool json) {
  const int32_t entry = index.find(normaliseText(utf8ToUtf16(query)));
  const int32_t occurrences = entry > 0 ? index.wordEntries()[entry].occurrences : 0;
  if (json) {
    out += "{\"word\":";
    appendJsonString(out, utf8ToUtf16(query));
    out += ",\"occurrences\":" + std::to_string(occurrences) + ",\"documents\":[";
  } else {
    out += query;
    out += '\t' + std::to_string(occurrences) + '\t';
  }
  bool first = true;
  for (int32_t pid : index.postingsOf(entry)) {
    if (!first) out += json ? ',' : ' ';
    first = false;
    out += std::to_string(pid);
  }
  out += json ? "]}\n" : "\n";
}

void appendCounts(std::string& out, const WordIndex& index, uint64_t documents, bool json) {
  const std::string d = std::to_string(documents);
  const std::string e = std::to_string(index.wordEntryCount());
  const std::string p = std::to_string(index.postingCount());
  if (json) {
    out += "{\"documents\":" + d + ",\"entries\":" + e + ",\"postings\":" + p + "}\n";
  } else {
    out += "documents\t" + d + "\nentries\t" + e + "\npostings\t" + p + "\n";
  }
}

int runIndex(const IndexOptions& options) {
  const std::unique_ptr<DictionaryTable> dictionary = loadCommandDictionary(options.dic);
  if (!dictionary) return kDictionaryExitStatus;
  DocumentReader reader(options.input.files);
  auto index = std::make_unique<WordIndex>();
  uint64_t documents = 0;
  uint64_t badLines = 0;

  const PipelineOptions pipeline = pipelineOptions(options.input);
  auto work = [](DocumentSegmenter& segmenter, DocumentBatch& batch) {
    for (std::size_t i = 0; i < batch.size(); ++i) {
      if (segmenter.segmentBytes(batch.line(i))) ++batch.linesWithBadBytes;
      packItems(batch.output, segmenter.state());
    }
  };
  std::u16string item;
  auto emit = [&](DocumentBatch& batch) {
    PackedReader packed(batch.output);
    for (std::size_t i = 0; i < batch.size(); ++i) {
      const int32_t pid = documentNumber(batch.firstDocument + i);
      for (uint32_t n = packed.readUnsigned(); n > 0; --n) {
        packed.readUnits(packed.readUnsigned(), item);
        index->whm(item, pid);
      }
    }
    documents = batch.firstDocument + batch.size() - 1;
  };
  try {
    badLines = runDocumentPipeline(reader, *dictionary, pipeline, work, emit);
  } catch (const std::exception& e) {
    reader.finishProgress();
    std::fprintf(stderr, "tavrin: index: %s\n", e.what());
    return 1;
  }
  reader.finishProgress();
  warnBadLines(badLines, options.input.encoding);

  std::string out;
  if (options.queries.empty()) {
    appendCounts(out, *index, documents, options.json);
  } else {
    for (const std::string& query : options.queries) {
      appendQueryResult(out, *index, query, options.json);
    }
  }
  // main() reports output that could not be written.
  std::fwrite(out.data(), 1, out.size(), stdout);
  return reader.failed() ? 1 : 0;
}

}  // namespace

void addIndexCommand(CLI::App& app, int& exitStatus) {
  auto options = std::make_shared<IndexOptions>();
  CLI::App* command =
      app.add_subcommand("index", "Index documents, then count them or look words up");
  command->footer(
      "Every input line is a document, numbered from 1 across all inputs, and "
      "every item that `tavrin segment` gives for it (the words found, then the runs) is added "
      "to a word-occurrence index under its number. Then, for each -q WORD, print one line "
      "\"WORD<TAB>OCCURRENCES<TAB>DOCUMENTS\": how many times the word was added, and the number "
      "of the document of each addition in order, separated by one space (a document appears "
      "once for every time the word was added in it; the list is empty for a word not in the "
      "index). Without -q, print the numbers of documents, entries (distinct words) and postings "
      "(additions), one \"NAME<TAB>NUMBER\" a line. Words are told apart by their hashes only, so "
      "a different word with the same hashes answers for an indexed one. Exit status 0 when all "
      "is done; 1 when an input cannot be read (the others are still indexed) or the output "
      "cannot be written; 2 when the dictionary cannot be loaded or the command line cannot be "
      "understood.");
  command
      ->add_option("-q,--query", options->queries,
                   "A word to look up after indexing (repeatable; UTF-8). It is simplified, "
                   "lower-cased and trimmed of spaces as documents are, so 中國 finds 中国")
      ->type_name("WORD")
      // One word per -q, so that a FILE after it stays a file.
      ->allow_extra_args(false);
  addDictionaryOption(*command, options->dic);
  command->add_flag("--json", options->json,
                    "Write JSON instead: one {\"word\":...,\"occurrences\":N,\"documents\":[...]} "
                    "line per query, or {\"documents\":N,\"entries\":N,\"postings\":N}");
  addInputOptions(*command, options->input,
                  "Number of threads that segment (default: all cores); the numbering and the "
                  "order of postings do not depend on it");
  command->callback([options, &exitStatus] { exitStatus = runIndex(*options); });
}

}  // namespace tavrin::cli
