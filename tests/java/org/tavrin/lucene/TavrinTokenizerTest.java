package org.tavrin.lucene;

import java.io.IOException;
import java.io.StringReader;
import java.nio.file.Path;
import java.util.HashMap;
import java.util.Map;
import org.apache.lucene.analysis.Analyzer;
import org.apache.lucene.analysis.BaseTokenStreamTestCase;
import org.apache.lucene.analysis.MockReaderWrapper;
import org.apache.lucene.analysis.TokenStream;
import org.apache.lucene.analysis.Tokenizer;
import org.apache.lucene.analysis.custom.CustomAnalyzer;
import org.apache.lucene.analysis.tokenattributes.CharTermAttribute;
import org.apache.lucene.analysis.tokenattributes.OffsetAttribute;
import org.apache.lucene.analysis.tokenattributes.PositionIncrementAttribute;
import org.apache.lucene.analysis.util.TokenizerFactory;
import org.tavrin.Dictionary;
import org.tavrin.Segmenter;
import org.tavrin.TavrinException;
import org.tavrin.TokenMode;
import org.tavrin.TokenOptions;

/**
 * The tokenizer under Lucene's own analysis checks: the reset/incrementToken/end/close contract,
 * offsets and position increments, random text through random readers and char filters on several
 * threads (the seed is fixed by -Dtests.seed), slices of long readers.
 */
public class TavrinTokenizerTest extends BaseTokenStreamTestCase {
  static final String DIC = System.getProperty("tavrin.test.dic");
  static Segmenter segmenter;

  @Override
  public void setUp() throws Exception {
    super.setUp();
    synchronized (TavrinTokenizerTest.class) {
      if (segmenter == null) {
        try (Dictionary dictionary = Dictionary.load(Path.of(DIC))) {
          segmenter = new Segmenter(dictionary);
        }
      }
    }
  }

  @org.junit.AfterClass
  public static void free() {
    if (segmenter != null) {
      segmenter.close();
      segmenter = null;
    }
  }

  static Analyzer index() {
    return TavrinAnalyzer.forIndexing(segmenter);
  }

  static Analyzer query() {
    return TavrinAnalyzer.forQueries(segmenter);
  }

  public void testIndexModeColocatesTheWordsInsideAPiece() throws IOException {
    try (Analyzer a = index()) {
      assertAnalyzesTo(
          a,
          "中国人民银行发布公告",
          new String[] {"中国人民银行", "中国", "国人", "人民银行", "人民", "银行", "发布公告", "发布", "公告"},
          new int[] {0, 0, 1, 2, 2, 4, 6, 6, 8},
          new int[] {6, 2, 3, 6, 4, 6, 10, 8, 10},
          new String[] {"word", "word", "word", "word", "word", "word", "word", "word", "word"},
          new int[] {1, 0, 1, 1, 0, 2, 2, 0, 2},
          new int[] {6, 2, 2, 4, 2, 2, 4, 2, 2});
      // Positions count units: a number run and a letter run are one each; separators nothing.
      assertAnalyzesTo(
          a,
          "𠮷野家abc 3.14，我",
          new String[] {"𠮷", "野家", "野", "家", "abc", "3.14", "我"},
          new int[] {0, 2, 2, 3, 4, 8, 13},
          new int[] {2, 4, 3, 4, 7, 12, 14},
          new String[] {"char", "run", "char", "char", "latin", "number", "char"},
          new int[] {1, 1, 0, 1, 1, 1, 1},
          new int[] {1, 2, 1, 1, 1, 1, 1});
      // The parts of a mixed run follow it at its one position.
      assertAnalyzesTo(
          a,
          "mp3播放器",
          new String[] {"mp3", "mp", "3", "播放器", "播放"},
          new int[] {0, 0, 2, 3, 3},
          new int[] {3, 2, 3, 6, 5},
          new String[] {"latin", "latin", "number", "word", "word"},
          new int[] {1, 0, 0, 1, 0},
          new int[] {1, 1, 1, 3, 2},
          INDEX_GRAPH_OFFSETS);
      // A colocated token that starts before its piece (the whole .net with its leading full stop)
      // comes first at their position, so that start offsets never go back.
      assertAnalyzesTo(
          a,
          "中.net",
          new String[] {"中", ".net", "net"},
          new int[] {0, 1, 2},
          new int[] {1, 5, 5},
          null,
          new int[] {1, 1, 0},
          null,
          INDEX_GRAPH_OFFSETS);
    }
  }

  public void testQueryModeGivesThePiecesOnly() throws IOException {
    try (Analyzer a = query()) {
      assertAnalyzesTo(
          a,
          "中國人民銀行 工作会议",
          new String[] {"中国人民银行", "工作", "会议"},
          new int[] {0, 7, 9},
          new int[] {6, 9, 11},
          null,
          new int[] {1, 6, 2},
          new int[] {1, 1, 1});
    }
  }

