package org.tavrin.lucene;

import org.apache.lucene.analysis.Analyzer;
import org.tavrin.Segmenter;
import org.tavrin.TokenMode;
import org.tavrin.TokenOptions;

/**
 * An Analyzer of tavrin's tokens ({@link TavrinTokenizer}); nothing else is needed after it, since
 * tavrin already folds the text (traditional to simplified, full-width to ASCII, lower case).
 *
 * <p>It comes in two forms that share one {@link Segmenter}: the index-time form (index mode: the
 * pieces and the words inside them, colocated) for documents, and the query-time form (query
 * mode: the pieces only) for what users type:
 *
 * <pre>{@code
 * TavrinAnalyzer index = new TavrinAnalyzer();          // the default dictionary, index mode
 * Analyzer query = index.queryAnalyzer();               // the same dictionary, query mode
 * IndexWriterConfig config = new IndexWriterConfig(index);
 * QueryParser parser = new QueryParser("body", query);
 * }</pre>
 *
 * <p>Thread-safe, as Lucene's analyzers are. {@link #close()} closes the Segmenter when this
 * analyzer made it.
 */
public final class TavrinAnalyzer extends Analyzer {
  private final Segmenter segmenter;
  private final TokenOptions options;
  private final boolean ownsSegmenter;
  private final int sliceChars;

  /** The index-time form over the default dictionary (TAVRIN_DIC, or the installed one). */
  public TavrinAnalyzer() {
    this(new Segmenter(), TokenOptions.DEFAULT, true, TavrinTokenizer.DEFAULT_SLICE_CHARS);
  }

  /** Tokens of {@code segmenter} with {@code options}; the segmenter stays the caller's. */
  public TavrinAnalyzer(Segmenter segmenter, TokenOptions options) {
    this(segmenter, options, false, TavrinTokenizer.DEFAULT_SLICE_CHARS);
  }

  /** The same, reading at most {@code sliceChars} chars of a text into memory at once. */
  public TavrinAnalyzer(Segmenter segmenter, TokenOptions options, int sliceChars) {
    this(segmenter, options, false, sliceChars);
  }

  private TavrinAnalyzer(
      Segmenter segmenter, TokenOptions options, boolean ownsSegmenter, int sliceChars) {
    if (segmenter == null || options == null) {
      throw new NullPointerException(segmenter == null ? "segmenter" : "options");
    }
    this.segmenter = segmenter;
    this.options = options;
    this.ownsSegmenter = ownsSegmenter;
    this.sliceChars = sliceChars;
  }

  /** The index-time form over {@code segmenter}: index mode, the other options the defaults. */
  public static TavrinAnalyzer forIndexing(Segmenter segmenter) {
    return new TavrinAnalyzer(segmenter, TokenOptions.DEFAULT.withMode(TokenMode.INDEX));
  }

  /** The query-time form over {@code segmenter}: query mode. */
  public static TavrinAnalyzer forQueries(Segmenter segmenter) {
    return new TavrinAnalyzer(segmenter, TokenOptions.DEFAULT.withMode(TokenMode.QUERY));
  }

  /**
   * This analyzer's query-time form: the same segmenter and options in query mode. It does not own
   * the segmenter: close it before (or with) this one.
   */
  public TavrinAnalyzer queryAnalyzer() {
    return new TavrinAnalyzer(segmenter, options.withMode(TokenMode.QUERY), false, sliceChars);
  }

  public Segmenter segmenter() {
    return segmenter;
  }

  public TokenOptions options() {
    return options;
  }

  @Override
  protected TokenStreamComponents createComponents(String fieldName) {
    return new TokenStreamComponents(
        new TavrinTokenizer(
            TavrinTokenizer.DEFAULT_TOKEN_ATTRIBUTE_FACTORY, segmenter, options, sliceChars));
  }

  @Override
  public void close() {
    super.close();
    if (ownsSegmenter) {
      segmenter.close();
    }
  }
}
