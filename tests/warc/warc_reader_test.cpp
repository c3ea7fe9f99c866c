// The WARC reader over files written here: every sound record that holds a page comes out, in
// order, with its payload; every damaged one is reported at its own file offset and the reading
// goes on.
#include "warc/warc_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "warc/gzip_members.h"
#include "warc/member_ranges.h"
#include "warc/warc_builder.h"

namespace tavrin::test {
namespace {

using warc::WarcInput;
using warc::WarcProblem;
using warc::WarcReader;
using warc::WarcRecord;

// Holds its own copies of the URI and payload, so a page can still be compared after the reader
// has moved on to later records or is gone.
struct Page {
  std::string uri;
  std::string payload;
};

// What one full pass over an input gave. The callback in readAll appends to problemOffsets and
// problems together, so entry i of one belongs to entry i of the other.
struct ReadResult {
  std::vector<Page> pages;
  std::vector<unsigned long long> problemOffsets;
  std::vector<std::string> problems;
  unsigned long long skipped = 0;
};

// Takes ownership of the input and drains it to the end. A damaged record doesn't end the loop: it
// arrives through the callback while next() goes on to a later sound record, so pages and problems
// are each in the order they were met, but not interleaved.
ReadResult readAll(std::unique_ptr<WarcInput> input) {
  ReadResult result;
  WarcReader reader(std::move(input), [&](const WarcProblem& p) {
    result.problemOffsets.push_back(p.offset);
    result.problems.push_back(p.message);
  });
  // One record object serves every call of next(), which is why the loop copies the fields out
  // before asking for another.
  WarcRecord record;
  while (reader.next(record)) {
    result.pages.push_back({std::string(record.targetUri), std::string(record.payload)});
  }
  // The reader's own count has to match the number of callback calls. As this sits in the helper,
  // it is checked for each input that any test reads through it.
  EXPECT_EQ(reader.damaged(), result.problems.size());
  result.skipped = reader.skipped();
  return result;
}

const std::string kPage1 = "<p>今天天气很好</p>";
const std::string kPage2 = "北京大学 in Beijing";
const std::string kPage3 = "中国人民 2026";

std::string record1() {
  return pageRecord("http://a.example/1", "<urn:uuid:1>", kPage1);
}
std::string record2() {
  return pageRecord("http://a.example/2", "<urn:uuid:2>", kPage2);
}
std::string record3() {
  return pageRecord("http://a.example/3", "<urn:uuid:3>", kPage3);
}
// The URIs and payloads here must stay the same as those in record1() to record3(). These
// constants are built in the order they are written, so the kPage strings have to stand above this
// list and the two lists copied from it below.
const std::vector<Page> kAllThree = {
    {"http://a.example/1", kPage1}, {"http://a.example/2", kPage2}, {"http://a.example/3", kPage3}};
const std::vector<Page> kFirstAndThird = {kAllThree[0], kAllThree[2]};
const std::vector<Page> kFirstTwo = {kAllThree[0], kAllThree[1]};

// Changes only the number in the header and leaves the block as it is, which makes the record lie
// about its size. The first "Content-Length: " is the WARC header's, since that stands before the
// block, and the line's CR LF is kept. A record without the header would make replace() throw.
std::string withLength(std::string record, long long length) {
  const std::size_t at = record.find("Content-Length: ");
  const std::size_t end = record.find("\r\n", at);
  return record.replace(at, end - at, "Content-Length: " + std::to_string(length));
}
// The true length of the block: everything after the first empty line, less the CR LF CR LF that
// closes the record. For record2() that is 288 bytes in all, less 203 of header, less 4, which
// gives 81.
std::size_t blockSize(const std::string& record) {
  return record.size() - (record.find("\r\n\r\n") + 4) - 4;
}
// Damages six bytes from a third of the way in; a member of 240 bytes has bytes 80 to 85 changed.
// XOR with a value other than zero changes each of them for certain, and the size stays the same,
// so pieces after it keep their offsets. The member must have at least 9 bytes for the loop to
// stay inside it.
std::string flipMiddle(std::string member) {
  for (std::size_t i = member.size() / 3; i < member.size() / 3 + 6; ++i) member[i] ^= 0x55;
  return member;
}

// `pieces` is a function, so a case's file is built only when its turn comes. `skipped` counts
// sound records that hold no page; damaged pieces are not part of it.
struct ReaderCase {
  const char* name;
  std::function<std::vector<Piece>()> pieces;
  std::vector<Page> pages;
  unsigned long long skipped = 0;
};

TEST(WarcReader, GivesEveryGoodRecordAndReportsEachDamagedOne) {
  const std::string big(700 << 10, 'x');
  const ReaderCase cases[] = {
      {"plain, three pages",
       [] {
         return std::vector<Piece>{{record1()}, {record2()}, {record3()}};
       },
       kAllThree},
      {"plain, records that hold no page are skipped",
       [] {
         // Eight records, of which three are pages. The warcinfo, the request, the image, the 404
         // and the metadata make up the five skipped ones, and none of them may be reported as
         // damage.
         return std::vector<Piece>{
             {warcRecord("warcinfo", "", "<urn:uuid:0>", "application/warc-fields",
                         "software: t\r\n")},
             {warcRecord("request", "http://a.example/1", "<urn:uuid:9>",
                         "application/http; msgtype=request", "GET /1 HTTP/1.1\r\n\r\n")},
             {record1()},
             {warcRecord("response", "http://a.example/i.png", "<urn:uuid:8>", "application/http",
                         httpMessage(200, {"Content-Type: image/png"}, "\x89PNG"))},
             {warcRecord("response", "http://a.example/gone", "<urn:uuid:7>", "application/http",
                         httpMessage(404, {"Content-Type: text/html"}, "missing"))},
             {record2()},
             {warcRecord("metadata", "http://a.example/2", "<urn:uuid:6>",
                         "application/warc-fields", "via: x\r\n")},
             {record3()}};
       },
       kAllThree, 5},
      {"plain, WARC/1.0 resource with the URI in angle brackets",
       [] {
         // A resource record has no HTTP message around its content, so the block itself is the
         // payload and the record's own Content-Type describes it. The URI has to come out without
         // its brackets.
         return std::vector<Piece>{{warcRecord("resource", "<file:///a.txt>", "<urn:uuid:5>",
                                               "text/plain", "天气很好", -1, "WARC/1.0")}};
       },
       {{"file:///a.txt", "天气很好"}}},
      {"plain, junk between records",
       [] {
         // Two lines of junk are one piece and must give one report, at the first line's offset.
         return std::vector<Piece>{{record1()}, {"junk line\r\nmore junk\r\n", true}, {record3()}};
       },
       kFirstAndThird},
      {"plain, a Content-Length that is no number",
       [] {
         std::string bad = record2();
         // 16 is the length of "Content-Length: ", so this overwrites the first digit: 81 becomes
         // x1.
         bad.replace(bad.find("Content-Length: ") + 16, 1, "x");
         return std::vector<Piece>{{record1()}, {bad, true}, {record3()}};
       },
       kFirstAndThird},
      {"plain, a Content-Length that is too short",
       [] {
         const std::string r = record2();
         // The claim is 71 where the block has 81 bytes, so it ends inside the page, and page
         // bytes stand where the closing empty line should be. The shortened page must not come
         // out.
         return std::vector<Piece>{{record1()},
                                   {withLength(r, static_cast<long long>(blockSize(r)) - 10), true},
                                   {record3()}};
       },
       kFirstAndThird},
      {"plain, a Content-Length that runs over the next record",
       [] {
         const std::string r = record1();
         // The claim is 123 where the block has 83 bytes. It takes in the record's own 4 closing
         // bytes and the first 36 bytes of record2, version line included, so record2 is only
         // found if the reader looks again from before the claimed end.
         return std::vector<Piece>{{withLength(r, static_cast<long long>(blockSize(r)) + 40), true},
                                   {record2()},
                                   {record3()}};
       },
       {kAllThree[1], kAllThree[2]}},
      {"plain, a Content-Length past the end of the file",
       [] {
         const std::string r = record2();
         // A claim of 1 MiB in a file of less than 1 KB. Reaching the end of the file must not
         // cost the sound record that follows.
         return std::vector<Piece>{{record1()}, {withLength(r, 1 << 20), true}, {record3()}};
       },
       kFirstAndThird},
      {"plain, the last record cut short",
       [] {
         const std::string r = record3();
         // Half of record3 is 141 of 282 bytes, which ends inside the header, before
         // Content-Length and the empty line.
         return std::vector<Piece>{{record1()}, {record2()}, {r.substr(0, r.size() / 2), true}};
       },
       kFirstTwo},
      {"plain, a page larger than a read",
       [&big] {
         return std::vector<Piece>{{pageRecord("http://a.example/big", "<urn:uuid:4>", big)},
                                   {record1()}};
       },
       {{"http://a.example/big", big}, kAllThree[0]}},
      {"plain, chunked body, gzip content",
       [] {
         // The gzip bytes are cut into chunks of at most 7, so chunk size lines fall in the middle
         // of the compressed data. The chunking has to be undone first and the gzip second to get
         // the page back.
         const std::string body = chunked(gzipMember(kPage1), 7);
         return std::vector<Piece>{
             {warcRecord("response", "http://a.example/1", "<urn:uuid:1>", "application/http",
                         httpMessage(200,
                                     {"Content-Type: text/html", "Transfer-Encoding: chunked",
                                      "Content-Encoding: gzip"},
                                     body))}};
       },
       {kAllThree[0]}},
      {"plain, a chunked body with a bad chunk size",
       [] {
         // The record itself is well formed and its length is true; only the HTTP body inside is
         // broken, as "zz" is no hexadecimal size. It still counts as damaged, at the record's
         // offset.
         return std::vector<Piece>{
             {record1()},
             {warcRecord(
                  "response", "http://a.example/2", "<urn:uuid:2>", "application/http",
                  httpMessage(200, {"Transfer-Encoding: chunked"}, "zz\r\nabc\r\n0\r\n\r\n")),
              true},
             {record3()}};
       },
       kFirstAndThird},
      {"gzip, one member per record",
       [] {
         return std::vector<Piece>{
             {gzipMember(record1())}, {gzipMember(record2())}, {gzipMember(record3())}};
       },
       kAllThree},
      {"gzip, the whole file one member",
       [] { return std::vector<Piece>{{gzipMember(record1() + record2() + record3())}}; },
       kAllThree},
      {"gzip, a damaged member in the middle",
       [] {
         return std::vector<Piece>{{gzipMember(record1())},
                                   {flipMiddle(gzipMember(record2())), true},
                                   {gzipMember(record3())}};
       },
       kFirstAndThird},
      {"gzip, a member cut short in the middle",
       [] {
         // The next member's bytes follow at once where the rest of this one should be, so member
         // 3 must be found although the data before it never ended properly.
         const std::string m = gzipMember(record2());
         return std::vector<Piece>{
             {gzipMember(record1())}, {m.substr(0, m.size() / 2), true}, {gzipMember(record3())}};
       },
       kFirstAndThird},
      {"gzip, the last member cut short",
       [] {
         // A gzip member ends with an 8-byte trailer, its checksum and length. Taking off 9 bytes
         // removes that and the last byte of the compressed data.
         const std::string m = gzipMember(record3());
         return std::vector<Piece>{
             {gzipMember(record1())}, {gzipMember(record2())}, {m.substr(0, m.size() - 9), true}};
       },
       kFirstTwo},
      {"gzip, junk between members",
       [] {
         return std::vector<Piece>{
             {gzipMember(record1())}, {"not gzip at all", true}, {gzipMember(record3())}};
       },
       kFirstAndThird},
      {"gzip, a member with a lying Content-Length",
       [] {
         const std::string r = record2();
         // Here 84 is claimed for 81 bytes. The claimed block still fits in the member, but it
         // eats three of the four closing bytes, so only the ending gives the lie away.
         return std::vector<Piece>{
             {gzipMember(record1())},
             {gzipMember(withLength(r, static_cast<long long>(blockSize(r)) + 3)), true},
             {gzipMember(record3())}};
       },
       kFirstAndThird},
      // A length over what a record may hold, which the file does not have: the records
      // after it are read (found again after its header), not passed over with it.
      {"plain, a record that claims more than a record may hold",
       [] {
         const long long claim = static_cast<long long>(warc::kMaxRecordBytes) + 1;
         return std::vector<Piece>{{record1()}, {withLength(record2(), claim), true}, {record3()}};
       },
       kFirstAndThird},
      {"plain, a claim of 300 MiB after a page larger than the usual buffer",
       [] {
         return std::vector<Piece>{
             {pageRecord("http://a.example/big", "<urn:uuid:4>", std::string(9 << 20, 'z'))},
             {withLength(record2(), 300ll << 20), true},
             {record1()}};
       },
       {{"http://a.example/big", std::string(9 << 20, 'z')}, kAllThree[0]}},
      {"gzip, a member whose record claims more than a record may hold",
       [] {
         // The false length is inside the compressed data, while the offset expected in the report
         // is that of the member in the file.
         return std::vector<Piece>{{gzipMember(record1())},
                                   {gzipMember(withLength(record2(), 300ll << 20)), true},
                                   {gzipMember(record3())}};
       },
       kFirstAndThird},
      {"plain, a page larger than the usual buffer, then more records",
       [] {
         return std::vector<Piece>{
             {pageRecord("http://a.example/big", "<urn:uuid:4>", std::string(9 << 20, 'z'))},
             {record1()},
             {record2()}};
       },
       {{"http://a.example/big", std::string(9 << 20, 'z')}, kAllThree[0], kAllThree[1]}},
      {"gzip, a large page",
       [&big] {
         return std::vector<Piece>{
             {gzipMember(pageRecord("http://a.example/big", "<urn:uuid:4>", big))},
             {gzipMember(record1())}};
       },
       {{"http://a.example/big", big}, kAllThree[0]}},
  };
  TempDir dir;
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    const BuiltFile file = join(c.pieces());
    const std::string path = dir.write("case.warc", file.bytes).string();
    // From the file, and from memory as a cluster's task reads it.
    for (int fromFile = 0; fromFile < 2; ++fromFile) {
      SCOPED_TRACE(fromFile ? "from the file" : "from memory");
      const ReadResult r =
          readAll(fromFile ? WarcInput::openFile(path) : WarcInput::fromBytes(file.bytes, 0));
      // ASSERT, not EXPECT, because the loop below indexes r.pages by the expected count.
      ASSERT_EQ(r.pages.size(), c.pages.size()) << (r.problems.empty() ? "" : r.problems.back());
      for (std::size_t i = 0; i < c.pages.size(); ++i) {
        EXPECT_EQ(r.pages[i].uri, c.pages[i].uri);
        EXPECT_EQ(r.pages[i].payload, c.pages[i].payload);
      }
      // Whole lists are compared, so a missing, extra or misplaced report fails. With junk after
      // record1(), for example, the one offset expected is 290, that record's size.
      EXPECT_EQ(r.problemOffsets, file.damagedOffsets)
          << (r.problems.empty() ? "" : r.problems.front());
      EXPECT_EQ(r.skipped, c.skipped);
    }
  }
}

TEST(WarcReader, RecordsCarryTheirHeaderFields) {
  const std::string file =
      warcRecord("response", "https://b.example/x?y=1", "<urn:uuid:ab-cd>", "application/http",
                 httpMessage(203, {"content-type: text/html; charset=\"GBK\""}, "body"));
  // The bytes are said to begin at file offset 1000, and no function is given for problems.
  WarcReader reader(WarcInput::fromBytes(file, 1000), {});
  WarcRecord record;
  ASSERT_TRUE(reader.next(record));
  EXPECT_EQ(record.offset, 1000u);  // offsets are the file's, from where the bytes began
  EXPECT_EQ(record.type, "response");
  EXPECT_EQ(record.targetUri, "https://b.example/x?y=1");
  EXPECT_EQ(record.recordId, "<urn:uuid:ab-cd>");
  // This is the HTTP header's value, found although its name is in lower case, and not the
  // record's own "application/http".
  EXPECT_EQ(record.contentType, "text/html; charset=\"GBK\"");
  EXPECT_EQ(record.httpStatus, 203);
  EXPECT_EQ(record.payload, "body");
  EXPECT_FALSE(reader.next(record));
}

TEST(WarcReader, AFileThatCannotBeOpenedNamesItself) {
  try {
    WarcInput::openFile("/nonexistent/crawl.warc.gz");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/crawl.warc.gz"), std::string::npos);
  }
}

TEST(GzipMembers, TheLastMemberStartIsFoundFromTheEnd) {
  const std::string a = gzipMember(record1()), b = gzipMember(record2());
  // The result is an offset into the bytes searched. 0 stands both for a member at the very start
  // and for none found, as neither gives a place to cut.
  EXPECT_EQ(warc::lastWarcMember(a + b), a.size());
  EXPECT_EQ(warc::lastWarcMember(a), 0u);  // the only member starts at 0: no cut
  // A member of something other than a WARC record is no place to cut.
  EXPECT_EQ(warc::lastWarcMember(a + gzipMember("plain text, not a record")), 0u);
  // The search starts at 1, past the start of `a`, so the first member it can find is `b`.
  EXPECT_EQ(warc::findWarcMember(a + b, 1, std::string::npos), a.size());
  EXPECT_EQ(warc::lastWarcMember(a + b, a.size() + 1), 0u);  // none at or after `from`
}

TEST(MemberRanges, RangesOfWholeMembersReadAsTheWholeFile) {
  std::vector<Piece> pieces;
  for (int i = 0; i < 60; ++i) {
    const std::string m = gzipMember(i % 2 ? record1() : record2());
    // Member 31 loses its last 20 bytes, so one range has to cope with damage in its midst or at
    // its edge.
    pieces.push_back({i == 31 ? m.substr(0, m.size() - 20) : m, i == 31});
  }
  pieces.push_back({gzipMember(
      pageRecord("http://a.example/big", "<urn:uuid:4>", std::string(50000, 'y') + "北京"))});
  const BuiltFile file = join(pieces);
  TempDir dir;
  const std::string path = dir.write("ranges.warc.gz", file.bytes).string();
  const ReadResult whole = readAll(WarcInput::openFile(path));
  warc::MemberRanges ranges(path, 700);
  std::string range, joined;
  std::uint64_t offset = 0;
  ReadResult parts;
  std::size_t count = 0;
  while (ranges.next(range, offset)) {
    ++count;
    // Each range must begin where the ones before it ended, with no gap and no overlap.
    EXPECT_EQ(offset, joined.size());
    joined += range;
    // Passing the range's offset makes the reported offsets those of the file, so the lists from
    // all ranges can simply be put one after the other.
    ReadResult r = readAll(WarcInput::fromBytes(range, offset));
    parts.pages.insert(parts.pages.end(), r.pages.begin(), r.pages.end());
    parts.problemOffsets.insert(parts.problemOffsets.end(), r.problemOffsets.begin(),
                                r.problemOffsets.end());
  }
  // Without this, a single range holding the whole file would pass every other check.
  EXPECT_GT(count, 10u);
  EXPECT_EQ(joined, file.bytes);
  ASSERT_EQ(parts.pages.size(), whole.pages.size());
  for (std::size_t i = 0; i < whole.pages.size(); ++i) {
    EXPECT_EQ(parts.pages[i].payload, whole.pages[i].payload);
  }
  EXPECT_EQ(parts.problemOffsets, file.damagedOffsets);
  EXPECT_EQ(whole.problemOffsets, file.damagedOffsets);
}

// A file in one gzip member cannot be cut: the ranges stop and say so, and the rest is read as a
// stream from where they stopped. A stream may also begin at any member start.
TEST(MemberRanges, AMemberTooLongToHoldIsLeftToAStream) {
  std::string records;
  for (int i = 0; i < 200; ++i) records += i % 2 ? record1() : record2();
  const std::string first = gzipMember(record3());
  TempDir dir;
  const std::string path = dir.write("whole.warc.gz", first + gzipMember(records)).string();
  warc::MemberRanges ranges(path, 100, 300);
  std::string range;
  std::uint64_t offset = 0;
  ASSERT_TRUE(ranges.next(range, offset));  // record3's member, cut before the long one
  EXPECT_EQ(range, first);
  // next() also returns false at the end of a file; tooLong() is what tells this stop from that
  // one.
  EXPECT_FALSE(ranges.next(range, offset));
  EXPECT_TRUE(ranges.tooLong());
  // The failed call must not move this count, because it is the offset from which the stream takes
  // over.
  EXPECT_EQ(ranges.bytesRead(), first.size());
  const ReadResult rest = readAll(WarcInput::openFile(path, ranges.bytesRead()));
  EXPECT_EQ(rest.pages.size(), 200u);
  EXPECT_TRUE(rest.problems.empty());
  WarcReader reader(WarcInput::openFile(path, first.size()), {});
  WarcRecord record;
  ASSERT_TRUE(reader.next(record));
  EXPECT_EQ(record.offset, first.size());  // offsets stay the file's
}

// `head`, then `count` bytes of 'x', then `tail`, as one gzip member, made without holding the
// bytes of 'x' whole.
std::string gzipMemberOfRepeats(std::string_view head, std::size_t count, std::string_view tail) {
  // Zeroed, so that zlib uses its own allocation functions. 16 + MAX_WBITS below asks for the gzip
  // format rather than zlib's, and level 1 is the fastest compression.
  z_stream s{};
  EXPECT_EQ(deflateInit2(&s, 1, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out, piece(1 << 20, 'x');
  char buffer[1 << 16];
  auto feed = [&](std::string_view bytes, int flush) {
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    s.avail_in = static_cast<uInt>(bytes.size());
    // Output space left over after a call means deflate has taken all the input and has nothing
    // more to hand out. A full buffer may hide more, so the call is repeated with an empty one.
    do {
      s.next_out = reinterpret_cast<Bytef*>(buffer);
      s.avail_out = sizeof buffer;
      deflate(&s, flush);
      out.append(buffer, sizeof buffer - s.avail_out);
    } while (s.avail_out == 0);
  };
  feed(head, Z_NO_FLUSH);
  // For 2.5 MiB the same piece is fed as 1 MiB, 1 MiB and half a MiB. A count of 0 feeds nothing.
  for (std::size_t left = count; left != 0;) {
    const std::size_t n = std::min(left, piece.size());
    feed(std::string_view(piece).substr(0, n), Z_NO_FLUSH);
    left -= n;
  }
  // This has to come last, even with an empty tail: Z_FINISH is what ends the compressed data and
  // writes the trailer.
  feed(tail, Z_FINISH);
  deflateEnd(&s);
  return out;
}

// A record larger than a record may hold is passed over unread, and the next one is read.
TEST(WarcReader, ARecordTooLargeToHoldIsPassedOver) {
  // The length is true this time, unlike in the cases with a false claim: the bytes really are
  // there and have to be got past to reach record1.
  const std::size_t size = static_cast<std::size_t>(warc::kMaxRecordBytes) + 1000;
  // Written by hand because warcRecord() would need the whole block in memory as one string.
  const std::string head =
      "WARC/1.1\r\nWARC-Type: resource\r\nWARC-Target-URI: http://huge/\r\n"
      "Content-Type: text/plain\r\nContent-Length: " +
      std::to_string(size) + "\r\n\r\n";
  const std::string huge = gzipMemberOfRepeats(head, size, "\r\n\r\n");
  const ReadResult r = readAll(WarcInput::fromBytes(huge + gzipMember(record1()), 0));
  ASSERT_EQ(r.pages.size(), 1u);
  EXPECT_EQ(r.pages[0].uri, "http://a.example/1");
  // One report only, at the start of the huge record's member.
  EXPECT_EQ(r.problemOffsets, std::vector<unsigned long long>{0});
}

TEST(PlainRecords, TheLastRecordStartIsAfterAnEmptyLine) {
  const std::string a = record1(), b = record2();
  // A record's header also ends in an empty line, but an HTTP message follows that one, not a new
  // record, so the answer is the start of `b` and not a place inside it.
  EXPECT_EQ(warc::lastWarcRecord(a + b), a.size());
  EXPECT_EQ(warc::lastWarcRecord(a + b + record3()), a.size() + b.size());
  EXPECT_EQ(warc::lastWarcRecord(a), 0u);
  // The search begins one byte past the start of `b`, where no further record starts, and 0 again
  // means none.
  EXPECT_EQ(warc::lastWarcRecord(a + b, a.size() + 1), 0u);
}

}  // namespace
}  // namespace tavrin::test
