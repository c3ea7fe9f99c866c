// A dictionary folder that the running user may not write, such as an installed one, loaded by an
// ordinary user (the tests run tavrin as `nobody` through setpriv, so they need root): the load
// leaves the folder as it is, keeps the fast lookup it builds in the user's cache folder and reads
// it from there the next time, and never trusts a lookup.dat that a third user put in the folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "cli/tavrin_process.h"

extern char** environ;

namespace tavrin::test {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr uid_t kThirdUser = 4242;
constexpr const char* kSetpriv = "/usr/bin/setpriv";

struct AsNobody {
  int status = -1;
  std::string out;
};

// Runs `tavrin args...` as nobody with HOME and XDG_CACHE_HOME as given (and TAVRIN_DIC).
AsNobody runAsNobody(const std::vector<std::string>& args, const fs::path& dic,
                     const fs::path& home, const fs::path& output) {
  std::vector<std::string> command = {kSetpriv,
                                      "--reuid=65534",
                                      "--regid=65534",
                                      "--clear-groups",
                                      "--",
                                      "/usr/bin/env",
                                      "-i",
                                      "HOME=" + home.string(),
                                      "XDG_CACHE_HOME=" + (home / "cache").string(),
                                      "TAVRIN_DIC=" + dic.string(),
                                      tavrinExe().string()};
  command.insert(command.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : command) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, kSetpriv, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  AsNobody result;
  if (rc != 0) return result;
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  result.out = readFile(output);
  return result;
}

ino_t inodeOf(const fs::path& file) {
  struct stat info {};
  return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
}

std::vector<fs::path> filesIn(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    files.push_back(it->path());
  }
  return files;
}

class OtherUserFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0 || ::access(kSetpriv, X_OK) != 0) {
      GTEST_SKIP() << "needs root and setpriv to run tavrin as another user";
    }
    // Every folder on the way must be open to nobody; the dictionary folder stays root's.
    ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
    const fs::path words = scratch.write("words.txt", "中国 900\n人民 500\n银行 70\n");
    ASSERT_EQ(runTavrin({"build-dic", words.string(), dic.string()}).status, 0);
    fs::create_directory(home);
    ASSERT_EQ(::chown(home.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(scratch.write("in.txt", "中国人民银行\n").c_str(), 0644), 0);
  }

  AsNobody tokenize() {
    return runAsNobody({"tokenize", (scratch.path() / "in.txt").string()}, dic, home,
                       scratch.path() / "out.txt");
  }

  TempDir scratch;
  const fs::path dic = scratch.path() / "dic";
  const fs::path home = scratch.path() / "home";
};

TEST_F(OtherUserFolder, TheLookupBuiltForIsKeptInTheUsersCacheNotInTheFolder) {
  // The word list changed after the build, as an administrator edits an installed one.
  { std::ofstream(dic / "dic.txt") << "中国人民银行 5\n"; }
  fs::remove(dic / "lookup.dat");
  const AsNobody first = tokenize();
  ASSERT_EQ(first.status, 0);
  EXPECT_EQ(first.out, "中国 中国人民银行 人民 银行\n");
  EXPECT_FALSE(fs::exists(dic / "lookup.dat"));
  // The lookup, made for the edited dic.txt; segmenting makes no word store.
  std::vector<fs::path> cached = filesIn(home / "cache/tavrin");
  ASSERT_EQ(cached.size(), 1u);
  EXPECT_EQ(cached[0].extension(), ".dat");
  struct stat info {};
  ASSERT_EQ(::stat(cached[0].c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kNobody);
  // Read, not written again, by the next load.
  const ino_t written = inodeOf(cached[0]);
  const AsNobody second = tokenize();
  EXPECT_EQ(second.out, first.out);
  EXPECT_EQ(inodeOf(cached[0]), written);
  // A lookup makes the word store for the edited dic.txt, and keeps it there too.
  const AsNobody lookup =
      runAsNobody({"lookup", "中国人民银行"}, dic, home, scratch.path() / "found.txt");
  EXPECT_EQ(lookup.status, 0);
  EXPECT_EQ(lookup.out, "中国人民银行\tfound\n");
  std::vector<fs::path> stores = filesIn(home / "cache/tavrin");
  std::erase_if(stores,
                [](const fs::path& p) { return !p.filename().string().starts_with("words-"); });
  ASSERT_EQ(stores.size(), 1u);
  ASSERT_EQ(::stat(stores[0].c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kNobody);
}

TEST_F(OtherUserFolder, ALookupOfAThirdUserInTheFolderIsNotTrusted) {
  // Made for exactly these files, but with its filter zeroed: trusted, it would lose every word.
  std::string file = readFile(dic / "lookup.dat");
  uint64_t filterWords = 0;
  std::memcpy(&filterWords, file.data() + 40, sizeof filterWords);
  std::memset(file.data() + 96, 0, filterWords * 8);
  { std::ofstream(dic / "lookup.dat", std::ios::binary | std::ios::trunc) << file; }
  ASSERT_EQ(::chown((dic / "lookup.dat").c_str(), kThirdUser, kThirdUser), 0);
  const AsNobody run = tokenize();
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "中国 人民 银行\n");
}

}  // namespace
}  // namespace tavrin::test
