#include "cli/input_options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <limits>

namespace tavrin::cli {

namespace {

// -j takes a whole number of threads from 1 up; the message says so in those words (CLI11's own
// range check would print the range of a double).
const CLI::Validator kThreadCount(
    [](std::string& value) -> std::string {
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

}  // namespace

CLI::Option* addInputOptions(CLI::App& command, InputOptions& options,
                             const std::string& jobsHelp) {
  CLI::Option* files = command.add_option(
      "FILE", options.files, "Input files, read in order; \"-\" or no file reads standard input");
  files->type_name("FILE");
  CLI::Option* encoding = command.add_option_function<std::string>(
      "--encoding",
      [&options](const std::string& name) {
        options.encoding = CLI::detail::to_lower(name) == "gbk" ? Encoding::Gbk : Encoding::Utf8;
      },
      "Encoding of the input: utf-8 (default) or gbk; bytes not valid in it are read as "
      "U+FFFD and counted in a warning");
  encoding->check(CLI::IsMember({"utf-8", "gbk"}, CLI::ignore_case))->type_name("ENC");
  CLI::Option* warc =
      command
          .add_flag("--warc", options.warc,
                    "The files are WARC files (WARC/1.0 or 1.1, plain or gzip): one document per "
                    "response or resource record holding a page, read in the charset its "
                    "Content-Type declares; damaged records are warnings and skipped")
          ->excludes(encoding)
          ->needs(files);
  command.add_option("-j,--jobs", options.threads, jobsHelp)->check(kThreadCount)->type_name("N");
  return warc;
}

PipelineOptions pipelineOptions(const InputOptions& options) {
  PipelineOptions pipeline;
  pipeline.threads = options.threads == 0 ? defaultThreadCount() : options.threads;
  pipeline.encoding = options.encoding;
  return pipeline;
}

void warnBadLines(uint64_t lines, Encoding encoding) {
  if (lines == 0) return;
  std::fprintf(stderr,
               "tavrin: warning: %llu line%s had bytes that are not valid %s; they were read as "
               "U+FFFD\n",
               static_cast<unsigned long long>(lines), lines == 1 ? "" : "s",
               encodingName(encoding));
}

}  // namespace tavrin::cli
