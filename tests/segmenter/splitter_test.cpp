/*
 * Checks how bsa cuts text into runs of Han characters, numbers or letters, and which of them it
 * queues for the word matcher. The tables cover changes of class, full stops, repeats and the cut
 * at 38 characters, and each case goes through expectSplit. The cases of a test share one state,
 * so anything left by an earlier call would show.
 */
#include "segmenter/splitter.h"

#include <gtest/gtest.h>

#include "segmenter_fixtures.h"
#include "test_text.h"

namespace tavrin {
namespace {

using test::queued;
using test::repeat;
using test::results;
using test::Strings;
using test::u8;

struct SplitCase {
  std::u16string text;
  Strings runs;    // recorded, in order
  Strings queued;  // queued for the word matcher
};

void expectSplit(SegmentState& state, const SplitCase& c) {
  SCOPED_TRACE(u8(c.text));
  bsa(state, c.text);
  // The runs are still in the result list here, because they move to the run list only when the
  // phase switches.
  EXPECT_EQ(results(state), c.runs);
  EXPECT_EQ(queued(state), c.queued);
}

TEST(RunSplitter, CutsTextIntoRuns) {
  // Han runs are queued from three characters up. A full stop stays inside a run that began with a
  // digit when digits stand on both sides of it: 3.14 is one run, but x1.2 gives x1 and 2, and
  // 3a.5 gives 3a and 5. Upper-case letters only separate runs, so text must be lower-cased
  // beforehand.
  const SplitCase cases[] = {
      {u"", {}, {}},
      {u"中国", {u"中国"}, {}},
      {u"中国人", {u"中国人"}, {u"中国人"}},
      {u"中国 人", {u"中国", u"人"}, {}},
      {u"中华人民共和国", {u"中华人民共和国"}, {u"中华人民共和国"}},
      {u"2009年北京", {u"2009", u"年北京"}, {u"年北京"}},
      {u"mp3播放器", {u"mp3", u"播放器"}, {u"播放器"}},
      {u"a中b", {u"a", u"中", u"b"}, {}},
      {u"3.14", {u"3.14"}, {}},
      {u"1.2.3", {u"1.2.3"}, {}},
      {u"0.5", {u"0.5"}, {}},
      {u"3.", {u"3"}, {}},
      {u".5", {u"5"}, {}},
      {u"1..2", {u"1", u"2"}, {}},
      {u"1,000", {u"1", u"000"}, {}},
      {u"x1.2", {u"x1", u"2"}, {}},
      {u"3a.5", {u"3a", u"5"}, {}},
      {u"1.2a.3", {u"1.2a", u"3"}, {}},
      {u"e.g.", {u"e", u"g"}, {}},
      {u"a-b", {u"a", u"b"}, {}},
      {u"abc123def", {u"abc123def"}, {}},
      {u"123abc", {u"123abc"}, {}},
      {u"100km的路", {u"100km", u"的路"}, {}},
      {u"ABC", {}, {}},
      {u"，。！ \t\r\n", {}, {}},
      {u"\U00020000\U00020001中", {u"中"}, {}},
      {u"中\uFF11\uFF12国", {u"中", u"国"}, {}},
      {u"中\u3007国", {u"中", u"国"}, {}},
      {u"豈a\uFA2D", {u"豈", u"a", u"\uFA2D"}, {}},
  };
  SegmentState state;
  for (const auto& c : cases) expectSplit(state, c);
}

// A repeat is left out of the queue as well as the list: the second 北京大学 adds to neither.
TEST(RunSplitter, RecordsARepeatedStringOnce) {
  const SplitCase cases[] = {
      {u"中国 中国", {u"中国"}, {}},
      {u"中国abc中国", {u"中国", u"abc"}, {}},
      {u"北京大学，北京大学", {u"北京大学"}, {u"北京大学"}},
      // Different strings are all kept, whatever their hashes.
      {u"fv aad", {u"fv", u"aad"}, {}},
      {u"中大，中活", {u"中大", u"中活"}, {}},
      {u"乎乎住、低乏乎", {u"乎乎住", u"低乏乎"}, {u"乎乎住", u"低乏乎"}},
  };
  SegmentState state;
  for (const auto& c : cases) expectSplit(state, c);
}

TEST(RunSplitter, GoesOnAfterTheCutOfALongRun) {
  const std::u16string han38 = repeat(u"中", 38);
  const std::u16string ones37 = repeat(u"1", 37);
  // With 37 ones, ".5" puts the full stop in the 38th place, so the run ends with it and 5 stands
  // alone. With "2.5" the 2 fills the run, and the full stop then only separates.
  const SplitCase cases[] = {
      {repeat(u"x", 38), {repeat(u"x", 38)}, {}},
      {repeat(u"x", 39) + u"中", {repeat(u"x", 38), u"x", u"中"}, {}},
      {repeat(u"中", 40) + u"abc", {han38, u"中中", u"abc"}, {han38}},
      {repeat(u"中", 39), {han38, u"中"}, {han38}},
      // The second piece equals the first and is a repeat; the rest is a run of its own.
      {repeat(u"中", 80), {han38, u"中中中中"}, {han38, u"中中中中"}},
      {repeat(u"国", 38) + u"中华人民",
       {repeat(u"国", 38), u"中华人民"},
       {repeat(u"国", 38), u"中华人民"}},
      // After a cut the next run starts afresh with the class of the character after the cut.
      {ones37 + u"2.5", {ones37 + u"2", u"5"}, {}},
      {ones37 + u".5", {ones37 + u".", u"5"}, {}},
      {ones37 + u"2abc", {ones37 + u"2", u"abc"}, {}},
      {ones37 + u"2a1.5", {ones37 + u"2", u"a1", u"5"}, {}},
      {repeat(u"a", 38) + u"7.5", {repeat(u"a", 38), u"7.5"}, {}},
  };
  SegmentState state;
  for (const auto& c : cases) expectSplit(state, c);
}

TEST(RunSplitter, StartsAfreshOnEveryCall) {
  SegmentState state;
  const SplitCase c{u"中国人，中国人", {u"中国人"}, {u"中国人"}};
  expectSplit(state, c);
  expectSplit(state, c);
  expectSplit(state, {u"", {}, {}});
  EXPECT_EQ(state.runCount(), 0u);
}

}  // namespace
}  // namespace tavrin
