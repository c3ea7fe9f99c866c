"""Shortcuts for jieba users: cut, cut_for_search and tokenize over the default dictionary (and
query_terms, the terms of a typed query for a ranked engine), and
add_word, del_word, load_userdict and suggest_freq to change it.

Each thread gets its own default Segmenter, so threads calling these run in parallel. A change of
the default dictionary makes a new Dictionary; each thread's Segmenter takes it up at its next
call (a call under way finishes with the dictionary it started with).
"""

import threading

from ._dictionary import shared_dictionary
from ._segmenter import Segmenter, _suggested, _with_userdict

_local = threading.local()
_lock = threading.Lock()
_default = None  # the changed default dictionary; None while it is the shared one
_version = 0  # how many times it was changed

_HAN_KINDS = ("word", "stretch", "char", "run")


def _segmenter():
    s = getattr(_local, "segmenter", None)
    if s is None or _local.version != _version:
        with _lock:
            dictionary, version = _default, _version
        s = _local.segmenter = Segmenter(dictionary)
        _local.version = version
    return s


def _change(make):
    global _default, _version
    with _lock:
        current = _default if _default is not None else shared_dictionary(None)
        _default = make(current)
        _version += 1


def add_word(word, freq=None, tag=None):
    """Adds the word to the default dictionary (jieba's add_word): with `freq` as its frequency,
    else 10,000 for a new word (an existing one keeps its own)."""
    _change(lambda d: d.with_words([(word, freq, tag)]))


def del_word(word):
    """Removes the word from the default dictionary (jieba's del_word)."""
    _change(lambda d: d.without_words([word]))


def load_userdict(f):
    """Adds the words of a word list to the default dictionary (jieba's load_userdict): a path,
    or an open file of `word [freq] [tag]` lines."""
    _change(lambda d: _with_userdict(d, f))


def suggest_freq(segment, tune=False):
    """jieba's suggest_freq over the default dictionary: the frequency that keeps `segment` (a
    str) together or splits it into its parts (a tuple of str); tune=True adds the word with it."""
    freq, word = _suggested(_segmenter(), segment)
    if tune:
        add_word(word, freq)
    return freq


def cut(text, cut_all=False, HMM=True):
    """The words of `text` for a query: the query-mode token texts, in text order (a list).

    HMM=True (as in jieba) joins single characters that no dictionary word covers into the words
    of the dictionary's character model (names, mostly); HMM=False leaves them single.
    cut_all=True gives every dictionary word of each Han run instead, as jieba's cut_all does:
    at each character, every word that starts there, shortest first, or the character itself
    where no word starts and no earlier word reaches; number and letter runs as they are."""
    if cut_all:
        return _all_words(_segmenter(), text)
    return _segmenter()._token_texts(text, "query", character_model=bool(HMM))


def cut_for_search(text, HMM=True):
    """The words of `text` for an index: the index-mode token texts (each piece, then the
    shorter dictionary words inside it), in text order (a list). HMM as for cut()."""
    return _segmenter()._token_texts(text, "index", character_model=bool(HMM))


lcut = cut
lcut_for_search = cut_for_search


def query_terms(text, rule="any"):
    """The terms of what a user typed into a search box, for a ranked engine of your own (see
    Segmenter.query_terms): a list of dicts with text, kind, required, covers, start and end.
    rule="any" (the default) means any term may match, ranked by how many and how rare;
    rule="all" that every piece and phrase must."""
    return _segmenter().query_terms(text, rule)


def tokenize(text, mode="default"):
    """Yields (word, start, end) for every token of `text`, start and end as str indexes, as
    jieba.tokenize does: mode="default" gives the query-mode tokens, mode="search" the
    index-mode ones (shorter words inside a long one have their own start and end)."""
    if mode == "default":
        token_mode = "query"
    elif mode == "search":
        token_mode = "index"
    else:
        raise ValueError(f"mode must be 'default' or 'search', not {mode!r}")
    for t in _segmenter().tokenize(text, mode=token_mode):
        yield (t.text, t.start, t.end)


def _all_words(segmenter, text):
    """cut(text, cut_all=True): the index-mode tokens hold every dictionary word of each Han run
    (a two-character run piece is one when the dictionary says so); they are listed by where they
    start, as jieba walks its graph of words."""
    out = []
    tokens = segmenter.tokenize(text)
    dictionary = segmenter.dictionary
    k = 0
    while k < len(tokens):
        t = tokens[k]
        if t.kind not in _HAN_KINDS:
            out.append(t.text)
            k += 1
            continue
        # One stretch of adjacent Han pieces, with the tokens that follow them.
        start, end, chars, ends = t.start, t.start, [], {}
        while k < len(tokens) and tokens[k].kind in _HAN_KINDS and (
            tokens[k].colocated or tokens[k].start == end
        ):
            u = tokens[k]
            if not u.colocated:
                chars.append(u.text)
                end = u.end
            if u.end - u.start > 1 and (u.kind == "word" or u.text in dictionary):
                ends.setdefault(u.start - start, set()).add(u.end - start)
            k += 1
        han = "".join(chars)
        reached = -1  # the last character of the word listed last, as jieba keeps it
        for at in range(len(han)):
            if at not in ends:
                if at > reached:
                    out.append(han[at])
                    reached = at
                continue
            for e in sorted(ends[at]):
                out.append(han[at:e])
                reached = e - 1
    return out
