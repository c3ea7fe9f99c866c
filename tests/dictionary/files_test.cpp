#include "dictionary/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "dic_folder.h"
#include "dictionary/hash.h"
#include "segmenter/prefix_lookup.h"
#include "tavrin/encoding.h"
#include "test_text.h"
#include "text/codec.h"

namespace tavrin {
namespace {

using test::Images;
using test::oneWordImages;
using test::TempDir;
using test::writeBytes;

LoadReport loadFolder(DictionaryTable& table, const TempDir& dir) {
  return loadDictionary(table, dir.path());
}

TEST(DictionaryFiles, OneWordBaseDictionaryLoadsWhateverTheUnusedByte) {
  for (const char unused : {'\x00', '\xFF'}) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(unused)));
    TempDir dir;
    Images images = oneWordImages();
    images.nodes[4] = unused;
    images.writeTo(dir.path());
    writeBytes(dir.file("dic.txt"), "");

    DictionaryTable table;
    const LoadReport report = loadFolder(table, dir);
    EXPECT_EQ(table.keyNodeCount, 1);
    EXPECT_EQ(table.bucketHeads[259354], 1);
    EXPECT_EQ(table.keyNodes[1].key, 8657175);
    EXPECT_EQ(table.hmx(u"中国", wordTag), 1);
    EXPECT_EQ(table.hmx(u"中司", wordTag), 0);
    EXPECT_EQ(report.baseNodeCount, 1);
    EXPECT_EQ(report.listWordsAdded, 0u);
    EXPECT_TRUE(report.warnings.empty());
  }
}

struct ListCase {
  const char* name;
  std::string dicTxt;  // bytes of dic.txt
  int32_t count;       // keyNodeCount after the load
  int32_t firstNext;   // keyNodes[1].next
  uint32_t added;
};

