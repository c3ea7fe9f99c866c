"""What tavrin.posseg and tavrin.analyse share: the dictionary a jieba-style object works with, the
text as a str, and the tagger of each thread for each dictionary."""

import threading

from . import _shortcuts, _tavrin
from ._tokenizer import Tokenizer


def text_of(sentence):
    """A str of `sentence`: a str as it is; bytes decoded as UTF-8, or else as GBK, as jieba
    decodes them (raises UnicodeDecodeError when they are neither)."""
    if isinstance(sentence, str):
        return sentence
    if isinstance(sentence, (bytes, bytearray, memoryview)):
        data = bytes(sentence)
        try:
            return data.decode("utf-8")
        except UnicodeDecodeError:
            return data.decode("gbk")
    raise TypeError(f"a text to cut is a str or bytes, not {type(sentence).__name__}")


def dictionary_of(source):
    """The tavrin.Dictionary that `source` stands for: the default dictionary (with the changes
    that add_word and load_userdict made to it) for None; a Dictionary as it is; the dictionary of
    anything with one (a Segmenter, a Tokenizer), read anew at each call so that its changes are
    followed."""
    if source is None:
        return _shortcuts.dt._dictionary()
    if isinstance(source, _tavrin.Dictionary):
        return source
    if isinstance(source, Tokenizer):
        return source._dictionary()
    d = getattr(source, "dictionary", None)
    if callable(d):
        d = d()
    if isinstance(d, _tavrin.Dictionary):
        return d
    raise TypeError(
        f"expected a tavrin Dictionary, Segmenter or Tokenizer, not {type(source).__name__}")


_local = threading.local()


def tagger_for(dictionary):
    """This thread's Tagger for `dictionary` (one at a time: a new dictionary replaces it)."""
    t = getattr(_local, "tagger", None)
    if t is None or t.dictionary is not dictionary:
        t = _local.tagger = _tavrin.Tagger(dictionary)
    return t
