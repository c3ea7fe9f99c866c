"""Finding and loading dictionaries, and the per-process cache that segmenters share."""

import os
import threading
import warnings
from pathlib import Path

from . import _tavrin

_PACKAGE_DIC = Path(__file__).resolve().parent / "dic"


class DictionaryWarning(UserWarning):
    """What a dictionary load noticed but did not refuse (e.g. no dic.txt)."""


def default_folder():
    """The folder Dictionary() loads when none is named, as a str.

    In order: $TAVRIN_DIC when set; this package's own dic folder when it holds m.dat; the
    library's default folders (a dic folder beside the running program, then share/tavrin/dic
    beside it, beside the library and in the configured prefix). Raises DictionaryError naming
    every folder tried when none holds m.dat.
    """
    # The library reads $TAVRIN_DIC itself; only the package's own folder is looked at here.
    if not os.environ.get("TAVRIN_DIC") and (_PACKAGE_DIC / "m.dat").is_file():
        return str(_PACKAGE_DIC)
    return _tavrin.default_folder()


class Dictionary(_tavrin.Dictionary):
    """A loaded dictionary folder: m.dat, key.dat and the user's word list dic.txt.

    Dictionary(path=None) loads `path`, or default_folder() when None. Raises DictionaryError
    (a tavrin.Error) with the message the command line prints when the folder is missing or
    damaged; emits a DictionaryWarning for what the load noticed (e.g. no dic.txt).

    Loaded once, a dictionary is read-only: share it between any number of Segmenters and
    threads. with_words(), without_words() and with_word_list() give a new dictionary with the
    change, sharing this one's tables; this one stays as it is. It pickles by its path and its
    changes: unpickling loads the folder again (once per process, see shared_dictionary()) and
    makes the same changes (a word list is read again there).
    """

    _changes = ()  # what was done to the loaded folder, in order, for pickling

    def __init__(self, path=None):
        self._requested = None if path is None else os.path.abspath(os.fspath(path))
        super().__init__(default_folder() if path is None else self._requested)
        for message in self.warnings:
            warnings.warn(message, DictionaryWarning, stacklevel=2)

    @classmethod
    def empty(cls):
        """A dictionary without words: segmenting with it gives the runs only."""
        d = cls.__new__(cls)
        _tavrin.Dictionary.__init__(d, None)
        d._requested = ""
        return d

    def _changed(self, result, change):
        d = Dictionary.__new__(Dictionary)
        _tavrin.Dictionary.__init__(d, result)
        d._requested = self._requested
        d._changes = self._changes + (change,)
        return d

    def with_words(self, words):
        """A new dictionary with the words added. Each is a str, or a (word, frequency) or
        (word, frequency, tag) tuple, frequency None for the default (10,000 for a new word; a
        word already there keeps its own). Raises DictionaryError, adding nothing, for a blank
        word."""
        entries = tuple(_word_entry(w) for w in words)
        return self._changed(super().with_words(list(entries)), ("add", entries))

    def without_words(self, words):
        """A new dictionary without the words (those not there are ignored)."""
        entries = tuple(words)
        for w in entries:
            if not isinstance(w, str):
                raise TypeError(f"words must be str, not {type(w).__name__}")
        return self._changed(super().without_words(list(entries)), ("remove", entries))

    def with_word_list(self, path):
        """A new dictionary with the words of a list file: `word [frequency] [tag]` a line, UTF-8
        or GBK, as a folder's dic.txt. Raises DictionaryError naming the file and the line,
        adding nothing, when the file cannot be read or a line is not valid or not of that form."""
        path = os.path.abspath(os.fspath(path))
        return self._changed(super().with_word_list(path), ("list", path))

    @property
    def path(self):
        """The folder this dictionary was loaded from ('' for an empty one)."""
        return self.folder

    def _cache_key(self):
        # None: whatever default each process finds; "": empty; else the folder asked for.
        return self._requested

    def __reduce__(self):
        if self._changes:
            return (_changed_dictionary, (self._requested, self._changes))
        return (shared_dictionary, (self._requested,))

    def __repr__(self):
        return f"tavrin.Dictionary({self.folder!r})" if self.folder else "tavrin.Dictionary.empty()"


def _word_entry(word):
    """(word, frequency, tag) of what with_words() takes for one word."""
    if isinstance(word, str):
        return (word, None, None)
    entry = tuple(word)
    if len(entry) not in (2, 3) or not isinstance(entry[0], str):
        raise TypeError("a word is a str or a (word, frequency[, tag]) tuple")
    frequency = entry[1]
    if frequency is not None and (not isinstance(frequency, int) or frequency < 0):
        raise ValueError(f"a frequency is a whole number of 0 or more, not {frequency!r}")
    tag = entry[2] if len(entry) == 3 else None
    return (entry[0], frequency, tag)


def _apply(dictionary, change):
    kind, what = change
    if kind == "add":
        return dictionary.with_words(what)
    if kind == "remove":
        return dictionary.without_words(what)
    return dictionary.with_word_list(what)


def _changed_dictionary(path, changes):
    """Unpickles a changed dictionary: this process's one for `path` and those changes."""
    key = (path, changes)
    with _cache_lock:
        d = _changed_cache.get(key)
    if d is None:
        d = shared_dictionary(path)
        for change in changes:
            d = _apply(d, change)
        with _cache_lock:
            d = _changed_cache.setdefault(key, d)
    return d


_cache = {}
_changed_cache = {}
_cache_lock = threading.Lock()
_loads = 0  # dictionaries this process has loaded through the cache


def shared_dictionary(path=None):
    """The one Dictionary of this process for `path` (None: the default; "": an empty one).

    The first call loads it, later calls (from any thread) return the same object: a cluster
    worker that unpickles many segmenters loads its dictionary once. A load that fails raises
    DictionaryError every time it is asked for, and is not cached.
    """
    global _loads
    key = None if path is None else ("" if path == "" else os.path.abspath(os.fspath(path)))
    with _cache_lock:
        d = _cache.get(key)
        if d is None:
            d = Dictionary.empty() if key == "" else Dictionary(key)
            _cache[key] = d
            _loads += 1
        return d
