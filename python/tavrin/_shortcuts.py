"""Shortcuts for jieba users: cut, cut_for_search and tokenize over the default dictionary.

Each thread gets its own default Segmenter, so threads calling these run in parallel.
"""

import threading

from ._segmenter import Segmenter

_local = threading.local()


def _segmenter():
    s = getattr(_local, "segmenter", None)
    if s is None:
        s = _local.segmenter = Segmenter()
    return s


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
