import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.function.Supplier;
import org.apache.lucene.analysis.Analyzer;
import org.apache.lucene.analysis.cjk.CJKAnalyzer;
import org.apache.lucene.analysis.cn.smart.SmartChineseAnalyzer;
import org.apache.lucene.document.Document;
import org.apache.lucene.document.Field;
import org.apache.lucene.document.TextField;
import org.apache.lucene.index.IndexWriter;
import org.apache.lucene.index.IndexWriterConfig;
import org.apache.lucene.store.ByteBuffersDirectory;
import org.tavrin.Dictionary;
import org.tavrin.Segmenter;
import org.tavrin.lucene.TavrinAnalyzer;

/**
 * Times IndexWriter.addDocument over a corpus (one document a line) with TavrinAnalyzer,
 * SmartChineseAnalyzer and CJKAnalyzer, on one thread into an in-memory directory. Rounds are
 * interleaved (each round indexes the corpus once with every analyzer), after one warm-up round,
 * so that a busy machine slows all of them alike; prints the best and the median round.
 *
 * <p>Usage: LuceneIndexSpeed CORPUS DIC [ROUNDS]
 */
public class LuceneIndexSpeed {
  public static void main(String[] args) throws Exception {
    Path corpus = Path.of(args[0]);
    Path dic = Path.of(args[1]);
    int rounds = args.length > 2 ? Integer.parseInt(args[2]) : 3;
    List<String> documents = new ArrayList<>();
    long bytes = 0;
    for (String line : Files.readAllLines(corpus, StandardCharsets.UTF_8)) {
      if (!line.isEmpty()) {
        documents.add(line);
        bytes += line.getBytes(StandardCharsets.UTF_8).length;
      }
    }
    System.out.printf(
        "corpus: %s (%.1f MB, %d documents); %d cores; one indexing thread%n",
        corpus, bytes / 1e6, documents.size(), Runtime.getRuntime().availableProcessors());

    Dictionary dictionary = Dictionary.load(dic);
    Segmenter segmenter = new Segmenter(dictionary);
    Map<String, Supplier<Analyzer>> analyzers = new LinkedHashMap<>();
    analyzers.put("TavrinAnalyzer", () -> TavrinAnalyzer.forIndexing(segmenter));
    analyzers.put("SmartChineseAnalyzer", SmartChineseAnalyzer::new);
    analyzers.put("CJKAnalyzer", CJKAnalyzer::new);

    Map<String, double[]> seconds = new LinkedHashMap<>();
    for (String name : analyzers.keySet()) seconds.put(name, new double[rounds]);
    for (int round = -1; round < rounds; round++) {
      for (Map.Entry<String, Supplier<Analyzer>> e : analyzers.entrySet()) {
        double s = index(e.getValue().get(), documents);
        if (round >= 0) seconds.get(e.getKey())[round] = s;
      }
    }

    double smartcn = median(seconds.get("SmartChineseAnalyzer"));
    System.out.printf("%-22s %10s %10s %10s %12s%n", "analyzer", "best s", "median s", "MB/s",
        "x SmartCN");
    for (Map.Entry<String, double[]> e : seconds.entrySet()) {
      double best = Arrays.stream(e.getValue()).min().getAsDouble();
      double median = median(e.getValue());
      System.out.printf("%-22s %10.2f %10.2f %10.2f %12.1f%n", e.getKey(), best, median,
          bytes / 1e6 / median, smartcn / median);
    }
    segmenter.close();
    dictionary.close();
  }

  // Seconds of addDocument over every document (the final commit is not timed).
  static double index(Analyzer analyzer, List<String> documents) throws Exception {
    IndexWriterConfig config = new IndexWriterConfig(analyzer);
    config.setRAMBufferSizeMB(512);
    try (ByteBuffersDirectory directory = new ByteBuffersDirectory();
        IndexWriter writer = new IndexWriter(directory, config)) {
      Field body = new TextField("body", "", Field.Store.NO);
      Document document = new Document();
      document.add(body);
      long began = System.nanoTime();
      for (String text : documents) {
        body.setStringValue(text);
        writer.addDocument(document);
      }
      double s = (System.nanoTime() - began) / 1e9;
      writer.commit();
      return s;
    } finally {
      analyzer.close();
    }
  }

  static double median(double[] values) {
    double[] sorted = values.clone();
    Arrays.sort(sorted);
    int n = sorted.length;
    return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  }
}
