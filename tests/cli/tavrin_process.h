// Running the built `tavrin` executable as a child process for the command-line tests: arguments,
// standard input from a file, and standard output, standard error and the exit status captured.
// Also a scratch folder per test and a small dictionary built with `tavrin build-dic`.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace tavrin::test {

struct ProcessResult {
  int status = -1;  // exit status, or -1 when the process did not exit normally
  std::string out;
  std::string err;
};

// The path of the tavrin executable under test.
std::filesystem::path tavrinExe();

// Runs tavrin with `args`; standard input comes from `stdinFile` (empty: /dev/null). Standard
// output is captured unless `stdoutFile` names where it goes instead.
ProcessResult runTavrin(const std::vector<std::string>& args,
                        const std::filesystem::path& stdinFile = {},
                        const std::filesystem::path& stdoutFile = {});

// Runs tavrin with `input` as its standard input.
ProcessResult runTavrinWithInput(const std::vector<std::string>& args, const std::string& input);

// The whole content of a file.
std::string readFile(const std::filesystem::path& file);

// The words of the fixture dictionary, one a line.
inline constexpr const char* kFixtureWords = "今天\n天气\n很好\n中国\n人民\n北京\n大学\n北京大学\n";

// A dictionary folder built once per test run from kFixtureWords with `tavrin build-dic`.
const std::filesystem::path& fixtureDic();

}  // namespace tavrin::test
