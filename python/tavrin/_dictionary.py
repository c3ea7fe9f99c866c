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
    threads. It pickles by its path: unpickling loads the folder again (once per process, see
    shared_dictionary()).
    """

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

    @property
    def path(self):
        """The folder this dictionary was loaded from ('' for an empty one)."""
        return self.folder

    def _cache_key(self):
        # None: whatever default each process finds; "": empty; else the folder asked for.
        return self._requested

    def __reduce__(self):
        return (shared_dictionary, (self._requested,))

    def __repr__(self):
        return f"tavrin.Dictionary({self.folder!r})" if self.folder else "tavrin.Dictionary.empty()"


_cache = {}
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
