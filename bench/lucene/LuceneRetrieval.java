import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.function.Supplier;
import org.apache.lucene.analysis.Analyzer;
import org.apache.lucene.analysis.TokenStream;
import org.apache.lucene.analysis.cjk.CJKAnalyzer;
import org.apache.lucene.analysis.cn.smart.SmartChineseAnalyzer;
import org.apache.lucene.analysis.tokenattributes.CharTermAttribute;
import org.apache.lucene.document.Document;
import org.apache.lucene.document.Field;
import org.apache.lucene.document.StoredField;
import org.apache.lucene.document.TextField;
import org.apache.lucene.index.DirectoryReader;
import org.apache.lucene.index.IndexWriter;
import org.apache.lucene.index.IndexWriterConfig;
import org.apache.lucene.index.Term;
import org.apache.lucene.search.BooleanClause;
import org.apache.lucene.search.BooleanQuery;
import org.apache.lucene.search.IndexSearcher;
import org.apache.lucene.search.Query;
import org.apache.lucene.search.ScoreDoc;
import org.apache.lucene.search.TermQuery;
import org.apache.lucene.search.similarities.BM25Similarity;
import org.apache.lucene.store.ByteBuffersDirectory;
import org.tavrin.Dictionary;
import org.tavrin.Segmenter;
import org.tavrin.lucene.TavrinAnalyzer;
import org.tavrin.lucene.TavrinQueries;

/**
 * Ranked retrieval in Lucene with BM25: the passages (PASSAGES: "id TAB text" a line) indexed
 * with each analyzer, each question (QUERIES: "id TAB question TAB relevant passage id") searched
 * as the OR of its terms as that analyzer cuts them (each distinct term once), MRR@10, Recall@10
 * and Recall@100 over the questions. For tavrin, documents in index mode; queries in query mode
 * (the pieces), in index mode (the pieces and the words inside them), and as TavrinQueries makes
 * them under Rule.ANY (those words and adjacent single characters as phrases).
 *
 * <p>Usage: LuceneRetrieval PASSAGES QUERIES DIC
 */
public class LuceneRetrieval {
  public static void main(String[] args) throws Exception {
    List<String[]> passages = read(Path.of(args[0]));
    List<String[]> queries = read(Path.of(args[1]));
    Dictionary dictionary = Dictionary.load(Path.of(args[2]));
    Segmenter segmenter = new Segmenter(dictionary);

    TavrinQueries tavrinQueries = new TavrinQueries(segmenter);
    // name -> {index analyzer, query analyzer}; a query analyzer of null: TavrinQueries
    Map<String, Supplier<Analyzer[]>> engines = new LinkedHashMap<>();
    engines.put("TavrinAnalyzer", () -> new Analyzer[] {
        TavrinAnalyzer.forIndexing(segmenter), TavrinAnalyzer.forQueries(segmenter)});
    engines.put("TavrinAnalyzer, inner words", () -> new Analyzer[] {
        TavrinAnalyzer.forIndexing(segmenter), TavrinAnalyzer.forIndexing(segmenter)});
    engines.put("TavrinQueries, rule any", () -> new Analyzer[] {
        TavrinAnalyzer.forIndexing(segmenter), null});
    engines.put("SmartChineseAnalyzer", () -> {
      Analyzer a = new SmartChineseAnalyzer();
      return new Analyzer[] {a, a};
    });
    engines.put("CJKAnalyzer", () -> {
      Analyzer a = new CJKAnalyzer();
      return new Analyzer[] {a, a};
    });

    System.out.printf("%d passages, %d questions; BM25 (k1=1.2, b=0.75); queries: OR of terms%n",
        passages.size(), queries.size());
    System.out.printf("%-28s %8s %8s %8s %9s%n", "Lucene analyzer", "MRR@10", "R@10", "R@100",
        "index s");
    for (Map.Entry<String, Supplier<Analyzer[]>> e : engines.entrySet()) {
      Analyzer[] pair = e.getValue().get();
      ByteBuffersDirectory directory = new ByteBuffersDirectory();
      IndexWriterConfig config = new IndexWriterConfig(pair[0]);
      config.setSimilarity(new BM25Similarity());
      long began = System.nanoTime();
      try (IndexWriter writer = new IndexWriter(directory, config)) {
        for (String[] p : passages) {
          Document d = new Document();
          d.add(new StoredField("id", p[0]));
          d.add(new TextField("body", p[1], Field.Store.NO));
          writer.addDocument(d);
        }
      }
      double indexSeconds = (System.nanoTime() - began) / 1e9;
      double mrr = 0;
      int at10 = 0;
      int at100 = 0;
      try (DirectoryReader reader = DirectoryReader.open(directory)) {
        IndexSearcher searcher = new IndexSearcher(reader);
        searcher.setSimilarity(new BM25Similarity());
        for (String[] q : queries) {
          Query query;
          if (pair[1] == null) {
            query = tavrinQueries.parse("body", q[1], TavrinQueries.Rule.ANY);
          } else {
            BooleanQuery.Builder any = new BooleanQuery.Builder();
            for (String term : terms(pair[1], q[1])) {
              any.add(new TermQuery(new Term("body", term)), BooleanClause.Occur.SHOULD);
            }
            query = any.build();
          }
          ScoreDoc[] hits = searcher.search(query, 100).scoreDocs;
          for (int rank = 0; rank < hits.length; rank++) {
            if (reader.document(hits[rank].doc).get("id").equals(q[2])) {
              if (rank < 10) {
                mrr += 1.0 / (rank + 1);
                at10++;
              }
              at100++;
              break;
            }
          }
        }
      }
      int n = queries.size();
      System.out.printf("%-28s %8.3f %8.3f %8.3f %9.1f%n", e.getKey(), mrr / n,
          (double) at10 / n, (double) at100 / n, indexSeconds);
      pair[0].close();
      if (pair[1] != null) pair[1].close();
    }
    segmenter.close();
    dictionary.close();
  }

  static Set<String> terms(Analyzer analyzer, String text) throws IOException {
    Set<String> out = new LinkedHashSet<>();
    try (TokenStream ts = analyzer.tokenStream("body", text)) {
      CharTermAttribute term = ts.addAttribute(CharTermAttribute.class);
      ts.reset();
      while (ts.incrementToken()) {
        out.add(term.toString());
      }
      ts.end();
    }
    return out;
  }

  static List<String[]> read(Path file) throws IOException {
    List<String[]> rows = new ArrayList<>();
    for (String line : Files.readAllLines(file, StandardCharsets.UTF_8)) {
      if (!line.isEmpty()) rows.add(line.split("\t", -1));
    }
    return rows;
  }
}
