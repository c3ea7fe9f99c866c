package org.tavrin;

/**
 * A failure that tavrin's library reported: a dictionary or word list that could not be loaded,
 * text it refuses, memory running short. The message is the library's own (what failed, on which
 * file or input, and what to do).
 */
public class TavrinException extends RuntimeException {
  private static final long serialVersionUID = 1L;

  /** The C API's status codes, as {@link #status()} gives them. */
  public static final int DICTIONARY = 1;

  public static final int INVALID_ARGUMENT = 2;
  public static final int NO_MEMORY = 3;
  public static final int INPUT = 5;
  public static final int INTERNAL = 6;
  public static final int WORD_LIST = 7;

  private final int status;

  public TavrinException(int status, String message) {
    super(message);
    this.status = status;
  }

  /** The library's status code: {@link #DICTIONARY}, {@link #WORD_LIST}, ... */
  public int status() {
    return status;
  }
}
