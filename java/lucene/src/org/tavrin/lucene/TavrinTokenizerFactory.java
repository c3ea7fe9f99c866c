package org.tavrin.lucene;

import java.nio.file.Path;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;
import org.apache.lucene.analysis.util.TokenizerFactory;
import org.apache.lucene.util.AttributeFactory;
import org.tavrin.Dictionary;
import org.tavrin.Segmenter;
import org.tavrin.StopWords;
import org.tavrin.TokenMode;
import org.tavrin.TokenOptions;

/**
 * Makes {@link TavrinTokenizer}s; registered with Lucene under the name {@code tavrin}, so that
 * Solr's schema, Elasticsearch's analysis settings and Lucene's CustomAnalyzer can name it:
 *
 * <pre>{@code
 * Analyzer analyzer = CustomAnalyzer.builder()
 *     .withTokenizer("tavrin", "dic", "/usr/share/tavrin/dic", "mode", "index")
 *     .build();
 * }</pre>
 *
 * <p>Parameters (all optional): {@code dic} the dictionary folder (default: TAVRIN_DIC, or the
 * installed one); {@code userWords} a word list to add to it ({@code word [frequency] [tag]} a
 * line); {@code mode} {@code index} (default, for documents) or {@code query} (for what users
 * type); {@code wholeRuns}, {@code characterModel}, {@code pinyin} ({@code true}/{@code false});
 * {@code stopWords} a list of one word a line; {@code sliceChars} the most chars read into memory
 * at once. Paths are as given (relative to the working directory).
 *
 * <p>A dictionary (with its user words) and a stop-word list are loaded once per process and
 * shared by every factory that names them, as a search server makes many factories for one schema.
 */
public class TavrinTokenizerFactory extends TokenizerFactory {
  /** The SPI name. */
  public static final String NAME = "tavrin";

  private static final Map<String, Segmenter> SEGMENTERS = new ConcurrentHashMap<>();
  private static final Map<String, StopWords> STOP_WORDS = new ConcurrentHashMap<>();

  private final Segmenter segmenter;
  private final TokenOptions options;
  private final int sliceChars;

  public TavrinTokenizerFactory(Map<String, String> args) {
    super(args);
    String dic = get(args, "dic");
    String userWords = get(args, "userWords");
    TokenMode mode = TokenMode.parse(get(args, "mode", "index"));
    boolean wholeRuns = getBoolean(args, "wholeRuns", false);
    boolean characterModel = getBoolean(args, "characterModel", false);
    boolean pinyin = getBoolean(args, "pinyin", false);
    String stopWords = get(args, "stopWords");
    sliceChars = getInt(args, "sliceChars", TavrinTokenizer.DEFAULT_SLICE_CHARS);
    if (sliceChars < 2) {
      throw new IllegalArgumentException("sliceChars must be 2 or more, not " + sliceChars);
    }
    if (!args.isEmpty()) {
      throw new IllegalArgumentException(
          "Unknown parameters for the tavrin tokenizer: "
              + args.keySet()
              + " (known: dic, userWords, mode, wholeRuns, characterModel, pinyin, stopWords,"
              + " sliceChars)");
    }
    segmenter = sharedSegmenter(dic, userWords);
    TokenOptions o =
        TokenOptions.DEFAULT
            .withMode(mode)
            .withWholeRuns(wholeRuns)
            .withCharacterModel(characterModel)
            .withPinyin(pinyin);
    if (stopWords != null) {
      o = o.withStopWords(STOP_WORDS.computeIfAbsent(stopWords, f -> StopWords.load(Path.of(f))));
    }
    options = o;
  }

  private static Segmenter sharedSegmenter(String dic, String userWords) {
    String key = (dic == null ? "" : dic) + "\u0000" + (userWords == null ? "" : userWords);
    return SEGMENTERS.computeIfAbsent(
        key,
        k -> {
          try (Dictionary base = dic == null ? Dictionary.loadDefault() : Dictionary.load(Path.of(dic))) {
            if (userWords == null) {
              return new Segmenter(base);
            }
            try (Dictionary withWords = base.withWordList(Path.of(userWords))) {
              return new Segmenter(withWords);
            }
          }
        });
  }

  @Override
  public TavrinTokenizer create(AttributeFactory factory) {
    return new TavrinTokenizer(factory, segmenter, options, sliceChars);
  }
}
