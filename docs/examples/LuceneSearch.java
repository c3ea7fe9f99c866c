import java.util.List;
import org.apache.lucene.analysis.Analyzer;
import org.apache.lucene.analysis.custom.CustomAnalyzer;
import org.apache.lucene.document.Document;
import org.apache.lucene.document.Field;
import org.apache.lucene.document.TextField;
import org.apache.lucene.index.DirectoryReader;
import org.apache.lucene.index.IndexWriter;
import org.apache.lucene.index.IndexWriterConfig;
import org.apache.lucene.index.Term;
import org.apache.lucene.queryparser.classic.QueryParser;
import org.apache.lucene.search.IndexSearcher;
import org.apache.lucene.search.PhraseQuery;
import org.apache.lucene.search.Query;
import org.apache.lucene.search.ScoreDoc;
import org.apache.lucene.search.TopDocs;
import org.apache.lucene.search.uhighlight.UnifiedHighlighter;
import org.apache.lucene.store.ByteBuffersDirectory;
import org.apache.lucene.store.Directory;

/** Indexes three documents with tavrin's tokens and searches them with BM25 (Lucene's default). */
public class LuceneSearch {
  public static void main(String[] args) throws Exception {
    // The dictionary folder: TAVRIN_DIC, or the one Debian's tavrin-dic installs.
    String dic = System.getenv().getOrDefault("TAVRIN_DIC", "/usr/share/tavrin/dic");
    // Documents in index mode (the pieces and the words inside them); what users type in query
    // mode (the pieces only). The two share one loaded dictionary.
    Analyzer index =
        CustomAnalyzer.builder().withTokenizer("tavrin", "dic", dic, "mode", "index").build();
    Analyzer query =
        CustomAnalyzer.builder().withTokenizer("tavrin", "dic", dic, "mode", "query").build();

    Directory directory = new ByteBuffersDirectory();
    try (IndexWriter writer = new IndexWriter(directory, new IndexWriterConfig(index))) {
      for (String text :
          List.of("中国人民银行发布公告", "工作电视电话会议在京召开", "全国工作会议今天开幕")) {
        Document document = new Document();
        document.add(new TextField("body", text, Field.Store.YES));
        writer.addDocument(document);
      }
    }

    try (DirectoryReader reader = DirectoryReader.open(directory)) {
      IndexSearcher searcher = new IndexSearcher(reader);
      QueryParser parser = new QueryParser("body", query);
      // Quoted text is a phrase: its words where they follow one another in a document.
      for (String typed : List.of("人民银行", "\"人民 银行\"", "\"工作会议\"")) {
        show(searcher, index, typed, parser.parse(typed));
      }
      // A PhraseQuery by hand: positions count Han characters, so 银行 is 2 after 人民.
      Query phrase =
          new PhraseQuery.Builder()
              .add(new Term("body", "人民"), 0)
              .add(new Term("body", "银行"), 2)
              .build();
      show(searcher, index, "PhraseQuery 人民 银行", phrase);
    }
    index.close();
    query.close();
  }

  static void show(IndexSearcher searcher, Analyzer index, String typed, Query query)
      throws Exception {
    TopDocs top = searcher.search(query, 10);
    // The highlighter finds the terms' offsets by analyzing the stored text again.
    String[] snippets = new UnifiedHighlighter(searcher, index).highlight("body", query, top);
    System.out.println(typed + ": " + top.totalHits.value + " hit(s)");
    for (int i = 0; i < top.scoreDocs.length; i++) {
      ScoreDoc hit = top.scoreDocs[i];
      System.out.println("  doc " + hit.doc + ": " + snippets[i]);
    }
  }
}