  public void testTokenStreamContentsAfterReuse() throws IOException {
    Tokenizer t = new TavrinTokenizer(segmenter, TokenOptions.DEFAULT.withMode(TokenMode.QUERY));
    for (String text : new String[] {"银行 银行 银行", "", "银行"}) {
      t.setReader(new StringReader(text));
      int n = text.isEmpty() ? 0 : (text.length() + 1) / 3;
      String[] terms = new String[n];
      int[] starts = new int[n];
      int[] ends = new int[n];
      int[] increments = new int[n];
      for (int i = 0; i < n; i++) {
        terms[i] = "银行";
        starts[i] = 3 * i;
        ends[i] = 3 * i + 2;
        increments[i] = i == 0 ? 1 : 2;
      }
      assertTokenStreamContents(t, terms, starts, ends, null, increments, null, text.length());
    }
  }

  public void testCharFilterOffsetsPointAtTheSource() throws IOException {
    try (Analyzer a =
        CustomAnalyzer.builder()
            .addCharFilter("htmlStrip")
            .withTokenizer("tavrin", "dic", DIC, "mode", "query")
            .build()) {
      assertAnalyzesTo(
          a,
          "<b>中国</b>人民",
          new String[] {"中国", "人民"},
          // The char filter maps the end of 中国 past the closing tag.
          new int[] {3, 9},
          new int[] {9, 11});
    }
  }

  public void testFactoryIsFoundByItsName() throws IOException {
    assertTrue(TokenizerFactory.availableTokenizers().contains("tavrin"));
    Map<String, String> args = new HashMap<>();
    args.put("dic", DIC);
    args.put("mode", "query");
    args.put("wholeRuns", "true");
    TokenizerFactory factory = TokenizerFactory.forName("tavrin", args);
    Tokenizer t = factory.create();
    t.setReader(new StringReader("人民"));
    assertTokenStreamContents(t, new String[] {"人民"});

    // A user's word list and a stop-word list, by path.
    Path words = createTempFile("words", ".txt");
    java.nio.file.Files.write(words, "雪王奶茶 100000\n".getBytes(java.nio.charset.StandardCharsets.UTF_8));
    Path stop = createTempFile("stop", ".txt");
    java.nio.file.Files.write(stop, "的\n".getBytes(java.nio.charset.StandardCharsets.UTF_8));
    try (Analyzer a =
        CustomAnalyzer.builder()
            .withTokenizer("tavrin", "dic", DIC, "mode", "query", "userWords", words.toString(),
                "stopWords", stop.toString())
            .build()) {
      assertAnalyzesTo(a, "雪王奶茶的", new String[] {"雪王奶茶"});
    }

    Map<String, String> unknown = new HashMap<>();
    unknown.put("dictionary", DIC);
    IllegalArgumentException e =
        expectThrows(IllegalArgumentException.class, () -> TokenizerFactory.forName("tavrin", unknown));
    assertTrue(e.getMessage(), e.getMessage().contains("dictionary"));

    Map<String, String> badMode = new HashMap<>();
    badMode.put("mode", "search");
    expectThrows(IllegalArgumentException.class, () -> TokenizerFactory.forName("tavrin", badMode));
  }

  // Index mode colocates the parts of a mixed letter and digit run (mp and 3 in mp3) at the run's
  // one position with offsets of their own, as Lucene's synonym and word-delimiter filters do, so
  // the graph rule that every token leaving a position starts at one offset does not hold there;
  // every other rule of offsets, positions and the stream's contract is checked. Query mode gives
  // no colocated token and is checked against the graph rule too.
  static final boolean INDEX_GRAPH_OFFSETS = false;

  public void testRandomText() throws IOException {
    try (Analyzer a = index()) {
      checkRandomData(random(), a, 1000 * RANDOM_MULTIPLIER, 20, false, INDEX_GRAPH_OFFSETS);
    }
    try (Analyzer a = query()) {
      checkRandomData(random(), a, 500 * RANDOM_MULTIPLIER);
    }
    // Through the factory, behind a char filter that moves offsets.
    try (Analyzer a =
        CustomAnalyzer.builder()
            .addCharFilter("htmlStrip")
            .withTokenizer("tavrin", "dic", DIC)
            .build()) {
      checkRandomData(random(), a, 300 * RANDOM_MULTIPLIER, 20, false, INDEX_GRAPH_OFFSETS);
    }
    try (Analyzer a =
        new TavrinAnalyzer(segmenter, TokenOptions.DEFAULT.withPinyin(true).withWholeRuns(true))) {
      checkRandomData(random(), a, 200 * RANDOM_MULTIPLIER, 20, false, INDEX_GRAPH_OFFSETS);
    }
  }

