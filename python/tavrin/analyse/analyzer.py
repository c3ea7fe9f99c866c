"""A Whoosh analyzer for Chinese text, as jieba.analyse.ChineseAnalyzer: tavrin's search-mode
tokens (every word with the shorter words inside it, each with its character offsets), then
Whoosh's lower-case, stop-word and stemming filters.

    from whoosh.fields import Schema, TEXT
    from tavrin.analyse import ChineseAnalyzer
    schema = Schema(content=TEXT(stored=True, analyzer=ChineseAnalyzer()))
"""

import re

from whoosh.analysis import LowercaseFilter, StemFilter, StopFilter, Token, Tokenizer
from whoosh.lang.porter import stem

from .._shortcuts import tokenize

STOP_WORDS = frozenset(("a", "an", "and", "are", "as", "at", "be", "by", "can", "for", "from",
                        "have", "if", "in", "is", "it", "may", "not", "of", "on", "or", "tbd",
                        "that", "the", "this", "to", "us", "we", "when", "will", "with", "yet",
                        "you", "your", "的", "了", "和"))

_accepted = re.compile(r"[\u4E00-\u9FD5]+")


class ChineseTokenizer(Tokenizer):
    """Whoosh tokens of tavrin.tokenize(text, mode="search"): single characters that are not Han
    (punctuation) are left out."""

    def __call__(self, text, **kwargs):
        token = Token()
        for word, start, end in tokenize(text, mode="search"):
            if not _accepted.match(word) and len(word) <= 1:
                continue
            token.original = token.text = word
            token.pos = start
            token.startchar = start
            token.endchar = end
            yield token


def ChineseAnalyzer(stoplist=STOP_WORDS, minsize=1, stemfn=stem, cachesize=50000):
    """jieba's ChineseAnalyzer over tavrin's tokens."""
    return (ChineseTokenizer() | LowercaseFilter() | StopFilter(stoplist=stoplist, minsize=minsize)
            | StemFilter(stemfn=stemfn, ignore=None, cachesize=cachesize))
