package org.tavrin;

import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;

/**
 * A loaded tavrin dictionary: the base words of a folder (m.dat, key.dat) with the user's word
 * list dic.txt on top. Load it once: it is read-only and any number of threads and {@link
 * Segmenter}s may share it.
 *
 * <pre>{@code
 * try (Dictionary dictionary = Dictionary.loadDefault();
 *     Segmenter segmenter = new Segmenter(dictionary)) {
 *   for (Token t : segmenter.tokenize("中国人民银行")) System.out.println(t);
 * }
 * }</pre>
 *
 * <p>{@link #close()} releases it; segmenters made from it keep their share until they are
 * closed.
 */
public final class Dictionary implements AutoCloseable {
  private final SharedHandle handle;

  private Dictionary(long handle) {
    this.handle = new SharedHandle(handle, Native::dictionaryFree, "dictionary");
  }

  /**
   * Loads the dictionary in {@code folder}.
   *
   * @throws TavrinException (status {@link TavrinException#DICTIONARY}) naming the folder and the
   *     fault when it is missing, short or damaged
   */
  public static Dictionary load(Path folder) {
    if (folder == null) {
      throw new NullPointerException("folder");
    }
    return new Dictionary(Native.dictionaryLoad(pathBytes(folder)));
  }

  /**
   * Loads the default dictionary: the folder in the environment variable {@code TAVRIN_DIC} when
   * it is set, else the first {@code dic} folder found beside the program, beside the installed
   * library, or in the data folder tavrin was installed with ({@code /usr/share/tavrin/dic} from
   * Debian's packages).
   *
   * @throws TavrinException naming every folder tried when none loads
   */
  public static Dictionary loadDefault() {
    return new Dictionary(Native.dictionaryLoad(null));
  }

  /**
   * A new dictionary: this one with the words of the word list {@code file} added (one word a
   * line, optionally followed by its frequency and a tag, {@code word [frequency] [tag]}; UTF-8
   * or GBK). This dictionary is unchanged; the two share their tables.
   *
   * @throws TavrinException naming the file and the line at fault
   */
  public Dictionary withWordList(Path file) {
    long h = handle.retain();
    try {
      return new Dictionary(Native.dictionaryWithWordList(h, pathBytes(file)));
    } finally {
      handle.release();
    }
  }

  /** The folder it was loaded from. */
  public Path folder() {
    long h = handle.retain();
    try {
      return Path.of(Native.dictionaryFolder(h));
    } finally {
      handle.release();
    }
  }

  /** What the load noticed but did not refuse (no dic.txt, a line it could not read). */
  public List<String> warnings() {
    long h = handle.retain();
    try {
      return Collections.unmodifiableList(Arrays.asList(Native.dictionaryWarnings(h)));
    } finally {
      handle.release();
    }
  }

  /** Whether the dictionary holds {@code word} once normalised (simplified, lower case). */
  public boolean contains(String word) {
    long h = handle.retain();
    try {
      return Native.dictionaryContains(h, word);
    } finally {
      handle.release();
    }
  }

  /** Releases the dictionary; closing it again does nothing. */
  @Override
  public void close() {
    handle.close();
  }

  SharedHandle handle() {
    return handle;
  }

  static byte[] pathBytes(Path path) {
    return path.toString().getBytes(StandardCharsets.UTF_8);
  }
}
