package org.tavrin;

import java.util.AbstractList;
import java.util.RandomAccess;

/**
 * The tokens of one text, in order, packed in arrays: the accessors read the i-th token's fields
 * without making an object, and {@link #get(int)} makes a {@link Token} when one is wanted. Passing
 * the same Tokens to {@link Segmenter#tokenize(char[], int, int, TokenOptions, Tokens)} again
 * reuses its arrays, so a warmed-up loop allocates nothing. Owned by its caller; one thread at a
 * time.
 */
public final class Tokens extends AbstractList<Token> implements RandomAccess {
  // Filled by the native call: STRIDE ints a token, and the tokens' texts one after another.
  static final int STRIDE = 6;
  private static final int KIND_FLAGS = 0;
  private static final int POSITION = 1;
  private static final int POSITION_LENGTH = 2;
  private static final int START = 3;
  private static final int END = 4;
  private static final int TEXT_END = 5;
  private static final int COLOCATED = 0x100;

  int count;
  int[] ints = new int[0];
  char[] chars = new char[0];
  // The units of the text: one past the last unit any token spans.
  int endPosition;

  @Override
  public int size() {
    return count;
  }

  @Override
  public Token get(int i) {
    check(i);
    return new Token(
        text(i), kind(i), colocated(i), position(i), positionLength(i), startOffset(i),
        endOffset(i));
  }

  public TokenKind kind(int i) {
    check(i);
    return TokenKind.ofCode(ints[i * STRIDE + KIND_FLAGS] & 0xFF);
  }

  public boolean colocated(int i) {
    check(i);
    return (ints[i * STRIDE + KIND_FLAGS] & COLOCATED) != 0;
  }

  public int position(int i) {
    check(i);
    return ints[i * STRIDE + POSITION];
  }

  public int positionLength(int i) {
    check(i);
    return ints[i * STRIDE + POSITION_LENGTH];
  }

  public int startOffset(int i) {
    check(i);
    return ints[i * STRIDE + START];
  }

  public int endOffset(int i) {
    check(i);
    return ints[i * STRIDE + END];
  }

  public String text(int i) {
    return new String(chars, textStart(i), textLength(i));
  }

  /** The token's text as chars: {@code textChars()[textStart(i) .. textStart(i) + textLength(i))}. */
  public char[] textChars() {
    return chars;
  }

  public int textStart(int i) {
    check(i);
    return i == 0 ? 0 : ints[(i - 1) * STRIDE + TEXT_END];
  }

  public int textLength(int i) {
    return ints[i * STRIDE + TEXT_END] - textStart(i);
  }

  /** One past the last unit (position) that a token spans; 0 without tokens. */
  public int endPosition() {
    return endPosition;
  }

  private void check(int i) {
    if (i < 0 || i >= count) {
      throw new IndexOutOfBoundsException("token " + i + " of " + count);
    }
  }
}
