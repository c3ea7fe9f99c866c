package org.tavrin.lucene;

import java.util.HashSet;
import java.util.Locale;
import java.util.Set;
import org.apache.lucene.index.Term;
import org.apache.lucene.search.BooleanClause;
import org.apache.lucene.search.BooleanQuery;
import org.apache.lucene.search.MatchNoDocsQuery;
import org.apache.lucene.search.PhraseQuery;
import org.apache.lucene.search.Query;
import org.apache.lucene.search.TermQuery;
import org.tavrin.Segmenter;
import org.tavrin.TokenKind;
import org.tavrin.TokenMode;
import org.tavrin.TokenOptions;
import org.tavrin.Tokens;

/**
 * Lucene queries for what users type, over a field indexed with {@link TavrinAnalyzer}'s
 * index-time form; the same queries as tavrin's Xapian query parser gives:
 *
 * <ul>
 *   <li>{@link Rule#ALL}: the words outside double quotes (their pieces in query mode) as MUST
 *       clauses, and each quoted stretch a PhraseQuery of its pieces at their positions, a MUST
 *       clause too.
 *   <li>{@link Rule#ANY}, for ranked search of typed questions: SHOULD clauses for the pieces and
 *       the dictionary words inside and across them (their tokens in index mode, each distinct
 *       term once), for each two adjacent single-character pieces as a phrase (a name the
 *       dictionary lacks ranks the documents that hold it whole above those that hold its
 *       characters apart), and for the quoted phrases; BM25 then ranks by how many and how rare.
 * </ul>
 *
 * An unclosed quote runs to the end. Text without a token gives a query that matches nothing.
 * Thread-safe: the Segmenter is.
 *
 * <pre>{@code
 * TavrinQueries queries = new TavrinQueries(segmenter);
 * Query q = queries.parse("body", "北京大学图书馆在哪里", TavrinQueries.Rule.ANY);
 * }</pre>
 */
public final class TavrinQueries {
  /** How the words of a query combine. */
  public enum Rule {
    /** Every word and phrase must occur. */
    ALL,
    /** Any of them may; the ranking favours the documents that hold more and rarer ones. */
    ANY;

    /** "all" or "and", "any" or "or" (any case). */
    public static Rule parse(String name) {
      switch (name.toLowerCase(Locale.ROOT)) {
        case "all":
        case "and":
          return ALL;
        case "any":
        case "or":
          return ANY;
        default:
          throw new IllegalArgumentException(
              "unknown query rule '" + name + "': use 'all' (every word) or 'any' (ranked)");
      }
    }
  }

  private final Segmenter segmenter;
  private final TokenOptions pieces;
  private final TokenOptions words;

  /** Queries cut by {@code segmenter} with the default options. */
  public TavrinQueries(Segmenter segmenter) {
    this(segmenter, TokenOptions.DEFAULT);
  }

  /**
   * Queries cut by {@code segmenter} with the stop words and character model of {@code options}
   * (those the field was indexed with); its mode, whole runs and pinyin are not used.
   */
  public TavrinQueries(Segmenter segmenter, TokenOptions options) {
    this.segmenter = segmenter;
    TokenOptions base = options.withWholeRuns(false).withPinyin(false);
    this.pieces = base.withMode(TokenMode.QUERY);
    this.words = base.withMode(TokenMode.INDEX);
  }

  /** The query of {@code typed} for {@code field} under {@code rule}. */
  public Query parse(String field, String typed, Rule rule) {
    BooleanQuery.Builder query = new BooleanQuery.Builder();
    BooleanClause.Occur occur = rule == Rule.ALL ? BooleanClause.Occur.MUST : BooleanClause.Occur.SHOULD;
    Set<String> seen = new HashSet<>();
    int clauses = 0;
    String[] stretches = typed.split("\"", -1);
    Tokens tokens = new Tokens();
    for (int i = 0; i < stretches.length; i++) {
      String stretch = stretches[i];
      if (i % 2 == 1) {
        Query phrase = phrase(field, stretch, tokens);
        if (phrase != null) {
          query.add(phrase, occur);
          clauses++;
        }
        continue;
      }
      if (rule == Rule.ANY) {
        Tokens all = segmenter.tokenize(stretch, words);
        for (int k = 0; k < all.size(); k++) {
          String text = all.text(k);
          if (seen.add(text)) {
            query.add(new TermQuery(new Term(field, text)), occur);
            clauses++;
          }
        }
      }
      char[] chars = stretch.toCharArray();
      segmenter.tokenize(chars, 0, chars.length, pieces, tokens);
      for (int k = 0; k < tokens.size(); k++) {
        if (rule == Rule.ALL) {
          query.add(new TermQuery(new Term(field, tokens.text(k))), occur);
          clauses++;
        } else if (k > 0
            && tokens.kind(k - 1) == TokenKind.CHAR
            && tokens.kind(k) == TokenKind.CHAR
            && tokens.position(k) == tokens.position(k - 1) + 1) {
          query.add(
              new PhraseQuery.Builder()
                  .add(new Term(field, tokens.text(k - 1)), 0)
                  .add(new Term(field, tokens.text(k)), 1)
                  .build(),
              occur);
          clauses++;
        }
      }
    }
    return clauses == 0 ? new MatchNoDocsQuery("no token in the query") : query.build();
  }

  // The pieces of a quoted stretch at their positions; a TermQuery for one; null for none.
  private Query phrase(String field, String text, Tokens tokens) {
    char[] chars = text.toCharArray();
    segmenter.tokenize(chars, 0, chars.length, pieces, tokens);
    if (tokens.size() == 0) {
      return null;
    }
    if (tokens.size() == 1) {
      return new TermQuery(new Term(field, tokens.text(0)));
    }
    PhraseQuery.Builder phrase = new PhraseQuery.Builder();
    for (int k = 0; k < tokens.size(); k++) {
      phrase.add(new Term(field, tokens.text(k)), tokens.position(k));
    }
    return phrase.build();
  }
}