  public void testRandomLongTextInSmallSlices() throws IOException {
    try (Analyzer a = new TavrinAnalyzer(segmenter, TokenOptions.DEFAULT, 64)) {
      checkRandomData(random(), a, 20 * RANDOM_MULTIPLIER, 8192, false, INDEX_GRAPH_OFFSETS);
    }
    try (Analyzer a =
        new TavrinAnalyzer(segmenter, TokenOptions.DEFAULT.withMode(TokenMode.QUERY), 64)) {
      checkRandomData(random(), a, 20 * RANDOM_MULTIPLIER, 8192);
    }
  }

  static String tokens(Analyzer a, String text) throws IOException {
    StringBuilder out = new StringBuilder();
    try (TokenStream ts = a.tokenStream("f", text)) {
      CharTermAttribute term = ts.addAttribute(CharTermAttribute.class);
      OffsetAttribute offset = ts.addAttribute(OffsetAttribute.class);
      PositionIncrementAttribute increment = ts.addAttribute(PositionIncrementAttribute.class);
      ts.reset();
      int position = -1;
      while (ts.incrementToken()) {
        position += increment.getPositionIncrement();
        out.append(term).append('@').append(position).append('[').append(offset.startOffset())
            .append(',').append(offset.endOffset()).append(") ");
      }
      ts.end();
    }
    return out.toString();
  }

  public void testSlicesGiveTheTokensOfTheWholeText() throws IOException {
    StringBuilder text = new StringBuilder();
    String[] clauses = {"中国人民银行发布公告", "𠮷野家 abc2009", "3.14和100km，", "为生产力的。", "工作会议！"};
    for (int i = 0; i < 200; i++) {
      // No clause of more than 18 chars runs without a space or a mark.
      text.append(clauses[i % clauses.length]).append(i % 3 == 0 ? " " : "");
    }
    String whole;
    try (Analyzer a = index()) {
      whole = tokens(a, text.toString());
    }
    for (int slice : new int[] {24, 31, 100}) {
      try (Analyzer a = new TavrinAnalyzer(segmenter, TokenOptions.DEFAULT, slice)) {
        assertEquals("slices of " + slice, whole, tokens(a, text.toString()));
      }
    }
  }

  public void testShortReadsChangeNothing() throws IOException {
    String text = "中国人民银行发布公告，𠮷野家 abc2009 为生产力的";
    String expected;
    try (Analyzer a = new TavrinAnalyzer(segmenter, TokenOptions.DEFAULT, 8)) {
      expected = tokens(a, text);
      for (int round = 0; round < 20; round++) {
        Tokenizer t = new TavrinTokenizer(
            TavrinTokenizer.DEFAULT_TOKEN_ATTRIBUTE_FACTORY, segmenter, TokenOptions.DEFAULT, 8);
        t.setReader(new MockReaderWrapper(random(), new StringReader(text)));
        StringBuilder out = new StringBuilder();
        CharTermAttribute term = t.addAttribute(CharTermAttribute.class);
        OffsetAttribute offset = t.addAttribute(OffsetAttribute.class);
        PositionIncrementAttribute increment = t.addAttribute(PositionIncrementAttribute.class);
        t.reset();
        int position = -1;
        while (t.incrementToken()) {
          position += increment.getPositionIncrement();
          out.append(term).append('@').append(position).append('[').append(offset.startOffset())
              .append(',').append(offset.endOffset()).append(") ");
        }
        t.end();
        t.close();
        assertEquals(expected, out.toString());
      }
    }
  }

  public void testAReaderThatThrowsLeavesTheTokenizerReusable() throws IOException {
    Tokenizer t = new TavrinTokenizer(segmenter, TokenOptions.DEFAULT);
    MockReaderWrapper reader = new MockReaderWrapper(random(), new StringReader("中国人民银行发布公告"));
    reader.throwExcAfterChar(3);
    t.setReader(reader);
    t.reset();
    Throwable e = expectThrows(Throwable.class, () -> {
      while (t.incrementToken()) {}
    });
    assertTrue(String.valueOf(e), MockReaderWrapper.isMyEvilException(e));
    t.close();
    t.setReader(new StringReader("人民"));
    assertTokenStreamContents(t, new String[] {"人民"});
  }

  public void testMisuseIsAnExceptionNotACrash() throws IOException {
    Segmenter closed;
    try (Dictionary dictionary = Dictionary.load(Path.of(DIC))) {
      closed = new Segmenter(dictionary);
    }
    closed.close();
    try (Analyzer a = TavrinAnalyzer.forIndexing(closed)) {
      TokenStream ts = a.tokenStream("f", "人民");
      ts.reset();
      expectThrows(IllegalStateException.class, ts::incrementToken);
      ts.close();
    }
    Path missing = createTempDir().resolve("no-dic");
    TavrinException e =
        expectThrows(
            TavrinException.class,
            () -> CustomAnalyzer.builder().withTokenizer("tavrin", "dic", missing.toString()).build());
    assertTrue(e.getMessage(), e.getMessage().contains(missing.toString()));
  }
}
