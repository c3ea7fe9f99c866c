package org.tavrin.lucene;

import java.io.IOException;
import org.apache.lucene.analysis.Tokenizer;
import org.apache.lucene.analysis.tokenattributes.CharTermAttribute;
import org.apache.lucene.analysis.tokenattributes.OffsetAttribute;
import org.apache.lucene.analysis.tokenattributes.PositionIncrementAttribute;
import org.apache.lucene.analysis.tokenattributes.PositionLengthAttribute;
import org.apache.lucene.analysis.tokenattributes.TypeAttribute;
import org.apache.lucene.util.AttributeFactory;
import org.tavrin.Segmenter;
import org.tavrin.TokenMode;
import org.tavrin.TokenOptions;
import org.tavrin.Tokens;

/**
 * A Lucene Tokenizer that gives tavrin's tokens: each token's normalised text (CharTermAttribute),
 * its offsets in the source text (OffsetAttribute, through {@link #correctOffset} for char
 * filters), its kind as the type ("word", "stretch", "char", "number", "latin", "run"), and its
 * phrase position: tavrin counts a unit for each Han character and each number or letter run, so a
 * piece of n characters is followed by the next piece n positions on, and a colocated word (the
 * words inside a longer piece, in index mode) has a position increment of 0 when it starts where
 * the piece does. In index mode the PositionLengthAttribute is the units a token spans; in query
 * mode it is 1, so that Lucene's query builders make a PhraseQuery that checks each term's
 * position.
 *
 * <p>The reader is read in slices of at most {@code sliceChars} chars (64K by default), each cut
 * after a space or a punctuation mark, where no word or run can go across; offsets and positions
 * run on across slices. A text without any such mark in a whole slice is cut at the bound.
 *
 * <p>Thread safety: as every Tokenizer, one thread at a time; the {@link Segmenter} it uses may be
 * shared by any number of tokenizers.
 */
public final class TavrinTokenizer extends Tokenizer {
  /** The most chars read into memory at once by default. */
  public static final int DEFAULT_SLICE_CHARS = 1 << 16;

  private static final int FIRST_BUFFER = 4096;

  private final CharTermAttribute term = addAttribute(CharTermAttribute.class);
  private final OffsetAttribute offset = addAttribute(OffsetAttribute.class);
  private final PositionIncrementAttribute positionIncrement =
      addAttribute(PositionIncrementAttribute.class);
  private final PositionLengthAttribute positionLength =
      addAttribute(PositionLengthAttribute.class);
  private final TypeAttribute type = addAttribute(TypeAttribute.class);

  private final Segmenter segmenter;
  private final TokenOptions options;
  private final boolean positionLengths;
  private final int sliceChars;
  private final Tokens tokens = new Tokens();

  private char[] buffer = new char[0];
  private int buffered; // chars in buffer
  private boolean inputEnded;
  private int sliceStart; // offset of buffer[0] in the whole text
  private int sliceLength; // chars of the buffer that the current tokens are of
  private int positionBase; // position of the current slice's first unit
  private int lastPosition;
  private int next; // the next of the current tokens
  private int tokenCount;
  // The order the current tokens are given in: null for their own order; else tokens.get(order[k])
  // is the k-th (see orderByStart).
  private int[] order;
  private int[] orderBuffer = new int[0];

  public TavrinTokenizer(Segmenter segmenter, TokenOptions options) {
    this(DEFAULT_TOKEN_ATTRIBUTE_FACTORY, segmenter, options, DEFAULT_SLICE_CHARS);
  }

  public TavrinTokenizer(
      AttributeFactory factory, Segmenter segmenter, TokenOptions options, int sliceChars) {
    super(factory);
    if (segmenter == null || options == null) {
      throw new NullPointerException(segmenter == null ? "segmenter" : "options");
    }
    if (sliceChars < 2) {
      throw new IllegalArgumentException("sliceChars must be 2 or more, not " + sliceChars);
    }
    this.segmenter = segmenter;
    this.options = options;
    this.positionLengths = options.mode() == TokenMode.INDEX;
    this.sliceChars = sliceChars;
  }

