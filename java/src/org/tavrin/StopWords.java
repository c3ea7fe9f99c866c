package org.tavrin;

import java.nio.file.Path;

/**
 * A stop-word list: words that give no token, in either mode; the positions after a dropped word
 * move up, so phrases meet across it. Loaded once, shared by any number of threads.
 */
public final class StopWords implements AutoCloseable {
  private final SharedHandle handle;

  private StopWords(long handle) {
    this.handle = new SharedHandle(handle, Native::stopWordsFree, "stop-word list");
  }

  /**
   * Loads a list of one word a line, UTF-8.
   *
   * @throws TavrinException (status {@link TavrinException#WORD_LIST}) naming the file and the
   *     fault
   */
  public static StopWords load(Path file) {
    if (file == null) {
      throw new NullPointerException("file");
    }
    return new StopWords(Native.stopWordsLoad(Dictionary.pathBytes(file)));
  }

  /** Releases the list once no tokenize call uses it any more; closing again does nothing. */
  @Override
  public void close() {
    handle.close();
  }

  SharedHandle handle() {
    return handle;
  }
}
