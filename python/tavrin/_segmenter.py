"""The Python face of the segmenter: default dictionary and pickling."""

import os

from . import _tavrin
from ._dictionary import shared_dictionary


class Segmenter(_tavrin.Segmenter):
    """Segments documents with one dictionary.

    Segmenter(dictionary=None): a Dictionary, a dictionary folder (loaded once per process), or
    None for the default dictionary (see tavrin.default_folder()).

    segment(text, encoding=None, html=False) -> Items: the classic items, as `tavrin segment` gives them:
        .words (dictionary words and unmatched stretches, in the order found), then .runs
        (runs of one kind of character). Each string once per document.
    tokenize(text, mode="index", whole_runs=False, character_model=False, encoding=None,
        html=False, *, stop_words=None, pinyin=False) -> list[Token]: every occurrence in text
        order, with kind, phrase position and offsets. mode="query" gives the pieces only, for
        what a user types into a search box. character_model=True joins the path's single
        characters into the words of the dictionary's character model (jieba's HMM), as
        "stretch" tokens. stop_words (a StopWords, a path to a list of one word a line, or a
        list of str) gives no token for those words, in both modes; the positions after a
        dropped word move up, so phrases meet across it. pinyin=True (index mode) also gives
        each Han token's pinyin in full and by initials (zhongguo, zg) at its position.
    segment_many(texts, threads=None, encoding=None) -> Batch of Items and
    tokenize_many(texts, mode="index", whole_runs=False, character_model=False, threads=None,
        encoding=None, html=False, *, stop_words=None, pinyin=False) ->
        Batch of Tokens: the same for many texts on C++ threads (default: all cores), in input
        order. A Batch is a read-only sequence equal to the list of the single calls' results,
        that makes each document's result when it is read (list(batch) for a plain list);
        Tokens is a read-only sequence equal to tokenize()'s list, that makes each Token when
        it is read.

    Text is a str, or bytes in `encoding` ("utf-8", the default, "gbk", any encoding ICU knows
    such as "gb18030", "big5" or "utf-16-le", or "auto": a byte order mark, a declared charset
    with html=True, else ICU's detector); bytes that are not valid in it are read as U+FFFD,
    which separates runs, as the command line reads them. Offsets stay in the bytes as given.
    html=True (on every call above) extracts the text of an HTML page first, entities decoded,
    scripts and styles left out, blocks kept apart; bytes are then read with "auto" unless an
    encoding is given, and offsets point into the page. tavrin.read_page(data) gives the page's
    text, title, description and the encoding chosen. The
    GIL is released while segmenting (segment() and tokenize() keep it for a text of up to 2,048
    bytes or characters, which takes less time than releasing and taking it back). Python
    threads may share one Segmenter (their calls take
    turns); for parallel work use one per thread or the *_many calls.

    A Segmenter pickles by its dictionary's path (and the words added to it), not its tables:
    the receiving process loads that folder once (a default dictionary is looked up again
    there).

    jieba's names for the user's words change the dictionary this Segmenter segments with (to a
    new Dictionary: others that share the old one are not affected):
    add_word(word, freq=None, tag=None), del_word(word), load_userdict(f) (a path, or a file of
    `word [freq] [tag]` lines) and suggest_freq(segment, tune=False).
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
        if getattr(self.dictionary, "_cache_key", None) is None:
            raise TypeError("this Segmenter's dictionary cannot be pickled")
        return (Segmenter, (self.dictionary,))

    def add_word(self, word, freq=None, tag=None):
        """Adds the word (jieba's add_word): with `freq` as its frequency, else 10,000 for a new
        word (an existing one keeps its own)."""
        self._use_dictionary(self.dictionary.with_words([(word, freq, tag)]))

    def del_word(self, word):
        """Removes the word (jieba's del_word)."""
        self._use_dictionary(self.dictionary.without_words([word]))

    def load_userdict(self, f):
        """Adds the words of a word list (jieba's load_userdict): a path, or an open file whose
        lines are `word [freq] [tag]`. Raises DictionaryError, adding nothing, for a bad line."""
        self._use_dictionary(_with_userdict(self.dictionary, f))

    def suggest_freq(self, segment, tune=False):
        """The frequency that keeps `segment` (a str) together, or that splits it into its parts
        (a tuple of str), as jieba's suggest_freq computes it from this dictionary's
        frequencies; with tune=True the word is also added with that frequency."""
        freq, word = _suggested(self, segment)
        if tune:
            self.add_word(word, freq)
        return freq

    def __repr__(self):
        return f"tavrin.Segmenter({self.dictionary!r})"


def _segmenter_for(path):
    """Unpickles a Segmenter: one over this process's shared dictionary for `path`."""
    return Segmenter(shared_dictionary(path))


def _with_userdict(dictionary, f):
    """The dictionary with the words of a list: a path, or an open file (text or bytes)."""
    if isinstance(f, (str, bytes, os.PathLike)):
        return dictionary.with_word_list(f)
    words = []
    for number, line in enumerate(f, 1):
        if isinstance(line, bytes):
            line = line.decode("utf-8")
        fields = line.strip().lstrip("\ufeff").split()
        if not fields:
            continue
        name = getattr(f, "name", "the word list")
        if len(fields) > 3 or (len(fields) > 1 and not fields[1].isdigit()):
            raise _tavrin.DictionaryError(
                f"{name}: line {number} is not `word [frequency] [tag]`; no word was added"
            )
        freq = int(fields[1]) if len(fields) > 1 else None
        words.append((fields[0], freq, fields[2] if len(fields) > 2 else None))
    return dictionary.with_words(words)


def _suggested(segmenter, segment):
    """(frequency, word) as jieba's suggest_freq: for a str, one more than the product of the
    probabilities of its current pieces times the total (at least its own frequency); for a
    tuple of parts, the product of theirs times the total (at most the whole's frequency)."""
    d = segmenter.dictionary
    total = d.frequency_total
    if total == 0:
        raise ValueError("suggest_freq needs a dictionary with frequencies (freq.dat)")
    p = 1.0
    if isinstance(segment, str):
        word = segment
        for piece in segmenter._token_texts(word, "query"):
            p *= (d.frequency(piece) or 1) / total
        return max(int(p * total) + 1, d.frequency(word) or 1), word
    parts = tuple(segment)
    word = "".join(parts)
    for part in parts:
        p *= (d.frequency(part) or 1) / total
    return min(int(p * total), d.frequency(word) or 0), word
