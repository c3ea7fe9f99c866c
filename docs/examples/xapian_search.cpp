// Indexes three documents into a Xapian database with tavrin's words, then searches it: every
// word, a quoted phrase, and a question ranked by any of its words.
#include <tavrin/xapian.h>

#include <iostream>
#include <string>

int main() {
  // The dictionary of TAVRIN_DIC, or the installed one (Debian's tavrin-dic).
  tavrin::Segmenter segmenter(tavrin::Dictionary::loadDefault());
  tavrin::xapian::Indexer indexer(segmenter);

  Xapian::WritableDatabase database("example.db", Xapian::DB_CREATE_OR_OVERWRITE);
  for (const std::string text :
       {"中国人民银行发布公告", "工作电视电话会议在京召开", "全国工作会议今天开幕"}) {
    Xapian::Document document;
    document.set_data(text);
    indexer.indexText(document, text);  // postings at tavrin's positions
    database.add_document(document);
  }
  database.commit();

  Xapian::Enquire enquire(database);
  const std::pair<const char*, tavrin::QueryRule> searches[] = {
      {"人民 银行", tavrin::QueryRule::All},           // both words
      {"\"工作会议\"", tavrin::QueryRule::All},        // the phrase: not 工作电视电话会议
      {"全国的会议在哪里开", tavrin::QueryRule::Any},  // ranked by any of its words
  };
  for (const auto& [typed, rule] : searches) {
    enquire.set_query(indexer.parseQuery(typed, "", rule));
    Xapian::MSet matches = enquire.get_mset(0, 10);
    std::cout << typed << ": " << matches.size() << " hit(s)\n";
    for (auto m = matches.begin(); m != matches.end(); ++m) {
      std::cout << "  " << m.get_document().get_data() << '\n';
    }
  }
}
