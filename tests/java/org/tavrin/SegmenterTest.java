package org.tavrin;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertThrows;
import static org.junit.Assert.assertTrue;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.Callable;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import org.junit.AfterClass;
import org.junit.BeforeClass;
import org.junit.Rule;
import org.junit.Test;
import org.junit.rules.TemporaryFolder;

/** The binding over the C API: tokens, offsets in chars, options, dictionaries and misuse. */
public class SegmenterTest {
  static final Path DIC = Path.of(System.getProperty("tavrin.test.dic"));
  static Dictionary dictionary;
  static Segmenter segmenter;

  @Rule public TemporaryFolder temp = new TemporaryFolder();

  @BeforeClass
  public static void load() {
    dictionary = Dictionary.load(DIC);
    segmenter = new Segmenter(dictionary);
  }

  @AfterClass
  public static void free() {
    segmenter.close();
    dictionary.close();
  }

  static final TokenOptions QUERY = TokenOptions.DEFAULT.withMode(TokenMode.QUERY);

  static String render(Tokens tokens) {
    StringBuilder out = new StringBuilder();
    for (Token t : tokens) {
      if (out.length() > 0) out.append(' ');
      out.append(t.text()).append('@').append(t.position()).append('/').append(t.positionLength())
          .append('[').append(t.startOffset()).append(',').append(t.endOffset()).append(')')
          .append(t.kind().label()).append(t.colocated() ? "+" : "");
    }
    return out.toString();
  }

  // text, options, the tokens as render() writes them: text@position/units[start,end)kind, with
  // + for a colocated token. Offsets count Java chars: 𠮷 is two.
  static final Object[][] CASES = {
    {"銀行 银行", TokenOptions.DEFAULT, "银行@0/2[0,2)run 银行@2/2[3,5)run"},
    {"中国人民银行", QUERY, "中国人民银行@0/6[0,6)word"},
    {"中国人民银行", TokenOptions.DEFAULT,
        "中国人民银行@0/6[0,6)word 中国@0/2[0,2)word+ 国人@1/2[1,3)word+ 人民银行@2/4[2,6)word+"
            + " 人民@2/2[2,4)word+ 银行@4/2[4,6)word+"},
    {"为生产力的", TokenOptions.DEFAULT,
        "为@0/1[0,1)char 为生@0/2[0,2)word+ 生产力@1/3[1,4)word 生产@1/2[1,3)word+ 的@4/1[4,5)char"},
    {"𠮷野家abc 3.14 𠮷𠮷", QUERY,
        "𠮷@0/1[0,2)char 野家@1/2[2,4)run abc@3/1[4,7)latin 3.14@4/1[8,12)number"
            + " 𠮷𠮷@5/2[13,17)stretch"},
    {"ＡＢＣ中國", QUERY, "abc@0/1[0,3)latin 中国@1/2[3,5)run"},
    {"中国", TokenOptions.DEFAULT.withPinyin(true),
        "中国@0/2[0,2)run zhongguo@0/2[0,2)latin+ zg@0/2[0,2)latin+"},
    {"，。 ", TokenOptions.DEFAULT, ""},
    // An unpaired surrogate is one char that separates runs.
    {"中国\uD800人民", QUERY, "中国@0/2[0,2)run 人民@2/2[3,5)run"},
  };

  @Test
  public void tokensCarryTextKindPositionAndCharOffsets() {
    for (Object[] c : CASES) {
      String text = (String) c[0];
      assertEquals(text, c[2], render(segmenter.tokenize(text, (TokenOptions) c[1])));
      // The char[] form with an offset gives offsets from that offset, into a reused Tokens.
      char[] padded = ("xx " + text + " yy").toCharArray();
      Tokens reused = segmenter.tokenize("先前的文字很长很长", TokenOptions.DEFAULT);
      segmenter.tokenize(padded, 3, text.length(), (TokenOptions) c[1], reused);
      assertEquals(text, c[2], render(reused));
    }
  }

  @Test
  public void wholeRunsAndStopWords() throws Exception {
    assertEquals(
        "中国人民银行@0/6[0,6)word",
        render(segmenter.tokenize("中国人民银行", QUERY.withWholeRuns(true))));
    Path list = temp.newFile("stop.txt").toPath();
    Files.write(list, "的\n".getBytes(StandardCharsets.UTF_8));
    try (StopWords stop = StopWords.load(list)) {
      // The positions after a dropped word move up.
      assertEquals(
          "为@0/1[0,1)char 生产力@1/3[1,4)word",
          render(segmenter.tokenize("为生产力的", QUERY.withStopWords(stop))));
    }
  }

  @Test
  public void userWordListsMakeANewDictionary() throws Exception {
    Path words = temp.newFile("words.txt").toPath();
    Files.write(words, "雪王奶茶 100000\n".getBytes(StandardCharsets.UTF_8));
    assertFalse(dictionary.contains("雪王奶茶"));
    try (Dictionary more = dictionary.withWordList(words);
        Segmenter withWords = new Segmenter(more)) {
      assertTrue(more.contains("雪王奶茶"));
      assertEquals("雪王奶茶@0/4[0,4)word", render(withWords.tokenize("雪王奶茶", QUERY)));
    }
    assertFalse(dictionary.contains("雪王奶茶"));
    assertEquals(DIC.toRealPath(), dictionary.folder().toRealPath());
  }

