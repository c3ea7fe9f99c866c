package org.tavrin;

/**
 * The native calls of the binding, over tavrin's C API (libtavrin_jni). Handles are the C API's
 * pointers as longs; the classes of this package own them and never pass one they have freed.
 *
 * <p>The library is loaded from the file named by the system property {@code tavrin.jni.library}
 * when it is set, else as {@code tavrin_jni} from {@code java.library.path} (Debian's packages put
 * it in {@code /usr/lib/<multiarch>/jni}, which the JVM searches).
 */
final class Native {
  private Native() {}

  static {
    String file = System.getProperty("tavrin.jni.library");
    try {
      if (file != null && !file.isEmpty()) {
        System.load(file);
      } else {
        System.loadLibrary("tavrin_jni");
      }
    } catch (UnsatisfiedLinkError e) {
      UnsatisfiedLinkError error =
          new UnsatisfiedLinkError(
              "tavrin: cannot load the native library "
                  + (file != null && !file.isEmpty()
                      ? file
                      : "libtavrin_jni.so from java.library.path ("
                          + System.getProperty("java.library.path")
                          + ")")
                  + ": "
                  + e.getMessage()
                  + "; install libtavrin-java, or pass -Dtavrin.jni.library=/path/to/libtavrin_jni.so");
      error.initCause(e);
      throw error;
    }
  }

  static native String version();

  static native long dictionaryLoad(byte[] folder);

  static native long dictionaryWithWordList(long dictionary, byte[] file);

  static native void dictionaryFree(long dictionary);

  static native String dictionaryFolder(long dictionary);

  static native String[] dictionaryWarnings(long dictionary);

  static native boolean dictionaryContains(long dictionary, String word);

  static native long stopWordsLoad(byte[] file);

  static native void stopWordsFree(long stopWords);

  static native long workerNew(long dictionary);

  static native void workerFree(long worker);

  /**
   * Tokenizes into {@code out}, whose arrays {@code ints} and {@code chars} are filled (or replaced
   * in {@code out} when too small). Returns the token count in the low 32 bits, the text's end
   * position in the high 32.
   */
  static native long tokenizeChars(
      long worker, char[] text, int offset, int length, int mode, int flags, long stopWords,
      Tokens out, int[] ints, char[] chars);

  static native long tokenizeString(
      long worker, String text, int mode, int flags, long stopWords, Tokens out, int[] ints,
      char[] chars);
}