// dic.txt over the one-word base dictionary (中国 in node 1).
TEST(DictionaryFiles, WordListLinesGoThroughHmAfterTheBase) {
  const std::string zhongSi = utf16ToGbk(u"中司");
  const std::string zhongGuo = utf16ToGbk(u"中国");
  const std::string zhongHua = utf16ToGbk(u"中华");
  const ListCase cases[] = {
      {"empty file", "", 1, 0, 0},
      {"word already in the base", zhongGuo, 1, 0, 0},
      {"word padded with spaces", "  " + zhongGuo + "  \r\n", 1, 0, 0},
      {"bucket mate links node 1 to 2", zhongSi + "\r\n", 2, 2, 1},
      {"blank and space lines", "\r\n   \r\n\n \r", 1, 0, 0},
      {"last line without line end", zhongHua + "\r\n" + zhongSi, 3, 3, 2},
      {"repeated line", zhongSi + "\r\n " + zhongSi + "\r\n", 2, 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    oneWordImages().writeTo(dir.path());
    writeBytes(dir.file("dic.txt"), c.dicTxt);
    DictionaryTable table;
    const LoadReport report = loadFolder(table, dir);
    EXPECT_EQ(table.keyNodeCount, c.count);
    EXPECT_EQ(table.bucketHeads[259354], 1);
    EXPECT_EQ(table.keyNodes[1].next, c.firstNext);
    EXPECT_EQ(report.listWordsAdded, c.added);
    EXPECT_TRUE(report.warnings.empty());
  }
}

TEST(DictionaryFiles, BucketMateFromTheListBecomesNodeTwo) {
  TempDir dir;
  oneWordImages().writeTo(dir.path());
  writeBytes(dir.file("dic.txt"), utf16ToGbk(u"中司"));
  DictionaryTable table;
  loadFolder(table, dir);
  EXPECT_EQ(table.keyNodes[1].next, 2);
  EXPECT_EQ(table.keyNodes[2].key, 8460572);
  EXPECT_EQ(table.keyNodes[2].next, 0);
  EXPECT_EQ(table.hmx(u"中司", wordTag), 1);
  EXPECT_EQ(table.hmx(u"中国", wordTag), 1);
}

// Every line-end form cuts the same lines: no CR or LF sticks to a word.
TEST(DictionaryFiles, AllZeroImagesGiveExactlyTheWordList) {
  const std::u16string words[] = {u"中华", u"人民", u"中国", u"中司"};
  for (const std::string_view end : {"\r\n", "\r", "\n"}) {
    SCOPED_TRACE(end == "\r\n" ? "CR LF" : end == "\r" ? "CR" : "LF");
    std::string list;
    for (const auto& w : words) list += utf16ToGbk(w) + std::string(end);
    TempDir dir;
    Images().writeTo(dir.path());
    writeBytes(dir.file("dic.txt"), list);
    DictionaryTable loaded;
    const LoadReport report = loadFolder(loaded, dir);

    DictionaryTable expected;
    for (const auto& w : words) expected.hm(w, wordTag);
    EXPECT_TRUE(test::sameTables(loaded, expected));
    EXPECT_EQ(loaded.bucketHeads[hashSlot(m2c(u"中华"), kBucketCount)], 1);
    EXPECT_EQ(report.listWordsAdded, 4u);
  }
}

// The committed fixtures hold the same words (中华, 人民, 计算机, 中国) in GBK with CR LF and in
// UTF-8 with the byte order mark and LF; both must load the same table.
TEST(DictionaryFiles, GbkAndUtf8WithMarkLoadTheSameWords) {
  DictionaryTable first;
  for (const char* fixture : {"dic_gbk.txt", "dic_utf8_bom.txt"}) {
    SCOPED_TRACE(fixture);
    TempDir dir;
    Images().writeTo(dir.path());
    std::filesystem::copy_file(std::filesystem::path(TAVRIN_FIXTURES) / fixture,
                               dir.path() / "dic.txt");
    DictionaryTable table;
    const LoadReport report = loadFolder(table, dir);
    EXPECT_TRUE(report.warnings.empty());
    EXPECT_EQ(report.listWordsAdded, 4u);
    for (std::u16string_view w : {u"中华", u"人民", u"计算机", u"中国"}) {
      EXPECT_EQ(table.hmx(w, wordTag), 1) << test::u8(w);
    }
    if (first.keyNodeCount == 0) {
      first = table;
    } else {
      EXPECT_TRUE(test::sameTables(first, table));
    }
  }
}

// A list saved as UTF-8 without the mark is valid UTF-8 throughout, which GBK text with Han
// characters practically never is: it is read as UTF-8, and its words match.
TEST(DictionaryFiles, Utf8WithoutTheMarkIsReadAsUtf8) {
  TempDir dir;
  Images().writeTo(dir.path());
  writeBytes(dir.file("dic.txt"), utf16ToUtf8(u"中华\n人民\n"));
  DictionaryTable table;
  const LoadReport report = loadFolder(table, dir);
  EXPECT_TRUE(report.warnings.empty());
  EXPECT_EQ(report.listWordsAdded, 2u);
  EXPECT_EQ(table.hmx(u"中华", wordTag), 1);
  EXPECT_EQ(table.hmx(u"人民", wordTag), 1);
}

// UTF-8 lines added to a GBK list (what an editor does to a GBK file it was told nothing about):
// the file is read as GBK, which turns those lines into other characters, so the load says which
// lines they are. ASCII lines are the same in both and are not named.
TEST(DictionaryFiles, Utf8LinesInAGbkListAreNamed) {
  TempDir dir;
  Images().writeTo(dir.path());
  writeBytes(dir.file("dic.txt"),
             utf16ToGbk(u"中华\nabc\n") + utf16ToUtf8(u"人民\n") + utf16ToGbk(u"北京\n"));
  DictionaryTable table;
  const LoadReport report = loadFolder(table, dir);
  ASSERT_EQ(report.warnings.size(), 1u);
  EXPECT_NE(report.warnings[0].find("line 3 is UTF-8, but other lines are not"), std::string::npos)
      << report.warnings[0];
  EXPECT_EQ(table.hmx(u"中华", wordTag), 1);
  EXPECT_EQ(table.hmx(u"北京", wordTag), 1);
}

// Lines in jieba's format, `word [frequency] [tag]`, in either encoding: the word alone enters.
// Other lines of several fields enter whole, with a warning naming them.
TEST(DictionaryFiles, WordListLinesMayCarryAFrequencyAndATag) {
  const std::u16string list =
      u"雪王奶茶 3 nz\r\n中华 120\r\n计算机\t5\tn\r\nhello world\r\n人民 nz\r\n北京 1 ns x\r\n";
  for (const Encoding encoding : {Encoding::Utf8, Encoding::Gbk}) {
    SCOPED_TRACE(encodingName(encoding));
    TempDir dir;
    Images().writeTo(dir.path());
    writeBytes(dir.file("dic.txt"),
               encoding == Encoding::Utf8 ? utf16ToUtf8(list) : utf16ToGbk(list));
    DictionaryTable table;
    const LoadReport report = loadFolder(table, dir);
    const std::string kept =
        " not `word [frequency] [tag]` (its second field is not a frequency, or it has more than "
        "three fields); kept whole as one word";
    EXPECT_EQ(report.warnings,
              (std::vector<std::string>{dir.file("dic.txt") + ": line 4 is" + kept,
                                        dir.file("dic.txt") + ": line 5 is" + kept,
                                        dir.file("dic.txt") + ": line 6 is" + kept}));
    EXPECT_EQ(report.listLinesMalformed, 3u);
    EXPECT_EQ(report.listWordsAdded, 6u);
    for (std::u16string_view w :
         {u"雪王奶茶", u"中华", u"计算机", u"hello world", u"人民 nz", u"北京 1 ns x"}) {
      EXPECT_EQ(table.hmx(w, wordTag), 1) << test::u8(w);
    }
    for (std::u16string_view w : {u"雪王奶茶 3 nz", u"hello", u"人民", u"北京"}) {
      EXPECT_EQ(table.hmx(w, wordTag), 0) << test::u8(w);
    }
  }
}

TEST(DictionaryFiles, InvalidLinesAreSkippedWithTheirNumbers) {
  struct Case {
    const char* name;
    std::string dicTxt;
    std::vector<std::string> warnings;  // after the path and ": "
  };
  const std::string zhongSi = utf16ToGbk(u"中司");
  const Case cases[] = {
      {"GBK lead byte without trail",
       zhongSi + "\r\n\x81\x20\r\n" + utf16ToGbk(u"中华"),
       {"line 2 is not valid GBK; skipped"}},
      {"UTF-8 with mark, bad sequence",
       "\xEF\xBB\xBF" + utf16ToUtf8(u"中司") + "\n\xC3\x28\n\xE4\xB8\n" + utf16ToUtf8(u"中华"),
       {"line 2 is not valid UTF-8; skipped", "line 3 is not valid UTF-8; skipped"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Images().writeTo(dir.path());
    writeBytes(dir.file("dic.txt"), c.dicTxt);
    DictionaryTable table;
    const LoadReport report = loadFolder(table, dir);
    std::vector<std::string> expected;
    for (const auto& w : c.warnings) expected.push_back(dir.file("dic.txt") + ": " + w);
    EXPECT_EQ(report.warnings, expected);
    EXPECT_EQ(report.listLinesSkipped, c.warnings.size());
    // The valid lines around the bad ones still count, and nothing else entered.
    EXPECT_EQ(table.keyNodeCount, 2);
    EXPECT_EQ(table.hmx(u"中司", wordTag), 1);
    EXPECT_EQ(table.hmx(u"中华", wordTag), 1);
  }
}

TEST(DictionaryFiles, ManyInvalidLinesAreSummedUp) {
  TempDir dir;
  Images().writeTo(dir.path());
  std::string list;
  for (int k = 0; k < 25; ++k) list += "\x81\r\n";
  writeBytes(dir.file("dic.txt"), list);
  DictionaryTable table;
  const LoadReport report = loadFolder(table, dir);
  ASSERT_EQ(report.warnings.size(), 21u);
  EXPECT_EQ(report.warnings[19], dir.file("dic.txt") + ": line 20 is not valid GBK; skipped");
  EXPECT_EQ(report.warnings[20], dir.file("dic.txt") + ": 5 more lines are not valid GBK; skipped");
  EXPECT_EQ(report.listLinesSkipped, 25u);
  EXPECT_EQ(table.keyNodeCount, 0);
}

// Words that find every node in use go beside the chains: all are loaded and found, through hmx
// and the fast lookup alike, and nothing is left out.
TEST(DictionaryFiles, FullTableKeepsTheRestBesideTheChains) {
  struct Case {
    int32_t baseCount;
    uint32_t added;
    uint32_t beside;
  };
  const Case cases[] = {
      {kKeyNodeCapacity - 2, 4, 2},
      {kKeyNodeCapacity - 3, 4, 1},
      {kKeyNodeCapacity - 4, 4, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.baseCount);
    TempDir dir;
    Images images;
    images.fillNodes(c.baseCount);
    images.writeTo(dir.path());
    // The repeated 中华 finds itself present, which needs no node even when the table is full.
    writeBytes(dir.file("dic.txt"), utf16ToGbk(u"中华\r\n人民\r\n中华\r\n计算机\r\n中国\r\n"));
    DictionaryTable table;
    const LoadReport report = loadFolder(table, dir);
    EXPECT_EQ(report.listWordsAdded, c.added);
    EXPECT_EQ(report.listWordsBeside, c.beside);
    EXPECT_EQ(table.keyNodeCount, c.baseCount + static_cast<int32_t>(c.added - c.beside));
    EXPECT_EQ(table.extraWords.size(), c.beside);
    EXPECT_TRUE(report.warnings.empty());
    ASSERT_TRUE(table.fastLookupReady());
    for (std::u16string_view w : {u"中华", u"人民", u"计算机", u"中国"}) {
      EXPECT_EQ(table.hmx(w, wordTag), 1) << test::u8(w);
      EXPECT_EQ(longestWordPrefix(table, w), w.size()) << test::u8(w);
    }
  }
}

// A line longer than the bucket hash's 16,383-unit domain is still hashed (with a 32-bit byte
// count) and becomes an entry like any other.
TEST(DictionaryFiles, OverlongLineBecomesAnEntry) {
  const std::u16string longWord = test::repeat(u"中国", 10000);
  TempDir dir;
  Images().writeTo(dir.path());
  writeBytes(dir.file("dic.txt"), utf16ToGbk(longWord) + "\r\n" + utf16ToGbk(u"中华"));
  DictionaryTable table;
  const LoadReport report = loadFolder(table, dir);
  EXPECT_EQ(report.listWordsAdded, 2u);
  EXPECT_EQ(table.hmx(longWord, wordTag), 1);
  EXPECT_EQ(table.hmx(u"中华", wordTag), 1);
}

TEST(DictionaryFiles, LongerImagesLoadTheSameTables) {
  TempDir dir;
  Images images = oneWordImages();
  images.heads += std::string(100, '\x7F');
  images.nodes += std::string(3, '\x01');
  images.writeTo(dir.path());
  writeBytes(dir.file("dic.txt"), utf16ToGbk(u"中司"));
  DictionaryTable table;
  loadFolder(table, dir);

  DictionaryTable expected;
  expected.hm(u"中国", wordTag);
  expected.hm(u"中司", wordTag);
  EXPECT_TRUE(test::sameTables(table, expected));
}

TEST(DictionaryFiles, WriterProducesTheExactLayout) {
  DictionaryTable table;
  table.hm(u"中国", wordTag);
  TempDir dir;
  writeDictionaryImages(table, dir.path() / "made" / "here");
  const Images expected = oneWordImages();
  // The layouts, then the same 16-byte stamp behind each.
  const std::string heads = test::readBytes(dir.path() / "made/here/m.dat");
  const std::string nodes = test::readBytes(dir.path() / "made/here/key.dat");
  ASSERT_EQ(heads.size(), kBucketFileSize + 16);
  ASSERT_EQ(nodes.size(), kKeyFileSize + 16);
  EXPECT_TRUE(heads.starts_with(expected.heads));
  EXPECT_TRUE(nodes.starts_with(expected.nodes));
  EXPECT_EQ(heads.substr(kBucketFileSize, 8), "tavrinP1");
  EXPECT_EQ(heads.substr(kBucketFileSize), nodes.substr(kKeyFileSize));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "made/here/m.dat.tmp"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "made/here/key.dat.tmp"));
}

struct StopPublishing {};

// Writes the images of a table holding `word`, stopping with an exception right after `stopAfter`
// (nothing stops it when absent), as a failure or a kill there would.
void writeImagesOf(std::u16string_view word, const std::filesystem::path& dir,
                   std::optional<PublishStep> stopAfter = {}) {
  DictionaryTable table;
  table.hm(word, wordTag);
  try {
    writeDictionaryImages(table, dir, [stopAfter](PublishStep step) {
      if (step == stopAfter) throw StopPublishing{};
    });
  } catch (const StopPublishing&) {
  }
}

// A build of the folder holding 中国 by one holding 计算机, stopped after each step: a load then
// gets the whole old pair or the whole new pair.
TEST(DictionaryFiles, InterruptedWriteLeavesTheOldPairOrTheNewOne) {
  struct Case {
    const char* name;
    std::vector<std::optional<PublishStep>> builds;  // of 计算机, each stopped after this step
    bool newPair;
  };
  const Case cases[] = {
      {"stopped before any rename", {PublishStep::kImagesWritten}, false},
      {"stopped between the renames", {PublishStep::kKeyFilePublished}, true},
      {"stopped after both renames", {PublishStep::kPublished}, true},
      // The next build first moves the earlier build's pending m.dat into place, so that its own
      // failure does not take away the m.dat that goes with the key.dat in force.
      {"stopped between the renames, then the next build before them",
       {PublishStep::kKeyFilePublished, PublishStep::kImagesWritten},
       true},
      {"stopped between the renames, then the next build done",
       {PublishStep::kKeyFilePublished, std::nullopt},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeImagesOf(u"中国", dir.path());
    writeBytes(dir.file("dic.txt"), "");
    for (const auto& stopAfter : c.builds) writeImagesOf(u"计算机", dir.path(), stopAfter);
    DictionaryTable table;
    loadFolder(table, dir);
    EXPECT_EQ(table.hmx(u"中国", wordTag), c.newPair ? 0 : 1);
    EXPECT_EQ(table.hmx(u"计算机", wordTag), c.newPair ? 1 : 0);
    EXPECT_EQ(table.keyNodeCount, 1);
  }
}

TEST(DictionaryFiles, WrittenImagesLoadBackTheSameTables) {
  DictionaryTable table;
  for (std::u16string_view w : {u"中国", u"中司", u"乎乎住", u"中华人民共和国", u"mp3", u"a"}) {
    table.hm(w, wordTag);
  }
  // Non-positive links are kept as they are.
  table.bucketHeads[7] = -5;
  table.keyNodes[table.keyNodeCount].next = -1;
  TempDir dir;
  writeDictionaryImages(table, dir.path());
  DictionaryTable loaded;
  const LoadReport report = loadFolder(loaded, dir);
  EXPECT_TRUE(test::sameTables(table, loaded));
  EXPECT_FALSE(report.listFound);
}

TEST(DictionaryFiles, MissingWordListLoadsTheBaseWithAWarning) {
  TempDir dir;
  oneWordImages().writeTo(dir.path());
  DictionaryTable table;
  const LoadReport report = loadFolder(table, dir);
  EXPECT_FALSE(report.listFound);
  EXPECT_EQ(report.warnings,
            std::vector<std::string>{dir.file("dic.txt") +
                                     ": not found; only the base dictionary's words are loaded"});
  EXPECT_EQ(table.hmx(u"中国", wordTag), 1);
}

// Each damage is applied to a valid folder; the load must refuse it with exactly this message
// (after "<folder>/").
struct DamageCase {
  const char* name;
  void (*damage)(const TempDir& dir, Images& images);  // changes the images before they are
                                                       // written, or the folder after
  bool afterWriting;
  std::string message;
};

const char* const kRebuild = "; rebuild it with 'tavrin build-dic'";

// Replaces the folder's image `name` with that of a build holding only 计算机 (one node, as in the
// folder's own pair, but in another bucket).
void copyImageOfOtherBuild(const TempDir& dir, const char* name) {
  DictionaryTable other;
  other.hm(u"计算机", wordTag);
  writeDictionaryImages(other, dir.path() / "other");
  std::filesystem::copy_file(dir.path() / "other" / name, dir.file(name),
                             std::filesystem::copy_options::overwrite_existing);
}

void replaceByFifo(const std::string& file) {
  std::filesystem::remove(file);
  if (::mkfifo(file.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + file + " failed");
}

void replaceByLink(const std::string& file, const char* target) {
  std::filesystem::remove(file);
  std::filesystem::create_symlink(target, file);
}

TEST(DictionaryFiles, DamagedFoldersAreRefusedWithOneClearError) {
  const DamageCase cases[] = {
      {"missing m.dat", [](const TempDir& d, Images&) { std::filesystem::remove(d.file("m.dat")); },
       true, "m.dat: cannot open: No such file or directory"},
      {"missing key.dat",
       [](const TempDir& d, Images&) { std::filesystem::remove(d.file("key.dat")); }, true,
       "key.dat: cannot open: No such file or directory"},
      {"m.dat is a folder",
       [](const TempDir& d, Images&) {
         std::filesystem::remove(d.file("m.dat"));
         std::filesystem::create_directory(d.file("m.dat"));
       },
       true, "m.dat: cannot read: Is a directory"},
      {"dic.txt is a folder",
       [](const TempDir& d, Images&) {
         std::filesystem::remove(d.file("dic.txt"));
         std::filesystem::create_directory(d.file("dic.txt"));
       },
       true, "dic.txt: cannot read: Is a directory"},
      // Files that are not regular files: opening a FIFO must not wait for a writer, and neither
      // may a device that gives bytes without end be read.
      {"m.dat is a FIFO", [](const TempDir& d, Images&) { replaceByFifo(d.file("m.dat")); }, true,
       "m.dat: a FIFO, not a dictionary image; it must be a regular file"},
      {"key.dat is /dev/zero",
       [](const TempDir& d, Images&) { replaceByLink(d.file("key.dat"), "/dev/zero"); }, true,
       "key.dat: a character device, not a dictionary image; it must be a regular file"},
      {"dic.txt is a FIFO", [](const TempDir& d, Images&) { replaceByFifo(d.file("dic.txt")); },
       true, "dic.txt: a FIFO, not a word list; it must be a regular file"},
      {"dic.txt is /dev/zero",
       [](const TempDir& d, Images&) { replaceByLink(d.file("dic.txt"), "/dev/zero"); }, true,
       "dic.txt: a character device, not a word list; it must be a regular file"},
      {"short m.dat", [](const TempDir&, Images& i) { i.heads.pop_back(); }, false,
       std::string("m.dat: 3599999 bytes, shorter than the 3600000 bytes of a bucket table") +
           kRebuild},
      {"short key.dat", [](const TempDir&, Images& i) { i.nodes.pop_back(); }, false,
       std::string("key.dat: 3200004 bytes, shorter than the 3200005 bytes of a node table") +
           kRebuild},
      {"empty key.dat", [](const TempDir&, Images& i) { i.nodes.clear(); }, false,
       std::string("key.dat: 0 bytes, shorter than the 3200005 bytes of a node table") + kRebuild},
      {"negative count", [](const TempDir&, Images& i) { i.setCount(-1); }, false,
       std::string("key.dat: the node count -1 lies outside 0..400000") + kRebuild},
      {"count beyond the table", [](const TempDir&, Images& i) { i.setCount(400001); }, false,
       std::string("key.dat: the node count 400001 lies outside 0..400000") + kRebuild},
      {"head beyond the count", [](const TempDir&, Images& i) { i.setHead(900000, 2); }, false,
       std::string("m.dat: bucket 900000 starts at node 2, beyond the 1 node in use") + kRebuild},
      {"link beyond the count",
       [](const TempDir&, Images& i) {
         i.setCount(1000);
         i.setHead(5, 17);
         i.setNode(17, 42, 523411);
       },
       false,
       std::string("key.dat: node 17 links to node 523411, beyond the 1000 nodes in use") +
           kRebuild},
      {"node linking to itself", [](const TempDir&, Images& i) { i.setNode(1, 8657175, 1); }, false,
       std::string("key.dat: node 1 links back to node 1, so the chain of bucket 259354 never "
                   "ends") +
           kRebuild},
      {"longer cycle",
       [](const TempDir&, Images& i) {
         i.setCount(3);
         i.setNode(1, 8657175, 2);
         i.setNode(2, 8460572, 3);
         i.setNode(3, 99, 1);
       },
       false,
       std::string("key.dat: node 3 links back to node 1, so the chain of bucket 259354 never "
                   "ends") +
           kRebuild},
      {"two heads on one node", [](const TempDir&, Images& i) { i.setHead(300000, 1); }, false,
       std::string("m.dat: bucket 300000 starts at node 1, which lies on the chain of bucket "
                   "259354") +
           kRebuild},
      {"chain joining another chain",
       [](const TempDir&, Images& i) {
         i.setCount(3);
         i.setNode(1, 8657175, 2);
         i.setNode(2, 8460572, 0);
         i.setHead(400000, 3);
         i.setNode(3, 77, 2);
       },
       false,
       std::string("key.dat: node 3 links to node 2, which lies on the chain of bucket 259354") +
           kRebuild},
      // The same faults with every link pointing forward, as in a table that hm built; in the
      // first two a node named twice leaves another unnamed, so the names still add up.
      {"forward chains joining",
       [](const TempDir&, Images& i) {
         i.setCount(4);
         i.setNode(1, 8657175, 3);
         i.setHead(400000, 2);
         i.setNode(2, 77, 3);
         i.setNode(3, 78, 0);
         i.setNode(4, 79, 0);
       },
       false,
       std::string("key.dat: node 2 links to node 3, which lies on the chain of bucket 259354") +
           kRebuild},
      {"head on a node a forward link names",
       [](const TempDir&, Images& i) {
         i.setCount(3);
         i.setNode(1, 8657175, 3);
         i.setHead(400000, 3);
         i.setNode(2, 77, 0);
         i.setNode(3, 78, 0);
       },
       false,
       std::string("m.dat: bucket 400000 starts at node 3, which lies on the chain of bucket "
                   "259354") +
           kRebuild},
      {"forward chains missing a node",
       [](const TempDir&, Images& i) {
         i.setCount(3);
         i.setNode(1, 8657175, 3);
         i.setNode(2, 77, 0);
         i.setNode(3, 78, 0);
       },
       false,
       std::string("m.dat: the chains reach 2 of the 3 nodes that key.dat says are in use") +
           kRebuild},
      // Sound chains that leave nodes in use unreached: every word of those nodes would be lost.
      {"zeroed m.dat", [](const TempDir&, Images& i) { i.setHead(259354, 0); }, false,
       std::string("m.dat: the chains reach 0 of the 1 node that key.dat says is in use") +
           kRebuild},
      {"all-0xFF m.dat", [](const TempDir&, Images& i) { i.heads.assign(kBucketFileSize, '\xFF'); },
       false,
       std::string("m.dat: the chains reach 0 of the 1 node that key.dat says is in use") +
           kRebuild},
      {"node in use on no chain",
       [](const TempDir&, Images& i) {
         i.setCount(2);
         i.setNode(2, 8460572, 0);
       },
       false,
       std::string("m.dat: the chains reach 1 of the 2 nodes that key.dat says are in use") +
           kRebuild},
      // Every node named once, but two of them by each other, on no chain: only the link that
      // points back tells.
      // (Eight nodes, so that the check that takes several nodes at a time sees them.)
      {"cycle that no head reaches",
       [](const TempDir&, Images& i) {
         i.setCount(8);
         i.setNode(2, 77, 3);
         i.setNode(3, 78, 2);
         for (int32_t n = 4; n <= 8; ++n) {
           i.setHead(400000 + n, n);
           i.setNode(n, 80 + n, 0);
         }
       },
       false,
       std::string("m.dat: the chains reach 6 of the 8 nodes that key.dat says are in use") +
           kRebuild},
      // Images of two different builds side by side, as an interrupted build once left them: here
      // the chains are sound, so only the stamps that a build writes after the layout tell.
      {"m.dat of another build",
       [](const TempDir& d, Images&) { copyImageOfOtherBuild(d, "m.dat"); }, true,
       std::string("m.dat: does not belong with key.dat (the two come from different builds)") +
           kRebuild},
      {"stamped pair with m.dat of another build",
       [](const TempDir& d, Images&) {
         writeImagesOf(u"中国", d.path());
         copyImageOfOtherBuild(d, "m.dat");
       },
       true,
       std::string("m.dat: does not belong with key.dat (the two come from different builds)") +
           kRebuild},
      {"key.dat of another build",
       [](const TempDir& d, Images&) { copyImageOfOtherBuild(d, "key.dat"); }, true,
       std::string("m.dat: does not belong with key.dat (the two come from different builds)") +
           kRebuild},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Images images = oneWordImages();
    if (!c.afterWriting) c.damage(dir, images);
    images.writeTo(dir.path());
    writeBytes(dir.file("dic.txt"), "");
    if (c.afterWriting) c.damage(dir, images);
    DictionaryTable table;
    try {
      loadFolder(table, dir);
      ADD_FAILURE() << "loaded without an error";
    } catch (const DictionaryError& e) {
      EXPECT_EQ(e.what(), dir.file(c.message));
    }
  }
}

// The loader checks chains whose links all point forward in one pass; a file may also link back
// to earlier nodes, and such chains, when sound, load as they are.
TEST(DictionaryFiles, SoundChainsThatLinkBackLoad) {
  TempDir dir;
  Images images;
  images.setCount(3);
  images.setHead(259354, 3);
  images.setNode(3, 77, 1);
  images.setNode(1, 78, 2);
  images.setNode(2, 8657175, 0);
  images.writeTo(dir.path());
  writeBytes(dir.file("dic.txt"), "");
  DictionaryTable table;
  loadFolder(table, dir);
  EXPECT_EQ(table.keyNodeCount, 3);
  EXPECT_EQ(table.hmx(u"中国", wordTag), 1);
}

TEST(DictionaryFiles, MissingOrWrongFolderIsRefused) {
  TempDir dir;
  writeBytes(dir.file("plain-file"), "x");
  const std::pair<std::string, std::string> cases[] = {
      {dir.file("nope"), dir.file("nope") + ": the dictionary folder does not exist"},
      {dir.file("plain-file"),
       dir.file("plain-file") +
           ": not a folder; the dictionary is a folder holding m.dat, key.dat and dic.txt"},
  };
  for (const auto& [folder, message] : cases) {
    SCOPED_TRACE(folder);
    DictionaryTable table;
    try {
      loadDictionary(table, folder);
      ADD_FAILURE() << "loaded without an error";
    } catch (const DictionaryError& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
}

// The message names the files as the caller wrote the folder, here relative to the current folder.
TEST(DictionaryFiles, MessagesUseThePathAsGiven) {
  TempDir dir;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  std::filesystem::create_directory("dic");
  Images images = oneWordImages();
  images.setCount(1000);
  images.setHead(5, 17);
  images.setNode(17, 42, 523411);
  images.writeTo("dic");
  DictionaryTable table;
  std::string message;
  try {
    loadDictionary(table, "dic");
  } catch (const DictionaryError& e) {
    message = e.what();
  }
  std::filesystem::current_path(previous);
  EXPECT_EQ(message,
            "dic/key.dat: node 17 links to node 523411, beyond the 1000 nodes in use; rebuild it "
            "with 'tavrin build-dic'");
}

}  // namespace
}  // namespace tavrin
