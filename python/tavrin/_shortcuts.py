"""jieba's module-level calls over a default Tokenizer, `dt`: cut, lcut, cut_for_search,
lcut_for_search, tokenize, add_word, del_word, load_userdict, suggest_freq, get_FREQ, get_DAG,
initialize, set_dictionary, enable_parallel and the rest, with jieba's names and shapes; and
query_terms, the terms of a typed query for a ranked engine of your own.

Each thread cuts with its own Segmenter over dt's dictionary, so threads run in parallel.
enable_parallel(n) makes the module's cut and cut_for_search cut a text's lines on n threads at
once (threads of this process, each cutting with the GIL released), in place of jieba's processes.
"""

import os
import sys
from concurrent.futures import ThreadPoolExecutor

from ._tokenizer import Tokenizer, strdecode

dt = Tokenizer()

pool = None  # the threads of enable_parallel(), or None
_workers = 1  # how many threads the pool has


def get_FREQ(k, d=None):
    """The frequency of the word `k` in the default dictionary, or `d` when it holds no such
    word."""
    return dt.FREQ.get(k, d)


add_word = dt.add_word
calc = dt.calc
cut = dt.cut
lcut = dt.lcut
cut_for_search = dt.cut_for_search
lcut_for_search = dt.lcut_for_search
del_word = dt.del_word
get_DAG = dt.get_DAG
get_dict_file = dt.get_dict_file
initialize = dt.initialize
load_userdict = dt.load_userdict
set_dictionary = dt.set_dictionary
suggest_freq = dt.suggest_freq
tokenize = dt.tokenize
user_word_tag_tab = dt.user_word_tag_tab


def query_terms(text, rule="any"):
    """The terms of what a user typed into a search box, for a ranked engine of your own (see
    Segmenter.query_terms): a list of dicts with text, kind, required, covers, start and end.
    rule="any" (the default) means any term may match, ranked by how many and how rare;
    rule="all" that every piece and phrase must."""
    return dt._segmenter().query_terms(strdecode(text), rule)


def _lcut_all(s):
    return dt._lcut_all(s)


def _lcut(s):
    return dt._lcut(s)


def _lcut_no_hmm(s):
    return dt._lcut_no_hmm(s)


def _lcut_for_search(s):
    return dt._lcut_for_search(s)


def _lcut_for_search_no_hmm(s):
    return dt._lcut_for_search_no_hmm(s)


def _parts(sentence, count):
    """The text cut at line ends into about `count` parts of similar length (the words of the
    parts, one after the other, are the words of the text: no word crosses a line end)."""
    lines = strdecode(sentence).splitlines(True)
    size = max(1, sum(map(len, lines)) // max(1, count))
    parts, current, length = [], [], 0
    for line in lines:
        current.append(line)
        length += len(line)
        if length >= size:
            parts.append("".join(current))
            current, length = [], 0
    if current:
        parts.append("".join(current))
    return parts


def _pcut(sentence, cut_all=False, HMM=True):
    if cut_all:
        work = _lcut_all
    elif HMM:
        work = _lcut
    else:
        work = _lcut_no_hmm
    for words in pool.map(work, _parts(sentence, _workers)):
        yield from words


def _pcut_for_search(sentence, HMM=True):
    work = _lcut_for_search if HMM else _lcut_for_search_no_hmm
    for words in pool.map(work, _parts(sentence, _workers)):
        yield from words


def _set_module_cuts(new_cut, new_cut_for_search):
    global cut, cut_for_search
    cut, cut_for_search = new_cut, new_cut_for_search
    package = sys.modules.get(__package__)
    if package is not None:
        package.cut, package.cut_for_search = new_cut, new_cut_for_search


def enable_parallel(processnum=None):
    """Makes the module's cut and cut_for_search cut the lines of a text on `processnum` threads
    (default: all cores) at once; the words and their order stay the same. Only the module's
    calls change, as in jieba: a Tokenizer of your own cuts on the calling thread."""
    global pool, _workers
    if processnum is not None and (not isinstance(processnum, int) or processnum < 1):
        raise ValueError(f"processnum must be a whole number of 1 or more, not {processnum!r}")
    dt.check_initialized()
    if pool is not None:
        pool.shutdown()
    _workers = processnum or os.cpu_count() or 1
    pool = ThreadPoolExecutor(_workers)
    _set_module_cuts(_pcut, _pcut_for_search)


def disable_parallel():
    """Makes the module's cut and cut_for_search cut on the calling thread again."""
    global pool
    if pool is not None:
        pool.shutdown()
        pool = None
    _set_module_cuts(dt.cut, dt.cut_for_search)
