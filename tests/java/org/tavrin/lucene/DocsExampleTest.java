package org.tavrin.lucene;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import java.io.ByteArrayOutputStream;
import java.io.PrintStream;
import java.lang.reflect.Method;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import org.junit.Test;

/** The Lucene example of docs/lucene.md (docs/examples/LuceneSearch.java), run as written. */
public class DocsExampleTest {
  @Test
  public void thePageShowsTheExampleAsItIs() throws Exception {
    Path root = Path.of(System.getProperty("tavrin.test.source"));
    String page = Files.readString(root.resolve("docs/lucene.md"));
    String source = Files.readString(root.resolve("docs/examples/LuceneSearch.java"));
    assertTrue(
        "docs/lucene.md: no ```java block holds docs/examples/LuceneSearch.java as it is",
        page.contains("```java\n" + source + "```"));
  }

  @Test
  public void luceneSearchFindsWordsPhrasesAndHighlightsThem() throws Exception {
    ByteArrayOutputStream captured = new ByteArrayOutputStream();
    PrintStream out = System.out;
    System.setOut(new PrintStream(captured, true, StandardCharsets.UTF_8));
    try {
      Method main = Class.forName("LuceneSearch").getMethod("main", String[].class);
      main.invoke(null, (Object) new String[0]);
    } finally {
      System.setOut(out);
    }
    assertEquals(
        String.join(
            "\n",
            "人民银行: 1 hit(s)",
            "  doc 0: 中国<b>人民银行</b>发布公告",
            "\"人民 银行\": 1 hit(s)",
            "  doc 0: 中国<b>人民</b><b>银行</b>发布公告",
            "\"工作会议\": 1 hit(s)",
            "  doc 2: 全国<b>工作</b><b>会议</b>今天开幕",
            "PhraseQuery 人民 银行: 1 hit(s)",
            "  doc 0: 中国<b>人民</b><b>银行</b>发布公告",
            ""),
        captured.toString(StandardCharsets.UTF_8));
  }
}
