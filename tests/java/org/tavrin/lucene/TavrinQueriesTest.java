package org.tavrin.lucene;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertThrows;

import java.nio.file.Path;
import java.util.Set;
import java.util.TreeSet;
import org.apache.lucene.document.Document;
import org.apache.lucene.document.Field;
import org.apache.lucene.document.TextField;
import org.apache.lucene.index.DirectoryReader;
import org.apache.lucene.index.IndexWriter;
import org.apache.lucene.index.IndexWriterConfig;
import org.apache.lucene.search.IndexSearcher;
import org.apache.lucene.search.ScoreDoc;
import org.apache.lucene.store.ByteBuffersDirectory;
import org.junit.AfterClass;
import org.junit.BeforeClass;
import org.junit.Test;
import org.tavrin.Dictionary;
import org.tavrin.Segmenter;

/** Typed queries as Lucene queries: the same terms and phrases as the Xapian query parser's. */
public class TavrinQueriesTest {
  static Segmenter segmenter;
  static TavrinQueries queries;

  @BeforeClass
  public static void load() {
    try (Dictionary dictionary = Dictionary.load(Path.of(System.getProperty("tavrin.test.dic")))) {
      segmenter = new Segmenter(dictionary);
    }
    queries = new TavrinQueries(segmenter);
  }

  @AfterClass
  public static void free() {
    segmenter.close();
  }

  @Test
  public void typedTextBecomesTermsAndPhrases() {
    String[][] cases = {
      {"人民银行", "all", "+f:人民银行"},
      {"工作 会议", "all", "+f:工作 +f:会议"},
      // Phrase positions count Han characters.
      {"\"工作会议\" 开幕", "all", "+f:\"工作 ? 会议\" +f:开幕"},
      {"\"人民 银行", "all", "+f:\"人民 ? 银行\""},
      {"工作 会议", "any", "f:工作 f:会议"},
      {"人民银行 银行", "or", "f:人民银行 f:人民 f:银行"},
      {"道同是谁 \"开幕\"", "any", "f:道 f:同 f:同是 f:是 f:谁 f:\"道 同\" f:\"同 是\" f:\"是 谁\" f:开幕"},
      {"\"\" ，", "all", "MatchNoDocsQuery(\"no token in the query\")"},
    };
    for (String[] c : cases) {
      assertEquals(c[0], c[2], queries.parse("f", c[0], TavrinQueries.Rule.parse(c[1])).toString());
    }
    assertThrows(IllegalArgumentException.class, () -> TavrinQueries.Rule.parse("some"));
  }

  @Test
  public void queriesFindTheirDocuments() throws Exception {
    String[] texts = {"中国人民银行发布公告", "工作电视电话会议在京召开", "全国工作会议今天开幕", "银行里的人民"};
    ByteBuffersDirectory directory = new ByteBuffersDirectory();
    try (TavrinAnalyzer index = TavrinAnalyzer.forIndexing(segmenter);
        IndexWriter writer = new IndexWriter(directory, new IndexWriterConfig(index))) {
      for (String text : texts) {
        Document d = new Document();
        d.add(new TextField("f", text, Field.Store.YES));
        writer.addDocument(d);
      }
    }
    String[][] cases = {
      {"人民 银行", "all", "中国人民银行发布公告|银行里的人民"},
      {"\"人民 银行\"", "all", "中国人民银行发布公告"},
      {"\"工作会议\"", "all", "全国工作会议今天开幕"},
      {"銀行 公告", "all", "中国人民银行发布公告"},
      {"人民的工作", "any", "中国人民银行发布公告|全国工作会议今天开幕|工作电视电话会议在京召开|银行里的人民"},
    };
    try (DirectoryReader reader = DirectoryReader.open(directory)) {
      IndexSearcher searcher = new IndexSearcher(reader);
      for (String[] c : cases) {
        Set<String> found = new TreeSet<>();
        for (ScoreDoc hit :
            searcher.search(queries.parse("f", c[0], TavrinQueries.Rule.parse(c[1])), 10).scoreDocs) {
          found.add(reader.document(hit.doc).get("f"));
        }
        assertEquals(c[0], new TreeSet<>(Set.of(c[2].split("\\|"))), found);
      }
    }
  }
}
