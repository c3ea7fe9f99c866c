// tavrin/xapian.h against the real Xapian: postings at tavrin's positions, and typed queries
// (words ANDed, quoted phrases) that find what they should in an in-memory database.
#include "tavrin/xapian.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

tavrin::Segmenter& segmenter() {
  static tavrin::Segmenter s(tavrin::Dictionary::load(TAVRIN_DIC_DIR));
  return s;
}

// "term@position ..." of a document, in Xapian's term order.
std::string postings(const Xapian::Document& document) {
  std::string out;
  for (auto term = document.termlist_begin(); term != document.termlist_end(); ++term) {
    for (auto p = term.positionlist_begin(); p != term.positionlist_end(); ++p) {
      if (!out.empty()) out += ' ';
      out += *term + "@" + std::to_string(*p);
    }
  }
  return out;
}

TEST(XapianIndexer, AddsPostingsAtTavrinsPositions) {
  struct Case {
    std::string text, prefix;
    Xapian::termpos first, next;
    std::string postings;  // sorted by term, as Xapian lists them
  };
  const Case cases[] = {
      {"人民银行", "", 1, 5, "人民@1 人民银行@1 银行@3"},
      // Separators count nothing; a number or letter run is one unit.
      {"abc 3.14，银行", "S", 1, 5, "S3.14@2 Sabc@1 S银行@3"},
      {"銀行", "", 10, 12, "银行@10"},
      {"，。", "", 7, 7, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Xapian::Document document;
    tavrin::xapian::Indexer indexer(segmenter());
    EXPECT_EQ(indexer.indexText(document, c.text, c.prefix, 1, c.first), c.next);
    EXPECT_EQ(postings(document), c.postings);
  }
}

TEST(XapianIndexer, WeightRaisesTheWithinDocumentFrequency) {
  Xapian::Document document;
  tavrin::xapian::indexText(segmenter(), document, "银行 银行", "", 3);
  const auto term = document.termlist_begin();
  ASSERT_NE(term, document.termlist_end());
  EXPECT_EQ(*term, "银行");
  EXPECT_EQ(term.get_wdf(), 6u);
}

TEST(XapianIndexer, ParsesTypedQueries) {
  using tavrin::QueryRule;
  struct Case {
    std::string typed;
    QueryRule rule;
    std::string description;
  };
  const Case cases[] = {
      {"人民银行", QueryRule::All, "Query(人民银行@1)"},
      {"工作 会议", QueryRule::All, "Query((工作@1 AND 会议@3))"},
      // A phrase's window is the positions its pieces span.
      {"\"工作会议\" 开幕", QueryRule::All, "Query(((工作@1 PHRASE 3 会议@3) AND 开幕@1))"},
      {"\"人民 银行", QueryRule::All, "Query((人民@1 PHRASE 3 银行@3))"},
      {"\"\" ，", QueryRule::All, "Query()"},
      // Any: the pieces and the words inside and across them (同是) once each, adjacent single
      // characters as a
      // phrase too, the quoted phrase.
      {"工作 会议", QueryRule::Any, "Query((工作@1 OR 会议@3))"},
      {"人民银行 银行", QueryRule::Any, "Query((人民银行@1 OR 人民@1 OR 银行@3))"},
      {"道同是谁 \"开幕\"", QueryRule::Any,
       "Query((道@1 OR 同@2 OR 同是@2 OR 是@3 OR 谁@4 OR (道@1 PHRASE 2 同@2) OR (同@2 PHRASE 2 "
       "是@3) OR "
       "(是@3 PHRASE 2 谁@4) OR 开幕@1))"},
  };
  tavrin::xapian::Indexer indexer(segmenter());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(indexer.parseQuery(c.typed, "", c.rule).get_description(), c.description);
  }
}

TEST(XapianIndexer, QueriesFindTheirDocuments) {
  Xapian::WritableDatabase database(std::string(), Xapian::DB_BACKEND_INMEMORY);
  tavrin::xapian::Indexer indexer(segmenter());
  const std::vector<std::string> texts = {"中国人民银行发布公告", "工作电视电话会议在京召开",
                                          "全国工作会议今天开幕", "银行里的人民"};
  for (const std::string& text : texts) {
    Xapian::Document document;
    document.set_data(text);
    indexer.indexText(document, text);
    database.add_document(document);
  }
  struct Case {
    std::string typed;
    std::vector<std::string> found;  // in any order of rank: compared as a set
  };
  const Case cases[] = {
      {"人民 银行", {"中国人民银行发布公告", "银行里的人民"}},
      {"\"人民 银行\"", {"中国人民银行发布公告"}},
      {"\"人民银行\"", {"中国人民银行发布公告"}},
      {"\"工作会议\"", {"全国工作会议今天开幕"}},
      {"工作 会议", {"工作电视电话会议在京召开", "全国工作会议今天开幕"}},
      {"銀行 公告", {"中国人民银行发布公告"}},
      {"\"\"", {}},
  };
  Xapian::Enquire enquire(database);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    enquire.set_query(indexer.parseQuery(c.typed));
    std::vector<std::string> found;
    Xapian::MSet matches = enquire.get_mset(0, 10);
    for (auto m = matches.begin(); m != matches.end(); ++m)
      found.push_back(m.get_document().get_data());
    std::sort(found.begin(), found.end());
    std::vector<std::string> expected = c.found;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
  }
  // Under QueryRule::Any a question finds the documents that hold any of its words.
  enquire.set_query(indexer.parseQuery("人民的工作", "", tavrin::QueryRule::Any));
  EXPECT_EQ(enquire.get_mset(0, 10).size(), 4u);
}

}  // namespace