  @Override
  public boolean incrementToken() throws IOException {
    clearAttributes();
    while (next >= tokenCount) {
      if (!nextSlice()) {
        return false;
      }
    }
    int i = order == null ? next++ : order[next++];
    term.copyBuffer(tokens.textChars(), tokens.textStart(i), tokens.textLength(i));
    int position = positionBase + tokens.position(i);
    positionIncrement.setPositionIncrement(position - lastPosition);
    lastPosition = position;
    positionLength.setPositionLength(positionLengths ? tokens.positionLength(i) : 1);
    offset.setOffset(
        correctOffset(sliceStart + tokens.startOffset(i)),
        correctOffset(sliceStart + tokens.endOffset(i)));
    type.setType(tokens.kind(i).label());
    return true;
  }

  // Tokenizes the next slice of the input; false at its end.
  private boolean nextSlice() throws IOException {
    if (sliceLength > 0) {
      positionBase += tokens.endPosition();
      System.arraycopy(buffer, sliceLength, buffer, 0, buffered - sliceLength);
      buffered -= sliceLength;
      sliceStart += sliceLength;
      sliceLength = 0;
    }
    fill();
    if (buffered == 0) {
      return false;
    }
    sliceLength = inputEnded ? buffered : cut();
    segmenter.tokenize(buffer, 0, sliceLength, options, tokens);
    tokenCount = tokens.size();
    next = 0;
    order = orderByStart();
    return true;
  }

  // Lucene wants start offsets that never go back. The tokens' positions never do, but a colocated
  // token may start before the piece it follows (.net after net, at one position); then the tokens
  // of each position are given by their start offsets (stably), else in their own order (null).
  private int[] orderByStart() {
    boolean ordered = true;
    for (int i = 1; i < tokenCount && ordered; i++) {
      ordered = tokens.startOffset(i) >= tokens.startOffset(i - 1);
    }
    if (ordered) {
      return null;
    }
    if (orderBuffer.length < tokenCount) {
      orderBuffer = new int[tokenCount];
    }
    int[] out = orderBuffer;
    for (int i = 0; i < tokenCount; i++) {
      // Insertion within the tokens of this one's position, which are few.
      int k = i;
      while (k > 0
          && tokens.position(out[k - 1]) == tokens.position(i)
          && tokens.startOffset(out[k - 1]) > tokens.startOffset(i)) {
        out[k] = out[k - 1];
        k--;
      }
      out[k] = i;
    }
    return out;
  }

  // Reads until the buffer holds sliceChars chars or the input ends; what a reader's short reads
  // return never changes where slices are cut.
  private void fill() throws IOException {
    while (!inputEnded && buffered < sliceChars) {
      if (buffered == buffer.length) {
        char[] grown = new char[Math.min(sliceChars, Math.max(FIRST_BUFFER, buffer.length * 2))];
        System.arraycopy(buffer, 0, grown, 0, buffered);
        buffer = grown;
      }
      int n = input.read(buffer, buffered, buffer.length - buffered);
      if (n < 0) {
        inputEnded = true;
      } else {
        buffered += n;
      }
    }
  }

  // Where a full buffer ends its slice: after its last space, else after its last punctuation
  // mark, else at the bound (never between the two halves of a surrogate pair).
  private int cut() {
    for (int i = buffered - 1; i > 0; i--) {
      if (Character.isWhitespace(buffer[i]) || buffer[i] == '\u3000') {
        return i + 1;
      }
    }
    for (int i = buffered - 1; i > 0; i--) {
      if (endsClause(buffer[i])) {
        return i + 1;
      }
    }
    return Character.isHighSurrogate(buffer[buffered - 1]) ? buffered - 1 : buffered;
  }

  // Marks that end a run whatever stands beside them (not '.', which joins digits, nor the
  // circle that folds to a Han zero beside Han numerals).
  private static boolean endsClause(char c) {
    switch (c) {
      case '。':
      case '，':
      case '、':
      case '；':
      case '：':
      case '？':
      case '！':
      case ',':
      case ';':
      case '?':
      case '!':
        return true;
      default:
        return false;
    }
  }

  @Override
  public void end() throws IOException {
    super.end();
    int finalOffset = correctOffset(sliceStart + buffered);
    offset.setOffset(finalOffset, finalOffset);
  }

  @Override
  public void reset() throws IOException {
    super.reset();
    buffered = 0;
    inputEnded = false;
    sliceStart = 0;
    sliceLength = 0;
    positionBase = 0;
    lastPosition = -1;
    next = 0;
    tokenCount = 0;
    order = null;
  }

  @Override
  public void close() throws IOException {
    super.close();
    // A buffer grown for a long text is not kept for the next one.
    if (buffer.length > FIRST_BUFFER) {
      buffer = new char[0];
    }
  }
}
