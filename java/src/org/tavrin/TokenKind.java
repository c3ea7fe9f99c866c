package org.tavrin;

/** What kind of piece of the text a token is. */
public enum TokenKind {
  /** A dictionary word. */
  WORD("word"),
  /** Two or more adjacent Han characters that no word covers (or a word of the character model). */
  STRETCH("stretch"),
  /** One Han character that no word covers, or a Han run of one. */
  CHAR("char"),
  /** A number run: 3.14, 2009abc. */
  NUMBER("number"),
  /** A letter run of any script but Han: mp3, abc2009. */
  LATIN("latin"),
  /** A Han run whole: of two characters always, longer ones with whole runs on. */
  RUN("run");

  private final String label;

  TokenKind(String label) {
    this.label = label;
  }

  /** "word", "stretch", "char", "number", "latin" or "run": the names tavrin's other tools use. */
  public String label() {
    return label;
  }

  private static final TokenKind[] BY_CODE = values();

  static TokenKind ofCode(int code) {
    return BY_CODE[code - 1];
  }
}
