package org.tavrin;

/** How a text is cut into tokens. */
public enum TokenMode {
  /** For documents: the pieces and the colocated words inside them. */
  INDEX,
  /** For what a user types: the pieces only. */
  QUERY;

  /** "index" or "query" (any case) as a mode. */
  public static TokenMode parse(String name) {
    switch (name.toLowerCase(java.util.Locale.ROOT)) {
      case "index":
        return INDEX;
      case "query":
        return QUERY;
      default:
        throw new IllegalArgumentException(
            "unknown tavrin mode '" + name + "': use 'index' (documents) or 'query' (what users type)");
    }
  }
}
