/*
 * Runs the executable through posix_spawn with its three standard streams bound to files, waits
 * for it to end, then reads the captured files back into the result. Input given as a string is
 * first written to a file, so both ways of running share one path. The fixture dictionary is built
 * by that same path on first use and then shared by later callers in the process.
 */
#include "cli/tavrin_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace tavrin::test {

std::filesystem::path tavrinExe() {
  return TAVRIN_EXE;
}

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

ProcessResult runTavrin(const std::vector<std::string>& args,
                        const std::filesystem::path& stdinFile,
                        const std::filesystem::path& stdoutFile) {
  // Files, unlike pipes, need no draining while the child runs, so large output on both streams
  // cannot block it.
  TempDir capture;
  const std::string outFile =
      stdoutFile.empty() ? (capture.path() / "stdout").string() : stdoutFile.string();
  const std::string errFile = (capture.path() / "stderr").string();
  const std::string inFile = stdinFile.empty() ? "/dev/null" : stdinFile.string();

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inFile.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);

  const std::string exe = tavrinExe().string();
  // These pointers borrow from exe and args, which must stay unchanged until the spawn returns;
  // the closing null ends the list.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(exe.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  // posix_spawn returns its error number directly, so rc is tested, not errno.
  const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + exe);
  int wstatus = 0;
  // A signal can interrupt the wait before the child ends; EINTR therefore means wait again.
  while (waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("cannot wait for " + exe);
  }

  ProcessResult result;
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  if (stdoutFile.empty()) result.out = readFile(outFile);
  result.err = readFile(errFile);
  return result;
}

const std::filesystem::path& fixtureDic() {
  // Declared before dic because dic's initializer writes into it. If the build throws, dic stays
  // uninitialized and the next call tries again.
  static const TempDir dir;
  static const std::filesystem::path dic = [] {
    const std::filesystem::path words = dir.write("words.txt", kFixtureWords);
    const ProcessResult built =
        runTavrin({"build-dic", words.string(), (dir.path() / "dic").string()});
    if (built.status != 0) throw std::runtime_error("build-dic failed: " + built.err);
    return dir.path() / "dic";
  }();
  return dic;
}

ProcessResult runTavrinWithInput(const std::vector<std::string>& args, const std::string& input) {
  TempDir dir;
  return runTavrin(args, dir.write("stdin", input));
}

}  // namespace tavrin::test
