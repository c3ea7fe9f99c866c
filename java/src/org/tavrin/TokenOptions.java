package org.tavrin;

/**
 * How to tokenize: an immutable value; each {@code with...} gives a changed copy. The defaults
 * ({@link #DEFAULT}): index mode, no whole runs, no character model, no stop words, no pinyin.
 *
 * <pre>{@code
 * TokenOptions query = TokenOptions.DEFAULT.withMode(TokenMode.QUERY);
 * }</pre>
 */
public final class TokenOptions {
  public static final TokenOptions DEFAULT =
      new TokenOptions(TokenMode.INDEX, false, false, false, null);

  // The flags as the native call takes them.
  static final int WHOLE_RUNS = 1;
  static final int CHARACTER_MODEL = 2;
  static final int PINYIN = 4;

  private final TokenMode mode;
  private final boolean wholeRuns;
  private final boolean characterModel;
  private final boolean pinyin;
  private final StopWords stopWords;

  private TokenOptions(
      TokenMode mode,
      boolean wholeRuns,
      boolean characterModel,
      boolean pinyin,
      StopWords stopWords) {
    if (mode == null) {
      throw new NullPointerException("mode");
    }
    this.mode = mode;
    this.wholeRuns = wholeRuns;
    this.characterModel = characterModel;
    this.pinyin = pinyin;
    this.stopWords = stopWords;
  }

  public TokenMode mode() {
    return mode;
  }

  /** Index mode: each Han run of three or more characters also whole, colocated. */
  public boolean wholeRuns() {
    return wholeRuns;
  }

  /**
   * Single characters in a row joined into the words of the dictionary folder's character model
   * (chars.dat), as stretch tokens.
   */
  public boolean characterModel() {
    return characterModel;
  }

  /** Index mode: each Han token also its pinyin in full and by initials, colocated. */
  public boolean pinyin() {
    return pinyin;
  }

  /** Words that give no token; null for none. */
  public StopWords stopWords() {
    return stopWords;
  }

  public TokenOptions withMode(TokenMode mode) {
    return new TokenOptions(mode, wholeRuns, characterModel, pinyin, stopWords);
  }

  public TokenOptions withWholeRuns(boolean on) {
    return new TokenOptions(mode, on, characterModel, pinyin, stopWords);
  }

  public TokenOptions withCharacterModel(boolean on) {
    return new TokenOptions(mode, wholeRuns, on, pinyin, stopWords);
  }

  public TokenOptions withPinyin(boolean on) {
    return new TokenOptions(mode, wholeRuns, characterModel, on, stopWords);
  }

  /** The list is used, not copied: keep it open while these options tokenize. */
  public TokenOptions withStopWords(StopWords list) {
    return new TokenOptions(mode, wholeRuns, characterModel, pinyin, list);
  }

  int flags() {
    return (wholeRuns ? WHOLE_RUNS : 0)
        | (characterModel ? CHARACTER_MODEL : 0)
        | (pinyin ? PINYIN : 0);
  }

  @Override
  public String toString() {
    return "TokenOptions{mode="
        + mode.name().toLowerCase(java.util.Locale.ROOT)
        + (wholeRuns ? ", wholeRuns" : "")
        + (characterModel ? ", characterModel" : "")
        + (pinyin ? ", pinyin" : "")
        + (stopWords != null ? ", stopWords" : "")
        + "}";
  }
}
