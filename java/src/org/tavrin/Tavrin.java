package org.tavrin;

/** Facts about the native library the binding runs on. */
public final class Tavrin {
  private Tavrin() {}

  /** The native library's version, "MAJOR.MINOR.PATCH". */
  public static String version() {
    return Native.version();
  }
}
