"""tavrin inside Xapian: Chinese words as a Xapian database's terms, in place of the unigrams and
bigrams of TermGenerator.FLAG_CJK_NGRAM (needs python3-xapian).

    import xapian
    import tavrin.xapian

    indexer = tavrin.xapian.Indexer()                # the default dictionary
    db = xapian.WritableDatabase("db", xapian.DB_CREATE_OR_OPEN)
    doc = xapian.Document()
    doc.set_data(text)
    indexer.index_text(doc, text)                    # postings at tavrin's positions
    db.add_document(doc)

    enquire = xapian.Enquire(db)
    enquire.set_query(indexer.parse_query('人民银行 "发布 公告"'))   # words ANDed, quotes a phrase
    enquire.set_query(indexer.parse_query(question, rule="any"))   # ranked: any of its words

Documents are tokenized in index mode (the pieces and the colocated words inside them), each token
a posting at its phrase position (a unit for each Han character and each number or letter run), so
a word stays findable inside a longer word; queries in query mode (the pieces only), a quoted
stretch as OP_PHRASE with the window its pieces span; rule="any" ORs the pieces with the words
inside them, for ranked search. The same as the C++ header
<tavrin/xapian.h>. An Indexer uses one Segmenter: one thread at a time.
"""

import xapian

from ._segmenter import Segmenter

__all__ = ["Indexer", "MAX_TERM_BYTES", "index_text", "parse_query"]

# Xapian refuses longer terms; longer tokens (a long pinyin) are left out.
MAX_TERM_BYTES = 245

_HAN_KINDS = frozenset(("word", "stretch", "char", "run"))


class Indexer:
    """Indexes texts into Xapian documents and parses typed queries with one Segmenter.

    Indexer(segmenter=None, *, stop_words=None, character_model=False, pinyin=False,
    whole_runs=False): segmenter is a tavrin.Segmenter (None: the default dictionary); the other
    options are those of Segmenter.tokenize() for documents (queries use the same stop words and
    character model).
    """

    def __init__(self, segmenter=None, *, stop_words=None, character_model=False, pinyin=False,
                 whole_runs=False):
        self.segmenter = segmenter if segmenter is not None else _default_segmenter()
        self._index_options = dict(stop_words=stop_words, character_model=character_model,
                                   pinyin=pinyin, whole_runs=whole_runs)
        self._query_options = dict(stop_words=stop_words, character_model=character_model)

    def index_text(self, document, text, prefix="", weight=1, first=1):
        """Adds a posting for every index-mode token of `text` to `document`: the term prefix +
        the token's text at term position first + the token's position, each raising the term's
        within-document frequency by weight. Returns the position after the text's last unit, for
        a second text of the same document to follow (pass it, plus a gap, as first)."""
        end = first
        limit = MAX_TERM_BYTES - len(prefix.encode())
        for t in self.segmenter.tokenize(text, mode="index", **self._index_options):
            if len(t.text.encode()) > limit:
                continue
            position = first + t.pos
            document.add_posting(prefix + t.text, position, weight)
            units = t.end - t.start if t.kind in _HAN_KINDS else 1
            end = max(end, position + units)
        return end

    def parse_query(self, text, prefix="", rule="all"):
        """The query for what a user typed. rule "all" (the default, also "and"): the words
        outside double quotes (their pieces in query mode) combined with OP_AND, so every one must
        occur, and each quoted stretch a phrase (OP_PHRASE of its pieces) that must occur too.
        rule "any" (also "or"), for ranked search of typed questions: OP_OR of the pieces, the
        dictionary words inside and across them (their tokens in index mode, each distinct term
        once), each two adjacent single-character pieces as a phrase, and the quoted phrases. An
        unclosed quote runs to the end. Text without a token gives the empty Query, which matches
        nothing."""
        ranked = _rule(rule)
        parts = []
        seen = set()
        for i, stretch in enumerate(text.split('"')):
            if i % 2 == 1:
                phrase = self._phrase(stretch, prefix)
                if phrase is not None:
                    parts.append(phrase)
            elif ranked:
                parts.extend(self._ranked_terms(stretch, prefix, seen))
            else:
                parts.extend(self._pieces(stretch, prefix))
        if not parts:
            return xapian.Query()
        if len(parts) == 1:
            return parts[0]
        return xapian.Query(xapian.Query.OP_OR if ranked else xapian.Query.OP_AND, parts)

    def _pieces(self, text, prefix):
        limit = MAX_TERM_BYTES - len(prefix.encode())
        return [xapian.Query(prefix + t.text, 1, t.pos + 1)
                for t in self.segmenter.tokenize(text, mode="query", **self._query_options)
                if len(t.text.encode()) <= limit]

    def _phrase(self, text, prefix):
        tokens = self.segmenter.tokenize(text, mode="query", **self._query_options)
        terms = self._pieces(text, prefix)
        if not terms:
            return None
        if len(terms) == 1:
            return terms[0]
        # The terms in order within the positions they span in the query.
        return xapian.Query(xapian.Query.OP_PHRASE, terms, tokens[-1].pos - tokens[0].pos + 1)

    def _ranked_terms(self, text, prefix, seen):
        limit = MAX_TERM_BYTES - len(prefix.encode())
        out = []
        for t in self.segmenter.tokenize(text, mode="index", **self._query_options):
            term = prefix + t.text
            if len(term.encode()) > MAX_TERM_BYTES or term in seen:
                continue
            seen.add(term)
            out.append(xapian.Query(term, 1, t.pos + 1))
        pieces = self.segmenter.tokenize(text, mode="query", **self._query_options)
        for a, b in zip(pieces, pieces[1:]):
            if a.kind == "char" and b.kind == "char" and b.pos == a.pos + 1 \
                    and len(b.text.encode()) <= limit:
                pair = [xapian.Query(prefix + a.text, 1, a.pos + 1),
                        xapian.Query(prefix + b.text, 1, b.pos + 1)]
                out.append(xapian.Query(xapian.Query.OP_PHRASE, pair, 2))
        return out


def _rule(rule):
    name = str(rule).lower()
    if name in ("all", "and"):
        return False
    if name in ("any", "or"):
        return True
    raise ValueError(f"unknown query rule {rule!r}: use 'all' (every word) or 'any' (ranked)")


_default = None


def _default_segmenter():
    global _default
    if _default is None:
        _default = Segmenter()
    return _default


def index_text(document, text, prefix="", weight=1, first=1, *, segmenter=None):
    """Indexer(segmenter).index_text(...) for a single call."""
    return Indexer(segmenter).index_text(document, text, prefix, weight, first)


def parse_query(text, prefix="", rule="all", *, segmenter=None):
    """Indexer(segmenter).parse_query(...) for a single call."""
    return Indexer(segmenter).parse_query(text, prefix, rule)
