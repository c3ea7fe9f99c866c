#include "cli/input_options.h"

#include <CLI/CLI.hpp>
#include <cstdio>

namespace tavrin::cli {

void addInputOptions(CLI::App& command, InputOptions& options, const std::string& jobsHelp) {
  command
      .add_option("FILE", options.files,
                  "Input files, read in order; \"-\" or no file reads standard input")
      ->type_name("FILE");
  command
      .add_option_function<std::string>(
          "--encoding",
          [&options](const std::string& name) {
            options.encoding =
                CLI::detail::to_lower(name) == "gbk" ? Encoding::Gbk : Encoding::Utf8;
          },
          "Encoding of the input: utf-8 (default) or gbk; bytes not valid in it are read as "
          "U+FFFD and counted in a warning")
      ->check(CLI::IsMember({"utf-8", "gbk"}, CLI::ignore_case))
      ->type_name("ENC");
  command.add_option("-j,--jobs", options.threads, jobsHelp)
      ->check(CLI::PositiveNumber)
      ->type_name("N");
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
