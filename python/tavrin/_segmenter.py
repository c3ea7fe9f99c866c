"""The Python face of the segmenter: default dictionary and pickling."""

import os

from . import _tavrin
from ._dictionary import shared_dictionary


class Segmenter(_tavrin.Segmenter):
    """Segments documents with one dictionary.

    Segmenter(dictionary=None): a Dictionary, a dictionary folder (loaded once per process), or
    None for the default dictionary (see tavrin.default_folder()).

    segment(text, encoding=None) -> Items: the classic items, as `tavrin segment` gives them:
        .words (dictionary words and unmatched stretches, in the order found), then .runs
        (runs of one kind of character). Each string once per document.
    tokenize(text, mode="index", whole_runs=False, encoding=None, *, stop_words=None,
        pinyin=False) -> list[Token]: every occurrence in text order, with kind, phrase
        position and offsets. mode="query" gives the pieces only, for what a user types into a
        search box. stop_words (a StopWords, a path to a list of one word a line, or a list of
        str) gives no token for those words, in both modes; the positions after a dropped word
        move up, so phrases meet across it. pinyin=True (index mode) also gives each Han
        token's pinyin in full and by initials (zhongguo, zg) at its position.
    segment_many(texts, threads=None, encoding=None) -> list[Items] and
    tokenize_many(texts, mode="index", whole_runs=False, threads=None, encoding=None, *,
        stop_words=None, pinyin=False) ->
        list[Tokens]: the same for many texts on C++ threads (default: all cores), in input
        order. Tokens is a read-only sequence equal to tokenize()'s list, that makes each Token
        when it is read.

    Text is a str, or bytes in `encoding` ("utf-8", the default, or "gbk"); bytes that are not
    valid in it are read as U+FFFD, which separates runs, as the command line reads them. The
    GIL is released while segmenting. Python threads may share one Segmenter (their calls take
    turns); for parallel work use one per thread or the *_many calls.

    A Segmenter pickles by its dictionary's path, not its tables: the receiving process loads
    that folder once (a default dictionary is looked up again there).
    """

    def __init__(self, dictionary=None):
        if dictionary is None or isinstance(dictionary, (str, bytes, os.PathLike)):
            dictionary = shared_dictionary(dictionary)
        elif not isinstance(dictionary, _tavrin.Dictionary):
            raise TypeError(
                f"dictionary must be a tavrin.Dictionary, a folder or None, "
                f"not {type(dictionary).__name__}"
            )
        super().__init__(dictionary)

    def __reduce__(self):
        key = getattr(self.dictionary, "_cache_key", None)
        if key is None:
            raise TypeError("this Segmenter's dictionary cannot be pickled")
        return (_segmenter_for, (key(),))

    def __repr__(self):
        return f"tavrin.Segmenter({self.dictionary!r})"


def _segmenter_for(path):
    """Unpickles a Segmenter: one over this process's shared dictionary for `path`."""
    return Segmenter(shared_dictionary(path))