  @Test
  public void failuresAreExceptionsWithTheLibrarysMessage() throws Exception {
    Path missing = temp.getRoot().toPath().resolve("no-such-dic");
    TavrinException e = assertThrows(TavrinException.class, () -> Dictionary.load(missing));
    assertEquals(TavrinException.DICTIONARY, e.status());
    assertTrue(e.getMessage(), e.getMessage().contains(missing.toString()));

    Path empty = temp.newFolder("empty-dic").toPath();
    e = assertThrows(TavrinException.class, () -> Dictionary.load(empty));
    assertEquals(TavrinException.DICTIONARY, e.status());

    e = assertThrows(TavrinException.class, () -> StopWords.load(missing));
    assertEquals(TavrinException.WORD_LIST, e.status());
    assertTrue(e.getMessage(), e.getMessage().contains(missing.toString()));

    Path badList = temp.newFile("bad.txt").toPath();
    Files.write(badList, new byte[] {(byte) 0xff, (byte) 0xfe, '\n'});
    e = assertThrows(TavrinException.class, () -> StopWords.load(badList));
    assertEquals(TavrinException.WORD_LIST, e.status());

    assertThrows(TavrinException.class, () -> dictionary.withWordList(missing));
    assertThrows(
        IndexOutOfBoundsException.class,
        () -> segmenter.tokenize(new char[4], 2, 3, TokenOptions.DEFAULT, new Tokens()));
  }

  @Test
  public void closedHandlesThrowAndSharesOutliveTheirOwner() throws Exception {
    Dictionary own = Dictionary.load(DIC);
    Segmenter s = new Segmenter(own);
    own.close();
    own.close();
    // The segmenter keeps its share of the closed dictionary.
    assertEquals("人民@0/2[0,2)run", render(s.tokenize("人民", QUERY)));
    assertThrows(IllegalStateException.class, () -> own.contains("人民"));
    assertThrows(IllegalStateException.class, () -> new Segmenter(own));
    s.close();
    s.close();
    assertThrows(IllegalStateException.class, () -> s.tokenize("人民"));

    Path list = temp.newFile("stop.txt").toPath();
    Files.write(list, "的\n".getBytes(StandardCharsets.UTF_8));
    StopWords stop = StopWords.load(list);
    TokenOptions options = QUERY.withStopWords(stop);
    stop.close();
    assertThrows(IllegalStateException.class, () -> segmenter.tokenize("我的", options));
  }

  @Test
  public void closingWhileOtherThreadsTokenizeEndsTheirCallsCleanly() throws Exception {
    Segmenter shared = new Segmenter(dictionary);
    java.util.concurrent.CountDownLatch started = new java.util.concurrent.CountDownLatch(4);
    ExecutorService pool = Executors.newFixedThreadPool(4);
    try {
      List<Future<String>> results = new ArrayList<>();
      for (int k = 0; k < 4; k++) {
        results.add(
            pool.submit(
                () -> {
                  started.countDown();
                  Tokens reused = new Tokens();
                  char[] text = "中国人民银行发布公告，𠮷野家 abc".toCharArray();
                  try {
                    for (int i = 0; i < 20000; i++) {
                      shared.tokenize(text, 0, text.length, TokenOptions.DEFAULT, reused);
                      assertEquals(14, reused.size());
                    }
                    return "finished";
                  } catch (IllegalStateException e) {
                    return e.getMessage();
                  }
                }));
      }
      started.await();
      shared.close();
      // Whenever the close fell, each call either finished or saw the Segmenter closed.
      for (Future<String> f : results) {
        String outcome = f.get();
        assertTrue(outcome, outcome.equals("finished") || outcome.equals("the Segmenter is closed"));
      }
    } finally {
      pool.shutdown();
    }
  }

  @Test
  public void theDefaultDictionaryIsTheOneInTavrinDic() {
    // The test runs with TAVRIN_DIC set to the build's dictionary.
    try (Segmenter s = new Segmenter()) {
      assertEquals(DIC.toAbsolutePath().normalize(), s.dictionary().folder().toAbsolutePath().normalize());
    }
  }

  @Test
  public void threadsShareOneSegmenter() throws Exception {
    List<String> texts = new ArrayList<>();
    for (int i = 0; i < 200; i++) {
      texts.add("第" + i + "次会议讨论了中国人民银行的公告，𠮷野家 abc" + i);
    }
    List<String> expected = new ArrayList<>();
    for (String t : texts) expected.add(render(segmenter.tokenize(t)));
    ExecutorService pool = Executors.newFixedThreadPool(8);
    try {
      List<Future<List<String>>> results = new ArrayList<>();
      for (int k = 0; k < 8; k++) {
        Callable<List<String>> job =
            () -> {
              List<String> out = new ArrayList<>();
              Tokens reused = new Tokens();
              for (String t : texts) {
                char[] chars = t.toCharArray();
                segmenter.tokenize(chars, 0, chars.length, TokenOptions.DEFAULT, reused);
                out.add(render(reused));
              }
              return out;
            };
        results.add(pool.submit(job));
      }
      for (Future<List<String>> f : results) assertEquals(expected, f.get());
    } finally {
      pool.shutdown();
    }
  }
}
