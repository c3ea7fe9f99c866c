package org.tavrin;

/**
 * One token, as {@link Tokens#get(int)} makes it: its normalised text, kind, phrase position (the
 * unit it starts at: a Han character, or a whole number or letter run), the units it spans, and
 * its offsets in chars of the text given (pointing at the source text, also where folding changed
 * it: 中國 gives 中国 with the offsets of 中國).
 */
public final class Token {
  private final String text;
  private final TokenKind kind;
  private final boolean colocated;
  private final int position;
  private final int positionLength;
  private final int startOffset;
  private final int endOffset;

  Token(
      String text,
      TokenKind kind,
      boolean colocated,
      int position,
      int positionLength,
      int startOffset,
      int endOffset) {
    this.text = text;
    this.kind = kind;
    this.colocated = colocated;
    this.position = position;
    this.positionLength = positionLength;
    this.startOffset = startOffset;
    this.endOffset = endOffset;
  }

  public String text() {
    return text;
  }

  public TokenKind kind() {
    return kind;
  }

  /** Whether it follows the piece that holds its start (never in query mode). */
  public boolean colocated() {
    return colocated;
  }

  public int position() {
    return position;
  }

  /** The units it spans: its Han characters, or 1 for a number or letter run. */
  public int positionLength() {
    return positionLength;
  }

  public int startOffset() {
    return startOffset;
  }

  public int endOffset() {
    return endOffset;
  }

  @Override
  public String toString() {
    return text + "@" + position + " [" + startOffset + "," + endOffset + ") " + kind.label()
        + (colocated ? " colocated" : "");
  }
}
