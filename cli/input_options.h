// The options that every subcommand reading documents shares (the input files, --encoding and
// -j/--jobs) and the one warning it prints at the end about lines that held bad bytes.
//
// Ownership: the options belong to the subcommand. Thread safety: main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/document_pipeline.h"
#include "tavrin/tavrin.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace tavrin::cli {

struct InputOptions {
  std::vector<std::string> files;  // empty or "-": standard input
  Encoding encoding = Encoding::Utf8;
  unsigned threads = 0;  // 0: all cores
  bool warc = false;     // the files are WARC files: one document per record (cli/warc_documents.h)
};

// Adds FILE..., --encoding ENC, --warc and -j,--jobs N to the subcommand; `jobsHelp` describes -j
// for it. Returns the --warc option, for the subcommand's options that exclude it.
CLI::Option* addInputOptions(CLI::App& command, InputOptions& options, const std::string& jobsHelp);

// The pipeline settings that the options ask for.
PipelineOptions pipelineOptions(const InputOptions& options);

// "tavrin: warning: N lines had bytes that are not valid ..." on standard error, when N > 0.
void warnBadLines(uint64_t lines, Encoding encoding);

}  // namespace tavrin::cli
