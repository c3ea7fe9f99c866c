"""Shortcuts for jieba users: cut, cut_for_search and tokenize over the default dictionary, and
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


def cut(text):
    """The words of `text` for a query: the query-mode token texts, in text order (a list)."""
    return _segmenter()._token_texts(text, "query")


def cut_for_search(text):
    """The words of `text` for an index: the index-mode token texts (each piece, then the
    shorter dictionary words inside it), in text order (a list)."""
    return _segmenter()._token_texts(text, "index")


lcut = cut
lcut_for_search = cut_for_search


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
