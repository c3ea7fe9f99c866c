#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "dictionary/builder.h"
#include "dictionary/derived_files.h"
#include "dictionary/files.h"
#include "dictionary/folder_word_store.h"
#include "dictionary/frequency_file.h"
#include "dictionary/regular_file.h"
#include "tavrin/tavrin.h"
#include "text/codec.h"

namespace tavrin {

namespace {

// An existing dic.txt is kept and loaded beside the new images, so it must be a file the load can
// read. Returns why it is not, or an empty text (also when there is none yet).
std::string unusableWordList(const std::filesystem::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) {
    if (errno != ENOENT) return std::strerror(errno);
    // A link to nothing would have the empty list written wherever it points.
    if (::lstat(file.c_str(), &info) == 0) {
      return "a link to a missing file; remove it, or make it point at a word list";
    }
    return "";
  }
  if (S_ISDIR(info.st_mode)) return "a folder, not a word list";
  try {
    openRegularFile(file, "a word list");
  } catch (const DictionaryError& e) {
    // The reason, after the path that the message starts with.
    return std::string(e.what()).substr(file.string().size() + 2);
  }
  return "";
}

// Writes the word list as given to `file`, through a fresh temporary renamed into place.
void writeBaseWords(std::string_view wordList, const std::filesystem::path& file) {
  removeStalePendingFiles(file);
  PendingFile pending = createPendingFile(file);
  bool written = writeWhole(pending.fd.get(), wordList.data(), wordList.size()) &&
                 ::fsync(pending.fd.get()) == 0;
  const int error = written ? 0 : errno;
  written = pending.fd.close() == 0 && written;
  if (!written || !publishPendingFile(pending, file)) {
    ::unlink(pending.path.c_str());
    throw DictionaryError(file.string() +
                          ": cannot write: " + std::strerror(error != 0 ? error : EIO));
  }
}

}  // namespace

DictionaryBuildReport buildDictionary(std::string_view wordList,
                                      const std::filesystem::path& folder) {
  DictionaryTable table;
  DictionaryBuilder builder(table);
  builder.addWordList(wordList, Encoding::Utf8);

  const std::filesystem::path wordListFile = folder / "dic.txt";
  if (const std::string reason = unusableWordList(wordListFile); !reason.empty()) {
    throw DictionaryError(wordListFile.string() + ": " + reason + "; nothing was written");
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw DictionaryError(folder.string() + ": " + ec.message());
  // The stored fast lookup and word store of the old images go first; the load below writes the
  // new ones.
  std::filesystem::remove(folder / "lookup.dat", ec);
  std::filesystem::remove(folder / "words.dat", ec);
  writeDictionaryImages(table, folder);
  // The texts of the words, which the images do not keep: what the word store is built from.
  writeBaseWords(wordList, folder / kBaseWordsName);
  // After the pair, whose stamp it carries: a load between the two finds a freq.dat of the old
  // pair and leaves it unused.
  if (builder.report().frequenciesGiven) {
    writeFrequencyFile(table, folder);
  } else {
    std::filesystem::remove(folder / "freq.dat", ec);
  }
  DictionaryBuildReport report;
  report.keptWordList = std::filesystem::exists(wordListFile);
  report.wroteFrequencies = builder.report().frequenciesGiven;
  if (!report.keptWordList) {
    // Made here, never through a link or over a file that appeared meanwhile.
    const int fd =
        ::open(wordListFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 || ::close(fd) != 0) {
      throw DictionaryError(wordListFile.string() + ": cannot be written: " + std::strerror(errno));
    }
  }
  // A load of the finished folder, dic.txt included, stores its fast lookup (lookup.dat) beside
  // the images, and making its word store stores words.dat, so that neither the first load nor
  // the first lookup builds them.
  {
    DictionaryTable loaded;
    LoadReport load = loadDictionary(loaded, folder);
    loadFolderWordStore(load.wordStore, load.warnings);
  }

  const BuildReport& built = builder.report();
  report.wordsAdded = built.wordsAdded;
  report.nodesInUse = table.keyNodeCount;
  report.nodeCapacity = kKeyNodeCapacity;
  report.blankLines = built.blankLines;
  report.repeatedLines = built.repeatedLines;
  report.invalidLines = built.invalidLines;
  report.malformedLines = built.malformedLines;
  for (const KeyCollision& c : built.collisions) {
    report.collisions.push_back({utf16ToUtf8(c.word), utf16ToUtf8(c.earlier)});
  }
  report.wordsNotAdded = built.wordsNotAdded;
  return report;
}

}  // namespace tavrin
