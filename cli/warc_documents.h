// `--warc`: the command line's documents from WARC files, one per record that holds a page (see
// warc/warc_reader.h), read on one thread, segmented on all of them, written in input order,
// through oneTBB's parallel_pipeline as the line documents are. Each document is the record's
// payload read as a page (warc::readPayload: its charset, HTML text for an HTML Content-Type), so
// token offsets are byte offsets into the payload.
//
// Every damaged record is a warning on standard error, "tavrin: warning: FILE: offset N: ...",
// and the reading goes on; a count of them closes the run. Only a file that cannot be opened or
// read makes the run fail (exit status 1); the other files are still done.
//
// Ownership: the pipeline owns its batches for one run. Thread safety: `work` runs on many threads
// at once, each call with its own batch and its own thread's segmenter; `emit` runs on one thread
// at a time, in input order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/page.h"
#include "tavrin/tavrin.h"
#include "warc/payload_document.h"

namespace tavrin::cli {

struct WarcDocument {
  std::string uri;       // WARC-Target-URI
  std::string recordId;  // WARC-Record-ID
  std::string payload;
  std::string contentType;  // the payload's
  // What to segment: the payload read as a page (warc::readPayload), into `page`.
  void readInto(PageText& page) const { warc::readPayload(payload, contentType, page); }
  bool html() const { return warc::holdsHtml(contentType); }
};

struct WarcBatch {
  std::uint64_t firstDocument = 1;  // 1-based number of the batch's first document
  std::uint64_t inputBytesRead = 0;
  std::vector<WarcDocument> documents;  // kept with their buffers from batch to batch
  std::size_t size = 0;                 // documents in use
  std::size_t documentsWithBadBytes = 0;
  std::size_t documentsGuessed = 0;  // read in an encoding that ICU's detector guessed
  std::string output;
  // Documents whose output `work` left to `emit`, to be written as it is made (see
  // document_output.h): their index and where in `output` it goes.
  struct Deferred {
    std::size_t document = 0;
    std::size_t outputAt = 0;
  };
  std::vector<Deferred> deferred;
  // `tavrin index`: the keys of the documents' items grouped by word, each under the document's
  // index in the batch, and the keys of the document being segmented.
  OccurrenceBatch occurrences;
  std::vector<OccurrenceIndex::WordKey> itemKeys;

  // Filled by the pipeline. A gzip file is read in ranges of whole members, each inflated and
  // read into `documents` on the working thread before `work` runs; a plain file's records are
  // read on the reading thread. The damage met either way waits here to be warned of in order.
  bool isRange = false;
  std::string range;
  std::uint64_t rangeOffset = 0;
  std::string fileName;
  struct Problem {
    std::uint64_t offset = 0;
    std::string message;
  };
  std::vector<Problem> problems;
};

using WarcWork = std::function<void(Segmenter&, WarcBatch&)>;
using WarcEmit = std::function<void(WarcBatch&)>;

struct WarcRun {
  std::uint64_t documents = 0;
  std::uint64_t documentsWithBadBytes = 0;
  std::uint64_t documentsGuessed = 0;
  std::uint64_t damagedRecords = 0;
  bool unreadableFile = false;  // some file could not be opened or read (each reported)
};

// Reads every record of every file in order and runs `work` and `emit` on batches of them.
WarcRun runWarcPipeline(const std::vector<std::string>& files, const Dictionary& dictionary,
                        unsigned threads, const WarcWork& work, const WarcEmit& emit);

// Counts the document in the batch's tallies of bad bytes and guessed encodings.
void countPage(WarcBatch& batch, const PageText& page);

// The warnings that close a run: damaged records, documents with bad bytes, encodings guessed.
void warnAfterWarc(const WarcRun& run);

// Appends the page's encoding fields, ,"uri":...,"record":... and (HTML) its title and
// description in place of the closing brace of the JSON object that `out` ends with, so that
// each document's object names its record (warc/record_json.h).
void closeWithRecordFields(std::string& out, const WarcDocument& document, const PageText& page);

}  // namespace tavrin::cli
