"""jieba's Tokenizer over a tavrin dictionary: the same calls, argument names, defaults and
shapes as jieba 0.42 (generators from cut and cut_for_search, lists from lcut and
lcut_for_search, (word, start, end) from tokenize), cut by the library.

Each thread gets its own Segmenter over the tokenizer's dictionary, so threads cut in parallel.
A change of the words (add_word, del_word, load_userdict, suggest_freq with tune=True) makes a new
Dictionary; each thread's Segmenter takes it up at its next call.
"""

import hashlib
import logging
import os
import re
import shutil
import sys
import tempfile
import threading
import time
from math import log

from . import _tavrin
from ._dictionary import Dictionary, shared_dictionary
from ._segmenter import Segmenter

DEFAULT_DICT = None
DEFAULT_DICT_NAME = "dic.txt"

log_console = logging.StreamHandler(sys.stderr)
default_logger = logging.getLogger("tavrin")
default_logger.setLevel(logging.WARNING)
default_logger.addHandler(log_console)

# A user's word list line: the word (which may hold spaces), then an optional frequency and an
# optional tag, as jieba reads them.
re_userdict = re.compile("^(.+?)( [0-9]+)?( [a-z]+)?$", re.U)
re_eng = re.compile("[a-zA-Z0-9]", re.U)
re_han_default = re.compile("([\u4E00-\u9FD5a-zA-Z0-9+#&\\._%\\-]+)", re.U)
re_skip_default = re.compile("(\r\n|\\s)", re.U)

# The longest word the dictionary holds, in characters.
_LONGEST_WORD = 13

text_type = str
string_types = (str,)
xrange = range
default_encoding = sys.getfilesystemencoding()


def setLogLevel(log_level):
    """Sets the level of the package's logger ("tavrin"), as jieba.setLogLevel does."""
    default_logger.setLevel(log_level)


def strdecode(sentence):
    """A str as it is; bytes decoded as UTF-8, else as GBK. Raises UnicodeDecodeError (a
    ValueError) for bytes that are neither, rather than reading them as something else."""
    if isinstance(sentence, str):
        return sentence
    if isinstance(sentence, (bytes, bytearray, memoryview)):
        data = bytes(sentence)
        try:
            return data.decode("utf-8")
        except UnicodeDecodeError:
            pass
        try:
            return data.decode("gbk")
        except UnicodeDecodeError as e:
            raise UnicodeDecodeError(
                e.encoding, e.object, e.start, e.end,
                "the text is neither UTF-8 nor GBK; decode it to str first",
            ) from None
    raise TypeError(f"the text must be str or bytes, not {type(sentence).__name__}")


def resolve_filename(f):
    """The name of an open file, or its repr when it has none."""
    try:
        return f.name
    except AttributeError:
        return repr(f)


def get_module_res(*res):
    """Opens a file of this package for reading bytes (jieba's get_module_res)."""
    return open(os.path.join(os.path.dirname(os.path.abspath(__file__)), *res), "rb")


def iteritems(d):
    return iter(d.items())


def iterkeys(d):
    return iter(d.keys())


def itervalues(d):
    return iter(d.values())


def enable_paddle():
    """jieba's switch to its paddle model, which tavrin does not have: says so and does
    nothing (use_paddle=True cuts as without it)."""
    default_logger.warning("tavrin has no paddle model; cut(use_paddle=True) cuts as usual")


def _get_abs_path(path):
    return os.path.normpath(os.path.join(os.getcwd(), os.fspath(path)))


class _Frequencies:
    """The frequencies of a Tokenizer's dictionary, looked up as jieba's FREQ dict is: get(word,
    default), [word], `in`. The dictionary keeps no word text, so it cannot be listed."""

    def __init__(self, tokenizer):
        self._tokenizer = tokenizer

    def get(self, k, d=None):
        f = self._tokenizer._dictionary().frequency(strdecode(k))
        return d if f is None else f

    def __getitem__(self, k):
        f = self.get(k)
        if f is None:
            raise KeyError(k)
        return f

    def __contains__(self, k):
        return self.get(k) is not None

    def __iter__(self):
        raise TypeError("the dictionary keeps no word text, so its words cannot be listed")


