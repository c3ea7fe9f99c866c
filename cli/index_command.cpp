// `tavrin index [FILE...]`: every input line is a document, numbered from 1 across all inputs; it
// is segmented as `tavrin segment` segments it and each of its items (the word-phase items, then
// the runs) is added to a word-occurrence index under the document's number. Then, for every
// -q WORD, one line gives the word, its occurrences and its postings' document numbers in order;
// without -q, the numbers of documents, entries and postings. --json writes JSON objects instead.
#include <CLI/CLI.hpp>
#include <algorithm>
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
#include "cli/document_output.h"
#include "cli/document_pipeline.h"
#include "cli/document_reader.h"
#include "cli/input_options.h"
#include "cli/warc_documents.h"
#include "tavrin/output.h"
#include "tavrin/tavrin.h"

namespace tavrin::cli {

namespace {

struct IndexOptions {
  InputOptions input;
  std::vector<std::string> queries;
  std::string dic;
  std::vector<std::string> userDicts;  // --user-dict, in order
  bool json = false;
};

// The document numbers are the index's pids, 32-bit signed like every number in it.
int32_t documentNumber(uint64_t n) {
  if (n > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
    throw IndexFullError("more than 2147483647 documents; the index numbers them in 32 bits");
  }
  return static_cast<int32_t>(n);
}

// A document's number relative to its batch, which is at most a few million lines or pages.
int32_t inBatch(std::size_t i) {
  if (i > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
    throw IndexFullError("more than 2147483647 documents in one batch");
  }
  return static_cast<int32_t>(i);
}

// One line per query: WORD, TAB, occurrences, TAB, the document numbers separated by one space.
// A query is looked up as documents are indexed: traditional characters simplified, lower-cased,
// spaces trimmed.
void appendQueryResult(std::string& out, const OccurrenceIndex& index, const std::string& query,
                       bool json) {
  const OccurrenceIndex::Postings postings = index.find(query);
  const std::string occurrences = std::to_string(postings.occurrences);
  // The word as it was looked up, so that the line shows what was counted and stays one line of
  // valid UTF-8 (a query with a control character is refused when the options are read).
  std::string word = normalise(query);
  const std::size_t from = word.find_first_not_of(' ');
  word = from == std::string::npos ? "" : word.substr(from, word.find_last_not_of(' ') - from + 1);
  if (json) {
    out += "{\"word\":";
    appendJsonString(out, word);
    out += ",\"occurrences\":" + occurrences + ",\"documents\":[";
  } else {
    out += word;
    out += '\t' + occurrences + '\t';
  }
  bool first = true;
  for (int32_t pid : postings.documents) {
    if (!first) out += json ? ',' : ' ';
    first = false;
    out += std::to_string(pid);
  }
  out += json ? "]}\n" : "\n";
}

void appendCounts(std::string& out, const OccurrenceIndex& index, uint64_t documents, bool json) {
  const std::string d = std::to_string(documents);
  const std::string e = std::to_string(index.entryCount());
  const std::string p = std::to_string(index.postingCount());
  if (json) {
    out += "{\"documents\":" + d + ",\"entries\":" + e + ",\"postings\":" + p + "}\n";
  } else {
    out += "documents\t" + d + "\nentries\t" + e + "\npostings\t" + p + "\n";
  }
}

// The answers of the index once it is filled: the queries' lines, or the counts.
void printIndexAnswers(const IndexOptions& options, const OccurrenceIndex& index,
                       uint64_t documents) {
  std::string out;
  if (options.queries.empty()) {
    appendCounts(out, index, documents, options.json);
  } else {
    for (const std::string& query : options.queries) {
      appendQueryResult(out, index, query, options.json);
    }
  }
  // main() reports output that could not be written.
  std::fwrite(out.data(), 1, out.size(), stdout);
}

// Room in the index for the postings that inputs of these sizes will likely make: growing by
// copying would take the one thread that fills the index longer than the additions. Chinese
// text gives about one item for every 6 (technical) to 8 (prose) bytes, ASCII words a little
// more; so room for one posting every 4 bytes, of at most 256 million (2 GB of room, which costs
// nothing until it is used).
void reserveForInput(OccurrenceIndex& index, const std::vector<std::string>& files) {
  constexpr uint64_t kMostPostings = uint64_t{1} << 28;
  index.reserve(static_cast<int64_t>(std::min(knownInputSize(files) / 4, kMostPostings)));
}

// --warc: every record that holds a page is a document, numbered from 1 across the files.
int runWarcIndex(const IndexOptions& options, const Dictionary& dictionary) {
  OccurrenceIndex index;
  reserveForInput(index, options.input.files);
  auto work = [](Segmenter& segmenter, WarcBatch& batch) {
    thread_local PageText page;
    for (std::size_t i = 0; i < batch.size; ++i) {
      batch.documents[i].readInto(page);
      batch.itemKeys.clear();
      segmenter.appendItemKeys(page, batch.itemKeys);
      countPage(batch, page);
      batch.occurrences.add(batch.itemKeys, inBatch(i));
    }
  };
  auto emit = [&](WarcBatch& batch) {
    if (batch.size == 0) return;
    documentNumber(batch.firstDocument + batch.size - 1);
    index.add(batch.occurrences, documentNumber(batch.firstDocument));
  };
  WarcRun run;
  try {
    run = runWarcPipeline(options.input.files, dictionary, pipelineOptions(options.input).threads,
                          work, emit);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tavrin: index: %s\n", e.what());
    return 1;
  }
  warnAfterWarc(run);
  printIndexAnswers(options, index, run.documents);
  return run.unreadableFile ? 1 : 0;
}

int runIndex(const IndexOptions& options) {
  const std::optional<Dictionary> dictionary =
      loadCommandDictionary(options.dic, options.userDicts);
  if (!dictionary) return kDictionaryExitStatus;
  if (options.input.warc) return runWarcIndex(options, *dictionary);
  DocumentReader reader(options.input.files);
  InputOptions input = options.input;
  if (!settleEncoding("index", input, reader, input.html)) return 2;
  OccurrenceIndex index;
  reserveForInput(index, input.files);
  uint64_t documents = 0;
  uint64_t badLines = 0;
  std::string firstBadLine;

  const PipelineOptions pipeline = pipelineOptions(input);
  auto work = [&input](Segmenter& segmenter, DocumentBatch& batch) {
    thread_local PageText page;
    for (std::size_t i = 0; i < batch.size(); ++i) {
      batch.itemKeys.clear();
      if (input.pagePath()) {
        readPage(batch.line(i), input.pageOptions(), page);
        segmenter.appendItemKeys(page, batch.itemKeys);
      } else {
        OccurrenceIndex::appendItemKeys(segmenter, batch.line(i), input.encoding, batch.itemKeys);
      }
      countBadLine(segmenter, batch, batch.line(i));
      batch.occurrences.add(batch.itemKeys, inBatch(i));
    }
  };
  // The segmenting threads have grouped the batch's keys by word, so filling the index, which
  // only this thread does, takes one lookup per distinct word of the batch.
  auto emit = [&](DocumentBatch& batch) {
    if (batch.size() == 0) return;
    const uint64_t last = batch.firstDocument + batch.size() - 1;
    documentNumber(last);  // refuses a batch that would number documents past 32 bits
    index.add(batch.occurrences, documentNumber(batch.firstDocument));
    documents = last;
  };
  std::vector<int32_t> itemDocuments;  // --html: the page's number for each of its keys
  // --html: every input is one page, numbered in input order.
  auto indexPages = [&] {
    runPagePipeline(
        reader, *dictionary, input,
        [](Segmenter& segmenter, PageJob& job) { segmenter.appendItemKeys(job.page, job.keys); },
        [&](PageJob& job) {
          const int32_t pid = documentNumber(++documents);
          itemDocuments.assign(job.keys.size(), pid);
          index.add(job.keys, itemDocuments);
        });
  };
  try {
    if (input.html) {
      indexPages();
    } else {
      badLines = runDocumentPipeline(reader, *dictionary, pipeline, work, emit, &firstBadLine);
    }
  } catch (const std::exception& e) {
    reader.finishProgress();
    std::fprintf(stderr, "tavrin: index: %s\n", e.what());
    return 1;
  }
  reader.finishProgress();
  warnBadLines(badLines, input, reader.keptStart(), firstBadLine);
  printIndexAnswers(options, index, documents);
  return reader.failed() ? 1 : 0;
}

}  // namespace

void addIndexCommand(CLI::App& app, int& exitStatus) {
  auto options = std::make_shared<IndexOptions>();
  CLI::App* command =
      app.add_subcommand("index", "Index documents, then count them or look words up");
  command->footer(
      "Every input line (with --html, every input file) is a document, numbered from 1 across all "
      "inputs, and "
      "every item that `tavrin segment` gives for it (the words found, then the runs) is added "
      "to a word-occurrence index under its number. Then, for each -q WORD, print one line "
      "\"WORD<TAB>OCCURRENCES<TAB>DOCUMENTS\": how many times the word was added, and the number "
      "of the document of each addition in order, separated by one space (a document appears "
      "once for every time the word was added in it; the list is empty for a word not in the "
      "index). Without -q, print the numbers of documents, entries (distinct words) and postings "
      "(additions), one \"NAME<TAB>NUMBER\" a line. Words are told apart by their hashes only, so "
      "a different word with the same hashes answers for an indexed one. "
      "With --warc every page of the WARC files is a document, numbered in file order. "
      "Exit status 0 when all "
      "is done; 1 when an input cannot be read (the others are still indexed) or the output "
      "cannot be written; 2 when the dictionary cannot be loaded or the command line cannot be "
      "understood.");
  command
      ->add_option("-q,--query", options->queries,
                   "A word to look up after indexing (repeatable; UTF-8). It is simplified, "
                   "lower-cased and trimmed of spaces as documents are, so 中國 finds 中国, and "
                   "printed in that form; a word holding a control character is refused")
      ->type_name("WORD")
      ->check(CLI::Validator(
          [](std::string& word) -> std::string {
            for (unsigned char c : word) {
              if (c < 0x20 || c == 0x7F)
                return "a word holding a control character matches nothing";
            }
            return {};
          },
          "", "no control characters"))
      // One word per -q, so that a FILE after it stays a file.
      ->allow_extra_args(false);
  addDictionaryOption(*command, options->dic, options->userDicts);
  command->add_flag("--json", options->json,
                    "Write JSON instead: one {\"word\":...,\"occurrences\":N,\"documents\":[...]} "
                    "line per query, or {\"documents\":N,\"entries\":N,\"postings\":N}");
  addInputOptions(*command, options->input,
                  "Number of threads that segment (default: all cores); the numbering and the "
                  "order of postings do not depend on it");
  command->callback([options, &exitStatus] { exitStatus = runIndex(*options); });
}

}  // namespace tavrin::cli
