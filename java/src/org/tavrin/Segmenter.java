package org.tavrin;

import java.util.concurrent.atomic.AtomicLongArray;

/**
 * Cuts texts into tokens with one dictionary. Thread-safe: any number of threads may call it at
 * once; it keeps one native segmenter (the scratch state of one thread, tavrin's C API) per thread
 * that is inside a call, made when first needed and reused afterwards.
 *
 * <pre>{@code
 * try (Segmenter segmenter = new Segmenter(Dictionary.loadDefault())) {   // owns its dictionary
 *   Tokens tokens = segmenter.tokenize("銀行 银行", TokenOptions.DEFAULT);
 *   // 银行@0 [0,2), 银行@2 [3,5): offsets in chars of the text given
 * }
 * }</pre>
 *
 * <p>A text crosses into the library once per call, and its tokens come back in a few arrays (see
 * {@link Tokens}), not an object per token. {@link #close()} frees the native state; a call after
 * it throws IllegalStateException, and a call still running on another thread finishes first.
 */
public final class Segmenter implements AutoCloseable {
  private final Dictionary dictionary;
  private final boolean ownsDictionary;
  private final SharedHandle dictionaryHandle;
  private final long dictionaryPointer; // valid while this holds its share
  // The native segmenters not in use (0: an empty slot); one taken out by a call is its own until
  // it puts it back. Slots rather than a queue, so that a call allocates nothing.
  private final AtomicLongArray idle =
      new AtomicLongArray(Math.max(16, 2 * Runtime.getRuntime().availableProcessors()));
  private volatile boolean closed;

  /**
   * A segmenter over {@code dictionary}, which it takes a share of: the dictionary may be closed
   * before the segmenter. Closing the segmenter does not close the dictionary.
   */
  public Segmenter(Dictionary dictionary) {
    this(dictionary, false);
  }

  /** A segmenter over the default dictionary (see {@link Dictionary#loadDefault()}). */
  public Segmenter() {
    this(Dictionary.loadDefault(), true);
  }

  private Segmenter(Dictionary dictionary, boolean ownsDictionary) {
    this.dictionary = dictionary;
    this.ownsDictionary = ownsDictionary;
    this.dictionaryHandle = dictionary.handle();
    this.dictionaryPointer = dictionaryHandle.retain();
    try {
      // One native segmenter from the start, so that running short fails here.
      idle.set(0, Native.workerNew(dictionaryPointer));
    } catch (RuntimeException | Error e) {
      dictionaryHandle.release();
      throw e;
    }
  }

  /** The dictionary it segments with. */
  public Dictionary dictionary() {
    return dictionary;
  }

  /** The tokens of {@code text} with the default options (index mode). */
  public Tokens tokenize(String text) {
    return tokenize(text, TokenOptions.DEFAULT);
  }

  /** The tokens of {@code text}, offsets in its chars. */
  public Tokens tokenize(String text, TokenOptions options) {
    if (text == null) {
      throw new NullPointerException("text");
    }
    Tokens out = new Tokens();
    run(null, text, 0, 0, options, out);
    return out;
  }

  /**
   * The tokens of {@code text[offset, offset + length)} into {@code out} (whose earlier tokens
   * go), offsets counted from {@code offset}. Reuses {@code out}'s arrays.
   */
  public void tokenize(char[] text, int offset, int length, TokenOptions options, Tokens out) {
    if (text == null) {
      throw new NullPointerException("text");
    }
    if (offset < 0 || length < 0 || offset > text.length - length) {
      throw new IndexOutOfBoundsException(
          "offset " + offset + " and length " + length + " in " + text.length + " chars");
    }
    run(text, null, offset, length, options, out);
  }

  private void run(
      char[] chars, String string, int offset, int length, TokenOptions options, Tokens out) {
    if (options == null) {
      throw new NullPointerException("options");
    }
    if (out == null) {
      throw new NullPointerException("out");
    }
    StopWords stopWords = options.stopWords();
    long stopHandle = stopWords == null ? 0 : stopWords.handle().retain();
    try {
      long worker = acquire();
      try {
        int mode = options.mode() == TokenMode.QUERY ? 1 : 0;
        out.count = 0;
        out.endPosition = 0;
        long result =
            chars != null
                ? Native.tokenizeChars(worker, chars, offset, length, mode, options.flags(),
                    stopHandle, out, out.ints, out.chars)
                : Native.tokenizeString(worker, string, mode, options.flags(), stopHandle, out,
                    out.ints, out.chars);
        out.count = (int) result;
        out.endPosition = (int) (result >>> 32);
      } finally {
        release(worker);
      }
    } finally {
      if (stopWords != null) {
        stopWords.handle().release();
      }
    }
  }

  private long acquire() {
    int n = idle.length();
    int first = (int) (Thread.currentThread().getId() % n);
    for (int k = 0; k < n; k++) {
      int i = (first + k) % n;
      long worker = idle.get(i);
      if (worker != 0 && idle.compareAndSet(i, worker, 0)) {
        if (!closed) {
          return worker;
        }
        Native.workerFree(worker);
        throw closedError();
      }
    }
    synchronized (this) {
      // Under the lock that close() takes, so the dictionary is still held here.
      if (closed) {
        throw closedError();
      }
      return Native.workerNew(dictionaryPointer);
    }
  }

  private void release(long worker) {
    int n = idle.length();
    int first = (int) (Thread.currentThread().getId() % n);
    for (int k = 0; k < n; k++) {
      int i = (first + k) % n;
      if (idle.compareAndSet(i, 0, worker)) {
        // A close() that emptied the slots before this one was filled leaves it to this call.
        if (closed && idle.compareAndSet(i, worker, 0)) {
          Native.workerFree(worker);
        }
        return;
      }
    }
    // More threads at once than slots: this one's state is not kept.
    Native.workerFree(worker);
  }

  private static IllegalStateException closedError() {
    return new IllegalStateException("the Segmenter is closed");
  }

  /** Frees the native state; closing again does nothing. */
  @Override
  public void close() {
    synchronized (this) {
      if (closed) {
        return;
      }
      closed = true;
    }
    for (int i = 0; i < idle.length(); i++) {
      long worker = idle.getAndSet(i, 0);
      if (worker != 0) {
        Native.workerFree(worker);
      }
    }
    dictionaryHandle.release();
    if (ownsDictionary) {
      dictionary.close();
    }
  }
}