def _build_folder(word_list, folder):
    """Builds a dictionary folder from a word list in jieba's dict.txt format, with the default
    dictionary's character model beside it when that has one."""
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "dic.txt"), "wb"):
        pass
    _tavrin._build_dictionary(word_list, folder)
    model = os.path.join(shared_dictionary(None).folder, "chars.dat")
    if os.path.isfile(model):
        shutil.copyfile(model, os.path.join(folder, "chars.dat"))


class Tokenizer:
    """jieba's Tokenizer. Tokenizer(dictionary=None): the default dictionary (see
    tavrin.default_folder()), a tavrin dictionary folder, a tavrin.Dictionary, or a word list in
    jieba's dict.txt format (`word frequency [tag]` a line), which is built into a folder under
    tmp_dir (default: the system's temporary folder) on first use and built again when the file
    is newer."""

    def __init__(self, dictionary=DEFAULT_DICT):
        self.lock = threading.RLock()
        if dictionary == DEFAULT_DICT or isinstance(dictionary, _tavrin.Dictionary):
            self.dictionary = dictionary
        else:
            self.dictionary = _get_abs_path(dictionary)
        self.FREQ = _Frequencies(self)
        self.user_word_tag_tab = {}
        self.initialized = False
        self.tmp_dir = None
        self.cache_file = None
        self._loaded = None  # the tavrin Dictionary, once initialised
        self._version = 0  # how many times the words were changed
        self._local = threading.local()

    def __repr__(self):
        return "<Tokenizer dictionary=%r>" % (self.dictionary,)

    @property
    def total(self):
        """The sum of the dictionary's frequencies."""
        return self._dictionary().frequency_total

    @staticmethod
    def gen_pfdict(f):
        """jieba's reading of a dict.txt file: ({word or prefix: frequency}, total)."""
        lfreq = {}
        ltotal = 0
        f_name = resolve_filename(f)
        for lineno, line in enumerate(f, 1):
            try:
                line = line.strip()
                if isinstance(line, bytes):
                    line = line.decode("utf-8")
                word, freq = line.split(" ")[:2]
                freq = int(freq)
                lfreq[word] = freq
                ltotal += freq
                for ch in range(len(word)):
                    wfrag = word[: ch + 1]
                    if wfrag not in lfreq:
                        lfreq[wfrag] = 0
            except ValueError:
                raise ValueError(
                    "invalid dictionary entry in %s at Line %s: %s" % (f_name, lineno, line)
                )
        f.close()
        return lfreq, ltotal

    def initialize(self, dictionary=None):
        """Loads the dictionary now rather than at the first cut; with `dictionary`, that one."""
        if dictionary:
            abs_path = (dictionary if isinstance(dictionary, _tavrin.Dictionary)
                        else _get_abs_path(dictionary))
            if self.dictionary == abs_path and self.initialized:
                return
            self.dictionary = abs_path
            self.initialized = False
        with self.lock:
            if self.initialized:
                return
            t1 = time.time()
            default_logger.debug(
                "Loading dictionary %s ..." % (self.dictionary or "(the default one)")
            )
            self._loaded = self._load()
            self._version += 1
            self.initialized = True
            default_logger.debug("Loading dictionary cost %.3f seconds." % (time.time() - t1))

    def _load(self):
        source = self.dictionary
        if source is None:
            return shared_dictionary(None)
        if isinstance(source, _tavrin.Dictionary):
            return source
        if os.path.isdir(source):
            return shared_dictionary(source)
        if not os.path.isfile(source):
            raise _tavrin.DictionaryError(f"{source}: no such dictionary folder or word list")
        if self.cache_file:
            folder = os.path.join(self.tmp_dir or tempfile.gettempdir(), self.cache_file)
        else:
            digest = hashlib.md5(source.encode("utf-8", "replace")).hexdigest()
            folder = os.path.join(self.tmp_dir or tempfile.gettempdir(), f"tavrin.u{digest}.dic")
        stamp = os.path.join(folder, "m.dat")
        if not os.path.isfile(stamp) or os.path.getmtime(stamp) < os.path.getmtime(source):
            default_logger.debug("Building dictionary %s from %s" % (folder, source))
            _build_folder(source, folder)
        return Dictionary(folder)

    def check_initialized(self):
        if not self.initialized:
            self.initialize()

    def _dictionary(self):
        self.check_initialized()
        return self._loaded

    def _segmenter(self):
        local = self._local
        s = getattr(local, "segmenter", None)
        if s is None or local.version != self._version:
            self.check_initialized()
            with self.lock:
                dictionary, version = self._loaded, self._version
            s = local.segmenter = Segmenter(dictionary)
            local.version = version
        return s

    def _change(self, make):
        with self.lock:
            self._loaded = make(self._dictionary())
            self._version += 1

    def calc(self, sentence, DAG, route):
        """jieba's route: route[idx] = (best log probability of sentence[idx:], end of its first
        word), over the graph of words DAG."""
        N = len(sentence)
        route[N] = (0, 0)
        logtotal = log(self.total)
        freq = self.FREQ
        for idx in range(N - 1, -1, -1):
            route[idx] = max(
                (log(freq.get(sentence[idx : x + 1]) or 1) - logtotal + route[x + 1][0], x)
                for x in DAG[idx]
            )

    def get_DAG(self, sentence):
        """jieba's graph of words: {k: [ends]} with every i where sentence[k:i+1] is a word of a
        frequency above 0 (of up to 13 characters), or [k] when none is."""
        sentence = strdecode(sentence)
        freq = self.FREQ
        DAG = {}
        N = len(sentence)
        for k in range(N):
            tmplist = [
                i for i in range(k, min(N, k + _LONGEST_WORD)) if freq.get(sentence[k : i + 1])
            ]
            DAG[k] = tmplist or [k]
        return DAG

    def cut(self, sentence, cut_all=False, HMM=True, use_paddle=False):
        """Yields the words of `sentence` (str, or bytes in UTF-8 or GBK), every character of it
        as written: by the most probable path over the dictionary's frequencies, with HMM the
        path's single characters in a row cut by the character model; cut_all=True gives every
        dictionary word instead. use_paddle is accepted and ignored."""
        sentence = strdecode(sentence)
        mode = "all" if cut_all else "default"
        yield from self._segmenter()._cut_words(sentence, mode, bool(HMM) and not cut_all)

    def cut_for_search(self, sentence, HMM=True):
        """Yields the words of cut(), each word of three or more characters preceded by the
        dictionary words of two, then three, characters inside it."""
        sentence = strdecode(sentence)
        yield from self._segmenter()._cut_words(sentence, "search", bool(HMM))

    def lcut(self, *args, **kwargs):
        return self._cut_list(*args, **kwargs)

    def lcut_for_search(self, *args, **kwargs):
        return self._cut_for_search_list(*args, **kwargs)

    def _cut_list(self, sentence, cut_all=False, HMM=True, use_paddle=False):
        mode = "all" if cut_all else "default"
        return self._segmenter()._cut_words(strdecode(sentence), mode, bool(HMM) and not cut_all)

    def _cut_for_search_list(self, sentence, HMM=True):
        return self._segmenter()._cut_words(strdecode(sentence), "search", bool(HMM))

    _lcut = lcut
    _lcut_for_search = lcut_for_search

    def _lcut_no_hmm(self, sentence):
        return self.lcut(sentence, False, False)

    def _lcut_all(self, sentence):
        return self.lcut(sentence, True)

    def _lcut_for_search_no_hmm(self, sentence):
        return self.lcut_for_search(sentence, False)

    def get_dict_file(self):
        """The word list of the dictionary, open for reading bytes: the folder's dic.txt (the
        base words are in its images), or the jieba-format file it was built from."""
        source = self.dictionary
        if isinstance(source, str) and os.path.isfile(source):
            return open(source, "rb")
        return open(os.path.join(self._dictionary().folder, "dic.txt"), "rb")

    def load_userdict(self, f):
        """Adds the words of a word list, a path or an open file (text, or bytes in UTF-8), by
        jieba's rule: each line is a word, then an optional frequency and an optional tag, so a
        word may hold spaces when the line ends in a frequency or a tag (`Edu Trust认证 2000`)."""
        self.check_initialized()
        if isinstance(f, (str, os.PathLike)):
            f_name = os.fspath(f)
            f = open(f, "rb")
        else:
            f_name = resolve_filename(f)
        words = []
        with f:
            for lineno, ln in enumerate(f, 1):
                line = ln.strip()
                if not isinstance(line, str):
                    try:
                        line = line.decode("utf-8")
                    except UnicodeDecodeError:
                        raise ValueError("dictionary file %s must be utf-8" % f_name)
                line = line.lstrip("\ufeff")
                if not line:
                    continue
                word, freq, tag = re_userdict.match(line).groups()
                words.append((word, None if freq is None else int(freq), tag and tag.strip()))
        for word, freq, tag in words:
            self.add_word(word, freq, tag)

    def add_word(self, word, freq=None, tag=None):
        """Adds a word: with `freq`, else the frequency suggest_freq() gives, which makes the
        word cut out; freq=0 removes it."""
        self.check_initialized()
        word = strdecode(word)
        freq = int(freq) if freq is not None else self.suggest_freq(word, False)
        if freq == 0:
            self._change(lambda d: d.without_words([word]))
        else:
            self._change(lambda d: d.with_words([(word, freq, tag or None)]))
        if tag:
            self.user_word_tag_tab[word] = tag

    def del_word(self, word):
        """Removes a word."""
        self.add_word(word, 0)

    def suggest_freq(self, segment, tune=False):
        """The frequency that keeps `segment` (a str) together, or that cuts it into its parts
        (a tuple of str), from the dictionary's frequencies as jieba computes it; tune=True also
        gives the word that frequency."""
        self.check_initialized()
        total = self.total
        ftotal = float(total)
        freq = 1
        if isinstance(segment, (str, bytes)):
            word = strdecode(segment)
            for seg in self.cut(word, HMM=False):
                freq *= self.FREQ.get(seg, 1) / ftotal
            freq = max(int(freq * total) + 1, self.FREQ.get(word, 1))
        else:
            segment = tuple(map(strdecode, segment))
            word = "".join(segment)
            for seg in segment:
                freq *= self.FREQ.get(seg, 1) / ftotal
            freq = min(int(freq * total), self.FREQ.get(word, 0))
        if tune:
            self.add_word(word, freq)
        return freq

    def tokenize(self, unicode_sentence, mode="default", HMM=True):
        """Yields (word, start, end) for the words of cut() (mode="default") or of
        cut_for_search() (mode="search"), start and end as str indexes."""
        if mode == "default":
            cut_mode = "default"
        elif mode == "search":
            cut_mode = "search"
        else:
            raise ValueError(f"mode must be 'default' or 'search', not {mode!r}")
        sentence = strdecode(unicode_sentence)
        yield from self._segmenter()._cut_words(sentence, cut_mode, bool(HMM), True)

    def set_dictionary(self, dictionary_path):
        """Uses another dictionary (a folder, or a word list in jieba's format) from the next
        cut on."""
        with self.lock:
            abs_path = _get_abs_path(dictionary_path)
            if not os.path.exists(abs_path):
                raise _tavrin.DictionaryError(f"{abs_path}: no such dictionary folder or file")
            self.dictionary = abs_path
            self.initialized = False
