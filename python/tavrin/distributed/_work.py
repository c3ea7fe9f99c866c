"""What the workers run: one chunk of input lines at a time.

Each task names its dictionary by path (None: the worker's own default), and the worker loads it
once per process (tavrin.shared_dictionary) and keeps one Segmenter per thread, so a worker with
several threads segments in parallel. A dictionary that cannot be loaded raises DictionaryError
with the dictionary's message, inside the task, so the client sees that message.
"""

import threading

from .._dictionary import shared_dictionary
from .._segmenter import Segmenter

_local = threading.local()


def _segmenter(dictionary):
    cache = getattr(_local, "segmenters", None)
    if cache is None:
        cache = _local.segmenters = {}
    s = cache.get(dictionary)
    if s is None:
        s = cache[dictionary] = Segmenter(shared_dictionary(dictionary))
    return s


def segment_chunk(dictionary, chunk, encoding):
    """(JSON Lines of `tavrin segment --json`, lines, lines with bad bytes) for the chunk."""
    return _segmenter(dictionary)._segment_json_lines(chunk, encoding)


def tokenize_chunk(dictionary, chunk, encoding, mode, whole_runs, character_model=False):
    """(JSON Lines of `tavrin tokenize --json`, lines, lines with bad bytes) for the chunk."""
    return _segmenter(dictionary)._tokenize_json_lines(
        chunk, mode, whole_runs, encoding, character_model=character_model
    )


def items_chunk(dictionary, chunk, encoding):
    """(item counts per line, the items each followed by LF, lines, lines with bad bytes)."""
    return _segmenter(dictionary)._packed_items(chunk, encoding)


def warc_chunk(dictionary, chunk, output, mode, whole_runs, character_model=False):
    """(JSON Lines of `tavrin segment|tokenize --json --warc`, documents, documents with bad
    bytes, [(file offset, problem)]) for a range (file offset, bytes, None) of a WARC file, or
    (file offset, None, path) for the rest of the file at path, read here."""
    offset, data, path = chunk
    out, documents, bad, problems, _ = _segmenter(dictionary)._warc_chunk(
        data, offset, output, mode, whole_runs, path, character_model
    )
    return out, documents, bad, problems


def warc_items_chunk(dictionary, chunk):
    """(item counts per document, the items each followed by LF, documents, documents with bad
    bytes, [(file offset, problem)]) for a range of a WARC file (as warc_chunk takes it)."""
    offset, data, path = chunk
    out, documents, bad, problems, counts = _segmenter(dictionary)._warc_chunk(
        data, offset, "items", path=path
    )
    return counts, out, documents, bad, problems


def dictionary_loads():
    """How many dictionaries this process has loaded (for checking that workers load once)."""
    from .. import _dictionary

    return _dictionary._loads
