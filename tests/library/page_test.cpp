// Pages through the public API: the encoding chosen (given, byte order mark, HTTP header, meta,
// detector, default), the text extracted from HTML, and tokens whose offsets land on the page's
// own bytes for UTF-8, GBK, GB18030 and Big5 pages.
#include "tavrin/page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library_fixtures.h"
#include "tavrin/tavrin.h"

namespace tavrin {
namespace {

using test::fixtureDictionary;

// One page together with how it is asked for and what readPage must give back for it. The rows
// differ in which sources of an encoding are present, so a row that carries two of them shows
// which one wins.
struct ChoiceCase {
  const char* name;
  std::string bytes;
  bool html;
  std::string encoding;     // asked for
  std::string contentType;  // the HTTP header
  std::string chosen;       // PageText::encoding
  EncodingSource source;
  std::string text;  // the text, UTF-8
};

// Rows set neighbouring rules against each other. A UTF-8 mark wins over a header that says gbk,
// and a header that says big5 wins over a meta that says utf-8. A header charset that is not known
// does not stop the search: the meta decides instead.
TEST(PageEncoding, IsChosenByTheFirstRuleThatAnswers) {
  // Neither string is well-formed UTF-8: D6 opens a two-byte sequence but D0 cannot continue it,
  // and A4 cannot open one. Pages holding them therefore cannot pass as UTF-8 when the declaration
  // under test is missed.
  const std::string gbk = "\xD6\xD0\xCE\xC4";   // 中文
  const std::string big5 = "\xA4\xA4\xA4\xE5";  // 中文
  // The name reported is the canonical one and can differ from the label on the page: a header's
  // GB2312 comes back as GBK, and big5 in a header or meta as Big5-HKSCS, while Big5 given in the
  // options stays Big5. "AUTO" behaves as "auto". Pure ASCII is also well-formed UTF-8, yet it
  // counts as Default, because such bytes say nothing about the encoding.
  const ChoiceCase cases[] = {
      {"given gbk", gbk, false, "gbk", "", "GBK", EncodingSource::Given, "中文"},
      {"given big5", big5, false, "Big5", "", "Big5", EncodingSource::Given, "中文"},
      {"given gb18030, 4-byte", "\x95\x34\xB2\x35", false, "gb18030", "", "GB18030",
       EncodingSource::Given, "𠮷"},
      {"given utf-16le", std::string("\x2D\x4E\x87\x65", 4), false, "utf-16le", "", "UTF-16LE",
       EncodingSource::Given, "中文"},
      {"utf-8 mark", "\xEF\xBB\xBF中文", false, "auto", "", "UTF-8", EncodingSource::ByteOrderMark,
       "中文"},
      {"utf-16le mark", std::string("\xFF\xFE\x2D\x4E\x87\x65", 6), false, "auto", "", "UTF-16LE",
       EncodingSource::ByteOrderMark, "中文"},
      {"utf-16be mark", std::string("\xFE\xFF\x4E\x2D\x65\x87", 6), false, "auto", "", "UTF-16BE",
       EncodingSource::ByteOrderMark, "中文"},
      {"mark before header", "\xEF\xBB\xBF中文", true, "auto", "text/html; charset=gbk", "UTF-8",
       EncodingSource::ByteOrderMark, "中文"},
      {"header", "<p>" + gbk, true, "auto", "text/html; charset=\"GB2312\"", "GBK",
       EncodingSource::HttpHeader, "中文"},
      {"header before meta", "<meta charset=utf-8><p>" + big5, true, "AUTO",
       "text/html;charset=big5", "Big5-HKSCS", EncodingSource::HttpHeader, "中文"},
      {"unknown header charset, meta", "<meta charset=big5><p>" + big5, true, "auto",
       "text/html; charset=nonesuch", "Big5-HKSCS", EncodingSource::DeclaredInPage, "中文"},
      {"meta charset", "<html><head><meta charset=\"gbk\"></head><p>" + gbk, true, "auto", "",
       "GBK", EncodingSource::DeclaredInPage, "中文"},
      {"meta http-equiv",
       "<meta http-equiv=Content-Type content='text/html; charset=big5'><p>" + big5, true, "auto",
       "", "Big5-HKSCS", EncodingSource::DeclaredInPage, "中文"},
      {"meta in a comment is passed over",
       "<!-- <meta charset=big5> --><p>\xE4\xB8\xAD\xE6\x96\x87", true, "auto", "", "UTF-8",
       EncodingSource::WellFormedUtf8, "中文"},
      {"meta of a plain text is not read", "<meta charset=big5> 中文", false, "auto", "", "UTF-8",
       EncodingSource::WellFormedUtf8, "<meta charset=big5> 中文"},
      {"well-formed utf-8", "中文和英文", false, "auto", "", "UTF-8",
       EncodingSource::WellFormedUtf8, "中文和英文"},
      {"ascii", "plain words", false, "auto", "", "UTF-8", EncodingSource::Default, "plain words"},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh options for each row, so that no encoding or header carries over from the row before.
    PageOptions options;
    options.encoding = c.encoding;
    options.html = c.html;
    options.contentType = c.contentType;
    const PageText page = readPage(c.bytes, options);
    EXPECT_EQ(page.encoding, c.chosen);
    EXPECT_EQ(page.encodingSource, c.source);
    EXPECT_EQ(page.text, c.text);
    // No row here expects Detected, so this line checks that encodingGuessed() stays false for
    // every other source in the table.
    EXPECT_EQ(page.encodingGuessed(), c.source == EncodingSource::Detected);
  }
}

// readPage gets no options here. The bytes have no mark and are not well-formed UTF-8, which
// leaves the detector to answer.
TEST(PageEncoding, DetectorReadsChineseWithoutDeclaration) {
  // Enough text for the detector: GBK and Big5 prose, nothing declared.
  const std::string gbkLine =
      "\xD6\xD0\xBB\xAA\xC8\xCB\xC3\xF1\xB9\xB2\xBA\xCD\xB9\xFA\xCA\xC7\xD2\xBB\xB8\xF6\xB9\xFA"
      "\xBC\xD2\xA3\xAC\xCE\xD2\xC3\xC7\xB6\xBC\xCA\xC7\xD6\xD0\xB9\xFA\xC8\xCB\xA1\xA3";
  std::string gbkText;
  // One line is 21 two-byte characters, 42 bytes; eight copies give the detector 336 bytes to
  // judge by.
  for (int i = 0; i < 8; ++i) gbkText += gbkLine;
  const PageText page = readPage(gbkText);
  EXPECT_EQ(page.encodingSource, EncodingSource::Detected);
  // The detector names GB18030 although the sample has only two-byte characters. GB18030 extends
  // GBK, so the text decodes the same under either name.
  EXPECT_EQ(page.encoding, "GB18030");
  EXPECT_EQ(page.invalidSequences, 0u);
  // The 21 counts UTF-8 bytes: seven characters of three bytes each.
  EXPECT_EQ(page.text.substr(0, 21), "中华人民共和国");
}

// A given encoding is obeyed even when the bytes do not fit it. The mismatch shows in
// invalidSequences, and likelyEncoding carries the suggestion, so a caller can report both without
// the page being read differently from what was asked.
TEST(PageEncoding, WrongEncodingNamesTheLikelyOne) {
  std::string gbk;
  for (int i = 0; i < 10; ++i) {
    gbk +=
        "\xD6\xD0\xBB\xAA\xC8\xCB\xC3\xF1\xB9\xB2\xBA\xCD\xB9\xFA\xCE\xD2\xC3\xC7\xB6\xBC\xCA\xC7"
        "\xD6\xD0\xB9\xFA\xC8\xCB\xA1\xA3";
  }
  PageOptions options;
  options.encoding = "utf-8";
  const PageText wrong = readPage(gbk, options);
  // The sample is ten copies of one line, so more than ten bad sequences means more than one per
  // copy on average.
  EXPECT_GT(wrong.invalidSequences, 10u);
  EXPECT_EQ(wrong.likelyEncoding, "GB18030");
  // Same bytes, with only the name changed: once nothing is invalid, no other encoding is
  // suggested.
  options.encoding = "gbk";
  const PageText right = readPage(gbk, options);
  EXPECT_EQ(right.invalidSequences, 0u);
  EXPECT_EQ(right.likelyEncoding, "");
}

// An encoding name that is not known throws and does not fall back to detection. The page is plain
// ASCII, so the name is the only thing that can be objected to.
TEST(PageEncoding, UnknownNameIsAnErrorNamingIt) {
  PageOptions options;
  options.encoding = "big6";
  try {
    readPage("abc", options);
    // FAIL() leaves the test at once, so the checks after the try block run only when the error
    // was thrown.
    FAIL() << "no error";
  } catch (const PageError& e) {
    EXPECT_NE(std::string(e.what()).find("\"big6\""), std::string::npos) << e.what();
  }
  // The canonical spelling goes to an optional out parameter; the second call leaves it out and
  // asks only whether the name is known.
  std::string canonical;
  EXPECT_TRUE(isKnownEncoding("big5-hkscs", &canonical));
  EXPECT_EQ(canonical, "Big5-HKSCS");
  EXPECT_FALSE(isKnownEncoding("big6"));
}

// Title and description default to empty, and the test compares them for every row. A row that
// leaves them out thus asserts that the page yields neither, as in the svg row, whose title must
// stay in the text.
struct HtmlCase {
  const char* name;
  std::string page;
  std::string text;
  std::string title = "";
  std::string description = "";
};

TEST(PageHtml, ExtractsTheTextOfThePage) {
  // Expected texts follow HTML's own parsing rules. A legacy entity without its semicolon matches
  // by prefix, so &ampz gives "&z" and &notit; gives "¬it;". A number too large for a code point
  // becomes U+FFFD, while leading zeros are harmless: &#x0000004E2D; is still 中. In the broken
  // markup, the div closes the open p, and the stray end tag of p then makes an empty paragraph,
  // which is why 银行 starts a new line.
  const HtmlCase cases[] = {
      {"entities", "<p>AT&amp;T &lt;b&gt; &#x4E2D;&#25991; &copy;2024 &nbsp;x</p>",
       "AT&T <b> 中文 ©2024 \u00A0x"},
      {"legacy entity without semicolon and unknown ones", "<p>&ampz &notit; &bogus; &#;</p>",
       "&z ¬it; &bogus; &#;"},
      {"script, style, noscript, template and comments give nothing",
       "<p>中<script>var x='文';</script>国<style>p{}</style>人<!-- 注释 -->民"
       "<noscript>无</noscript><template>模板</template></p>",
       "中国人民"},
      {"blocks, br, items and cells end a line",
       "<div>中国</div><div>人民</div>银行<br>发布<ul><li>公告</li><li>研究</li></ul>"
       "<table><tr><td>生命</td><td>起源</td></tr><tr><th>今天</th></tr></table>",
       "中国\n人民\n银行\n发布\n公告\n研究\n生命\n起源\n今天"},
      {"inline elements join", "<p>中<b>国</b><a href=x>人</a><span>民</span></p>", "中国人民"},
      {"broken markup", "<p>中国<div>人民</p>银行</foo>发布<b><i>公告</b>研究",
       "中国\n人民\n银行发布公告研究"},
      {"title and description apart",
       "<html><head><title> 中国\n 新闻 </title><meta name=Description content=' 今天 天气 '>"
       "</head><body><p>正文</p></body></html>",
       "正文", "中国 新闻", "今天 天气"},
      {"numeric references beyond U+10FFFF", "<p>a&#x6ee94e9db;b&#99999999999c&#x0000004E2D;</p>",
       "a\uFFFDb\uFFFDc中"},
      {"an svg title is text", "<p>中<svg><title>国</title></svg></p>", "中国"},
      {"CR LF in text", "<pre>中国\r\n人民</pre>", "中国\n人民"},
      {"plaintext keeps the rest as it is", "<p>中</p><plaintext>&amp;<b>国", "中\n&amp;<b>国"},
  };
  for (const HtmlCase& c : cases) {
    SCOPED_TRACE(c.name);
    PageOptions options;
    options.html = true;
    // The encoding is given so that these rows depend on the HTML reading alone.
    options.encoding = "utf-8";
    const PageText page = readPage(c.page, options);
    EXPECT_EQ(page.text, c.text);
    EXPECT_EQ(page.title, c.title);
    EXPECT_EQ(page.description, c.description);
  }
}

// Each token of the page: its text and the page bytes its offsets cover.
struct Placed {
  std::string text;
  std::string bytes;  // page.substr(start, end - start)
  // EXPECT_EQ on whole vectors of Placed needs this comparison; it takes in both the token text
  // and the page bytes.
  bool operator==(const Placed&) const = default;
};

// Reads the page, tokenizes it and cuts each token's span out of the original bytes, not out of
// the extracted text. The results are copied into strings because the page and the segmenter end
// with this function.
std::vector<Placed> placedTokens(const std::string& bytes, const PageOptions& options) {
  Segmenter segmenter(fixtureDictionary());
  const PageText page = readPage(bytes, options);
  Tokens tokens;
  segmenter.tokenize(page, TokenOptions{TokenMode::Query, false}, tokens);
  std::vector<Placed> out;
  for (const Token& t : tokens) {
    // substr shortens a span that runs past the end without complaint, so an end offset beyond the
    // page is caught here.
    EXPECT_LE(t.end, bytes.size());
    out.push_back({std::string(t.text), bytes.substr(t.start, t.end - t.start)});
  }
  return out;
}

// A page and the tokens expected from it, in order. Text and bytes differ wherever the page is not
// UTF-8, uses character references or has traditional characters.
struct OffsetCase {
  const char* name;
  std::string page;
  const char* encoding;
  bool html;
  std::vector<Placed> tokens;
};

TEST(PageTokens, OffsetsLandOnThePageBytes) {
  // The two references for 中国 take 8 bytes each, so that token covers 16 page bytes although its
  // text is 6. In the Big5 rows the text is simplified while the bytes remain the page's
  // traditional characters. The gbk title gives no token, being kept apart from the text. The
  // UTF-16 string needs its explicit length of 8, since it holds zero bytes that would otherwise
  // end it early.
  const OffsetCase cases[] = {
      {"utf-8 html",
       "<p>中国<b>人民</b></p><p>银行 abc</p>",
       "utf-8",
       true,
       {{"中国", "中国"}, {"人民", "人民"}, {"银行", "银行"}, {"abc", "abc"}}},
      {"entities span the whole entity",
       "<p>&#x4E2D;&#22269;&amp;x&#x94F6;行</p>",
       "utf-8",
       true,
       {{"中国", "&#x4E2D;&#22269;"}, {"x", "x"}, {"银行", "&#x94F6;行"}}},
      {"text after plaintext, its & no reference",
       "<plaintext>中国</p>&amp;国",
       "utf-8",
       true,
       {{"中国", "中国"}, {"p", "p"}, {"amp", "amp"}, {"国", "国"}}},
      {"double escaped", "<p>&amp;amp;中国</p>", "utf-8", true, {{"amp", "amp"}, {"中国", "中国"}}},
      {"gbk html",
       "<title>\xB9\xAB\xB8\xE6</title><p>\xD6\xD0\xB9\xFA<br>\xC8\xCB\xC3\xF1</p>",
       "gbk",
       true,
       {{"中国", "\xD6\xD0\xB9\xFA"}, {"人民", "\xC8\xCB\xC3\xF1"}}},
      {"big5 html, traditional characters",
       "<div>\xA4\xA4\xB0\xEA</div><div>\xBB\xC8\xA6\xE6</div>",
       "big5",
       true,
       {{"中国", "\xA4\xA4\xB0\xEA"}, {"银行", "\xBB\xC8\xA6\xE6"}}},
      {"gb18030 4-byte characters",
       "\x95\x34\xB2\x35\xD6\xD0\xB9\xFA x\x81\x30\x81\x30y",
       "gb18030",
       false,
       {{"𠮷", "\x95\x34\xB2\x35"}, {"中国", "\xD6\xD0\xB9\xFA"}, {"x", "x"}, {"y", "y"}}},
      {"big5 text",
       "\xBB\xC8\xA6\xE6 abc",
       "big5",
       false,
       {{"银行", "\xBB\xC8\xA6\xE6"}, {"abc", "abc"}}},
      {"utf-16le text",
       std::string("\x2D\x4E\xFD\x56\x20\x00\x61\x00", 8),
       "utf-16le",
       false,
       {{"中国", std::string("\x2D\x4E\xFD\x56", 4)}, {"a", std::string("\x61\x00", 2)}}},
  };
  for (const OffsetCase& c : cases) {
    SCOPED_TRACE(c.name);
    PageOptions options;
    options.encoding = c.encoding;
    options.html = c.html;
    EXPECT_EQ(placedTokens(c.page, options), c.tokens);
  }
}

std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  // Reserved up front because the pages below repeat a piece up to 200,000 times.
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// The elements of `inside` lie one level below the `depth` opened here, so the deepest level is
// depth + 1 when `inside` has one level of its own.
std::string nested(std::string_view open, std::string_view close, std::size_t depth,
                   std::string_view inside) {
  return repeated(open, depth) + std::string(inside) + repeated(close, depth);
}

// A page that nests its elements deeper than 4,096 is read with the tags below that depth left
// out (the parser's tree builder takes time with the square of the depth), its text kept and the
// page reported; a page within the bound reads as it always did, whatever its size.
TEST(PageHtml, NestingIsBounded) {
  // These elements are siblings and add a single level. With 4,095 div around them the depth is
  // 4,096, which is still accepted; with 4,096 it is 4,097, which is reported.
  const std::string inside = "<p>前言</p><div>中国人民银行</div><p>后记</p>";
  // An empty `text` means that the row checks only whether the page is reported. The rows that
  // must not nest repeat their tags 10,000 times, well past 4,096, so counting start tags without
  // closing them would make those rows fail.
  const struct {
    const char* name;
    std::string page;
    bool tooDeep;
    std::string text;
  } cases[] = {
      {"4,096 nested div", nested("<div>", "</div>", 4095, inside), false,
       "前言\n中国人民银行\n后记"},
      {"4,097 nested div", nested("<div>", "</div>", 4096, inside), true,
       "前言\n中国人民银行\n后记"},
      {"200,000 nested div, written on lines", nested("<div>\n  ", "</div>\n", 200000, inside),
       true, "前言\n中国人民银行\n后记"},
      {"200,000 unclosed b and i", repeated("<b><i>", 100000) + "中国人民银行", true,
       "中国人民银行"},
      {"200,000 nested span in div",
       "<div>" + nested("<span>", "</span>", 200000, "中国") + "</div>", true, "中国"},
      {"elements that a later one closes do not nest",
       repeated("<p>中", 10000) + repeated("<li>国", 10000) + repeated("<td>人", 10000) +
           repeated("<a href=x>民", 10000),
       false, ""},
      {"void and self-closed svg elements do not nest",
       "<p>中国</p><svg>" + repeated("<path d=\"M0 0\"/>", 10000) + "</svg>" +
           repeated("<br><img src=a>", 10000),
       false, ""},
      {"an end tag closes what it holds", repeated("<div><span>中</div>", 10000), false, ""},
      {"tags in scripts, comments and attributes do not nest",
       "<script>" + repeated("<div>", 10000) + "</script><!--" + repeated("<div>", 10000) +
           "--><p title='" + repeated("<div>", 10000) + "'>中国</p>",
       false, "中国"},
  };
  PageOptions options;
  options.html = true;
  options.encoding = "utf-8";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PageText page = readPage(c.page, options);
    // `damage` is empty for a page read in full, so this also checks that pages within the bound
    // are not reported.
    EXPECT_EQ(!page.damage.empty(), c.tooDeep) << page.damage;
    if (c.tooDeep) {
      EXPECT_NE(page.damage.find("more than 4096 deep"), std::string::npos);
    }
    // Its lines, trimmed, the blank ones left out: the spaces between nested tags vary.
    std::string lines;
    // The bound is `<=` so that a last line without a newline is handled too; `at` then becomes
    // size + 1 and the loop ends. For example, "  a \n\nb" gives "a\nb".
    for (std::size_t at = 0; at <= page.text.size();) {
      std::size_t end = page.text.find('\n', at);
      if (end == std::string::npos) end = page.text.size();
      const std::size_t from = page.text.find_first_not_of(' ', at);
      const std::size_t to = page.text.find_last_not_of(' ', end - 1);
      // On a line of spaces the forward search stops at the newline itself, so `from` equals `end`
      // and the line is dropped. This also covers `end` being 0, where `end - 1` wraps round.
      if (from < end && to != std::string::npos && to >= from) {
        lines += (lines.empty() ? "" : "\n") + page.text.substr(from, to + 1 - from);
      }
      at = end + 1;
    }
    if (!c.text.empty()) {
      EXPECT_EQ(lines, c.text);
    }
  }
  // Offsets still land on the page's own bytes, inside the part that was left out.
  const std::string deep = nested("<div>", "</div>", 10000, "<b>中国</b>人民");
  PageOptions utf8 = options;
  // At 10,000 levels the text lies well below the depth where tags are left out, so dropping them
  // must not shift the offsets.
  EXPECT_EQ(placedTokens(deep, utf8), (std::vector<Placed>{{"中国", "中国"}, {"人民", "人民"}}));
}

TEST(PageTokens, CharacterOffsetsCountThePageCharacters) {
  // <p> is three characters, 中 one, &#x56FD; eight.
  PageOptions options;
  options.html = true;
  const PageText page = readPage("<p>中&#x56FD;</p>", options);
  Segmenter segmenter(fixtureDictionary());
  Tokens tokens;
  segmenter.tokenize(page, TokenOptions{TokenMode::Query, false}, tokens);
  // A character written directly and one written as a reference join into a single word, so one
  // token spans both forms.
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(tokens[0].start, 3u);
  // In bytes: 3 for <p>, 3 for 中 and 8 for the reference make 14. In characters: 3 + 1 + 8 = 12.
  // The starts agree because only ASCII comes before the token.
  EXPECT_EQ(tokens[0].end, 14u);
  EXPECT_EQ(tokens[0].charStart, 3u);
  EXPECT_EQ(tokens[0].charEnd, 12u);
}

// Both forms of tokenize, the one that fills a list and the one that calls back per token, must
// place the same tokens on a GBK page, where page offsets differ from offsets in the UTF-8 text.
TEST(PageTokens, StreamedTokensAreTheSame) {
  PageOptions options;
  options.html = true;
  options.encoding = "gbk";
  const PageText page =
      readPage("<p>\xD6\xD0\xB9\xFA\xC8\xCB\xC3\xF1\xD2\xF8\xD0\xD0 &amp; abc</p>", options);
  Segmenter segmenter(fixtureDictionary());
  Tokens whole;
  segmenter.tokenize(page, TokenOptions{}, whole);
  // The callback is a plain function with a void pointer, so the lambda captures nothing and
  // reaches its storage through that pointer. It keeps only the offsets, which stay valid after
  // the call.
  struct Collect {
    std::vector<std::pair<std::size_t, std::size_t>> spans;
  } collect;
  segmenter.tokenize(
      page, TokenOptions{},
      [](void* c, const Token& t) {
        static_cast<Collect*>(c)->spans.emplace_back(t.start, t.end);
        return true;
      },
      &collect);
  // Sizes are asserted first because the loop indexes both lists by the same number.
  ASSERT_EQ(collect.spans.size(), whole.size());
  for (std::size_t i = 0; i < whole.size(); ++i) {
    EXPECT_EQ(collect.spans[i], std::make_pair(whole[i].start, whole[i].end)) << i;
  }
}

}  // namespace
}  // namespace tavrin
