/*
 * Turns the input options given on the command line into the settings that documents are read
 * with, and writes the warnings and JSON fields that report the outcome. addInputOptions() binds
 * the options to an InputOptions, and its validators refuse bad values during parsing.
 * settleEncoding() then picks the reading path by filling encoding or pageEncoding, and in line
 * mode also runEncoding. It has to run before pagePath(), warnBadLines() and appendPageFields()
 * are relied on, as they read those fields.
 */
#include "cli/input_options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <limits>

#include "tavrin/output.h"

namespace tavrin::cli {

namespace {

// -j takes a whole number of threads from 1 up; the message says so in those words (CLI11's own
// range check would print the range of a double).
const CLI::Validator kThreadCount(
    [](std::string& value) -> std::string {
      // from_chars skips no spaces and takes no sign for an unsigned type, so " 4" and "-1" fail;
      // the test at == end refuses "4x", where parsing stops at the x. The upper bound keeps the
      // number within the unsigned of options.threads.
      unsigned long long n = 0;
      const char* const end = value.data() + value.size();
      const auto [at, error] = std::from_chars(value.data(), end, n);
      if (error == std::errc() && at == end && n >= 1 &&
          n <= std::numeric_limits<unsigned>::max()) {
        return {};
      }
      return "-j must be a whole number of threads, at least 1 (not \"" + value + "\")";
    },
    "N>=1");

const CLI::Validator kEncodingName(
    [](std::string& value) -> std::string {
      // Accepted in any letter case, since settleEncoding() lower-cases the name again before
      // comparing it with "auto". The empty string returned tells CLI11 that the value is good.
      if (CLI::detail::to_lower(value) == "auto" || isKnownEncoding(value)) return {};
      return "unknown encoding \"" + value +
             "\": ICU has no converter by that name; give one such as utf-8, gbk, gb18030, "
             "big5, big5-hkscs, utf-16le or utf-16be, or auto";
    },
    "ENC");

// How much of the first input `auto` looks at in line mode.
constexpr std::size_t kSampleBytes = std::size_t{64} << 10;

}  // namespace

// Tests encodingName, the name as given, because in line mode settleEncoding() replaces auto in
// runEncoding by the encoding it found.
bool InputOptions::reportsEncoding() const {
  return html || CLI::detail::to_lower(encodingName) == "auto";
}

PageOptions InputOptions::pageOptions() const {
  PageOptions options;
  options.encoding = pageEncoding;
  options.html = html;
  return options;
}

CLI::Option* addInputOptions(CLI::App& command, InputOptions& options,
                             const std::string& jobsHelp) {
  CLI::Option* files = command.add_option(
      "FILE", options.files, "Input files, read in order; \"-\" or no file reads standard input");
  files->type_name("FILE");
  CLI::Option* encoding =
      command
          .add_option("--encoding", options.encodingName,
                      "Encoding of the input: utf-8 (the default, but auto with --html), gbk, "
                      "gb18030, big5, big5-hkscs, utf-16le, ... (any name ICU knows), or auto: a "
                      "byte order mark, else (with --html) the page's meta charset, else ICU's "
                      "detector. Bytes not valid in it are read as U+FFFD and counted in a warning")
          ->check(kEncodingName)
          ->type_name("ENC");
  CLI::Option* html =
      command.add_flag("--html", options.html,
                       "Every input file is one HTML page: its text is extracted (no tags, "
                       "scripts, styles or comments; entities decoded; blocks kept apart) and "
                       "offsets point into the page's bytes; --json adds the title and meta "
                       "description");
  // Declared after the options that excludes() and needs() refer to. Combining --warc with
  // --encoding or --html is a command-line error, and so is --warc without a FILE.
  CLI::Option* warc =
      command
          .add_flag("--warc", options.warc,
                    "The files are WARC files (WARC/1.0 or 1.1, plain or gzip): one document per "
                    "response or resource record holding a page, read as the page reader reads "
                    "it (charset from the HTTP header, the page or ICU's detector; HTML text "
                    "extracted when the record's Content-Type is HTML); damaged records are "
                    "warnings and skipped")
          ->excludes(encoding)
          ->excludes(html)
          ->needs(files);
  command.add_option("-j,--jobs", options.threads, jobsHelp)->check(kThreadCount)->type_name("N");
  return warc;
}

bool settleEncoding(const char* command, InputOptions& options, DocumentReader& reader,
                    bool wholeDocuments) {
  // Filled in before isAuto is computed, so that --html without --encoding counts as auto.
  if (options.encodingName.empty()) options.encodingName = options.html ? "auto" : "utf-8";
  const bool isAuto = CLI::detail::to_lower(options.encodingName) == "auto";
  // Each page is decoded on its own, so nothing is settled for the run: runEncoding and runSource
  // keep their values, and appendPageFields() takes the page's instead.
  if (options.html) {
    options.pageEncoding = options.encodingName;
    reader.allowWideText();
    return true;
  }
  std::string name;
  if (isAuto) {
    if (wholeDocuments) {
      // Each whole document chooses for itself.
      options.pageEncoding = "auto";
      // A mark rather than an encoding: appendPageFields() compares with it to know that each
      // document has its own encoding to report.
      options.runEncoding = "auto";
      reader.allowWideText();
      return true;
    }
    reader.allowWideText();
    const PageText sample = readPage(reader.peekStart(kSampleBytes), PageOptions{});
    name = sample.encoding;
    options.runEncoding = sample.encoding;
    options.runSource = sample.encodingSource;
    if (sample.encodingGuessed()) {
      std::fprintf(stderr,
                   "tavrin: %s: warning: the input is read as %s, a guess of ICU's detector (no "
                   "byte order mark); give --encoding to be sure\n",
                   command, sample.encoding.c_str());
    }
  } else {
    // Stores the canonical name, which the comparisons below expect: "utf-8" becomes "UTF-8". The
    // result can be ignored because kEncodingName has already refused unknown names.
    isKnownEncoding(options.encodingName, &name);
    options.runEncoding = name;
    // For the hint of warnBadLines, should some bytes not be valid in it.
    reader.keepStart(kSampleBytes);
  }
  // The byte path, also taken when auto found one of these two. Clearing pageEncoding is what
  // makes pagePath() false.
  if (name == "UTF-8" || name == "GBK") {
    options.encoding = name == "GBK" ? Encoding::Gbk : Encoding::Utf8;
    options.pageEncoding.clear();
    return true;
  }
  reader.allowWideText();
  options.pageEncoding = name;
  // Whole documents are never cut at LF bytes, so this limit does not apply to them. On false the
  // caller has to stop, as runIndex() does, although pageEncoding is already set.
  if (!wholeDocuments && !isLineEncoding(name)) {
    std::fprintf(stderr,
                 "tavrin: %s: %s text cannot be cut into lines at its bytes; give --whole to "
                 "read the input as one document, or convert it first, e.g. with iconv -f %s -t "
                 "UTF-8\n",
                 command, name.c_str(), name.c_str());
    return false;
  }
  return true;
}

// The encoding is the settled one only after settleEncoding(); runWarcIndex() calls this without
// it and takes just the thread count.
PipelineOptions pipelineOptions(const InputOptions& options) {
  PipelineOptions pipeline;
  pipeline.threads = options.threads == 0 ? defaultThreadCount() : options.threads;
  pipeline.encoding = options.encoding;
  return pipeline;
}

void warnBadLines(uint64_t lines, const InputOptions& options, std::string_view start,
                  std::string_view firstBadLine) {
  if (lines == 0) return;
  // Another encoding as ICU's detector sees it: in the sample that auto reads, else (bad bytes
  // only after it) in the first bad line.
  std::string likely;
  // The first sample that yields a hint wins, so the bad line is looked at only when start is
  // empty or gives none.
  for (const std::string_view sample : {start, firstBadLine}) {
    if (sample.empty()) continue;
    const std::string detected = detectEncoding(sample);
    std::string canonical;
    // There is no hint when the detector names nothing, when ICU has no converter by that name, or
    // when it is the encoding already used. Comparing canonical names keeps an alias of the
    // current encoding from being suggested as another one.
    if (!detected.empty() && isKnownEncoding(detected, &canonical) &&
        canonical != options.runEncoding) {
      likely = "; the text looks like " + canonical + ": try --encoding " +
               CLI::detail::to_lower(canonical) + " (or --encoding auto)";
      break;
    }
  }
  std::fprintf(stderr,
               "tavrin: warning: %llu line%s had bytes that are not valid %s; they were read as "
               "U+FFFD%s\n",
               static_cast<unsigned long long>(lines), lines == 1 ? "" : "s",
               options.runEncoding.c_str(), likely.c_str());
}

void warnAboutPage(const PageText& page, const std::string& name) {
  if (!page.damage.empty()) {
    std::fprintf(stderr, "tavrin: %s: warning: %s\n", name.c_str(), page.damage.c_str());
  }
  // When likelyEncoding is set, the last warning below gives the same count, so this one would
  // repeat it.
  if (page.invalidSequences != 0 && page.likelyEncoding.empty()) {
    std::fprintf(stderr,
                 "tavrin: %s: warning: %zu byte sequence%s not valid %s; they were read as "
                 "U+FFFD\n",
                 name.c_str(), page.invalidSequences, page.invalidSequences == 1 ? " is" : "s are",
                 page.encoding.c_str());
  }
  if (page.encodingGuessed()) {
    std::fprintf(stderr,
                 "tavrin: %s: warning: read as %s, a guess of ICU's detector (no byte order mark "
                 "or declared charset); give --encoding to be sure\n",
                 name.c_str(), page.encoding.c_str());
  }
  if (!page.likelyEncoding.empty()) {
    std::fprintf(stderr,
                 "tavrin: %s: warning: %zu byte sequences are not valid %s; the page looks like "
                 "%s: try --encoding %s\n",
                 name.c_str(), page.invalidSequences, page.encoding.c_str(),
                 page.likelyEncoding.c_str(), CLI::detail::to_lower(page.likelyEncoding).c_str());
  }
}

void appendPageFields(std::string& out, const InputOptions& options, const PageText* page,
                      std::string_view file) {
  // The fields go inside the object, so call this before adding the newline: text ending in "}\n"
  // is left as it is. Each new field starts with a comma, so the object must already hold one:
  // {"a":1} becomes {"a":1,"encoding":...}.
  if (out.empty() || out.back() != '}') return;
  out.pop_back();
  // The page's own encoding is reported when documents choose for themselves; without a page, or
  // with one encoding for the run, it is runEncoding. The source below must follow the same
  // choice, or it would describe a different encoding.
  const std::string& encoding = page && options.runEncoding == "auto" ? page->encoding
                                : page && options.html                ? page->encoding
                                                                      : options.runEncoding;
  const EncodingSource source = page && (options.html || options.runEncoding == "auto")
                                    ? page->encodingSource
                                    : options.runSource;
  out += ",\"encoding\":";
  appendJsonString(out, encoding);
  out += ",\"encoding_source\":\"";
  out += encodingSourceName(source);
  out += '"';
  if (options.html && page) {
    out += ",\"file\":";
    appendJsonString(out, file);
    out += ",\"title\":";
    appendJsonString(out, page->title);
    out += ",\"description\":";
    appendJsonString(out, page->description);
  }
  out += '}';
}

}  // namespace tavrin::cli
