"""Keywords, as jieba.analyse gives them: `import tavrin.analyse` where jieba users wrote
`import jieba.analyse`.

    import tavrin.analyse
    tavrin.analyse.extract_tags(text, topK=5)                    # TF-IDF: ['...', ...]
    tavrin.analyse.extract_tags(text, withWeight=True)            # [('...', 0.83), ...]
    tavrin.analyse.textrank(text, allowPOS=("ns", "n"))           # TextRank

extract_tags counts the words of at least two characters that are not stop words (tavrin.cut's
jieba-compatible words, or with allowPOS the words of tavrin.posseg whose tag is one of them),
weighs each count by the word's inverse document frequency (jieba's idf.txt, or the table of
set_idf_path; a word the table lacks takes its median) over the number of words counted, and gives
the heaviest first. textrank ranks the words of the allowed tags by PageRank over the links of each
to those among the next four words (damping 0.85, ten rounds), scaled as jieba scales them. Of
equal weights, the word met first comes first. Stop words are jieba's ("the", "of", ...) and the
lines of the files given to set_stop_words. The work is done by the C++ library.
"""

import os

from .. import _tavrin
from .._speech import dictionary_of, text_of
from ..posseg import pair

__all__ = ["ChineseAnalyzer", "KeywordExtractor", "TFIDF", "TextRank", "default_textrank",
           "default_tfidf", "extract_tags", "set_idf_path", "set_stop_words", "textrank", "tfidf"]


def _existing(path, what):
    path = os.path.abspath(os.fspath(path))
    if not os.path.isfile(path):
        raise FileNotFoundError(f"tavrin: {what} file does not exist: {path}")
    return path


class KeywordExtractor:
    """What TFIDF and TextRank share: the stop words, and the extractor of the library, made
    anew when the default dictionary changes (add_word, load_userdict)."""

    STOP_WORDS = set(_tavrin.keyword_stop_words)

    def __init__(self):
        self.stop_words = self.STOP_WORDS.copy()
        self._stop_word_files = []
        self._idf_path = None
        self._extractor = None
        self._stop_count = len(self.stop_words)

    def set_stop_words(self, stop_words_path):
        """Adds the lines of a UTF-8 file as stop words."""
        path = _existing(stop_words_path, "stop-word")
        with open(path, "rb") as f:
            self.stop_words.update(f.read().decode("utf-8").splitlines())
        self._stop_word_files.append(path)
        if self._extractor is not None:
            self._extractor.add_stop_words(path)

    def _current(self):
        dictionary = dictionary_of(None)
        e = self._extractor
        # Made anew for another default dictionary, and when words were added to stop_words
        # itself (as jieba's users may do).
        if e is None or e.dictionary is not dictionary or len(self.stop_words) != self._stop_count:
            e = _tavrin.KeywordExtractor(dictionary)
            if self._idf_path is not None:
                e.set_idf_file(self._idf_path)
            for path in self._stop_word_files:
                e.add_stop_words(path)
            for word in self.stop_words - self.STOP_WORDS:
                e.add_stop_word(word)
            self._extractor = e
            self._stop_count = len(self.stop_words)
        return e

    def extract_tags(self, *args, **kwargs):
        raise NotImplementedError

    @staticmethod
    def _shaped(found, topK, withWeight, withFlag):
        if withFlag:
            found = [(pair(word, tag), weight) for word, tag, weight in found]
        else:
            found = [(word, weight) for word, tag, weight in found]
        if not withWeight:
            found = [key for key, weight in found]
        return found


def _count(topK):
    return int(topK) if topK else 0


class TFIDF(KeywordExtractor):
    """jieba's TF-IDF keywords, with jieba's IDF table unless idf_path names another."""

    def __init__(self, idf_path=None):
        super().__init__()
        if idf_path is not None:
            self._idf_path = _existing(idf_path, "IDF")

    def set_idf_path(self, idf_path):
        """Uses the IDF table of a UTF-8 file of `word idf` lines."""
        self._idf_path = _existing(idf_path, "IDF")
        if self._extractor is not None:
            self._extractor.set_idf_file(self._idf_path)

    def extract_tags(self, sentence, topK=20, withWeight=False, allowPOS=(), withFlag=False):
        """The keywords of the sentence by TF-IDF, the heaviest first: at most topK (None or 0:
        all); with withWeight, (word, weight) pairs; with allowPOS, only words of those tags, and
        with withFlag as well, posseg pairs in place of words."""
        allowed = list(allowPOS) if allowPOS else []
        withFlag = bool(withFlag and allowed)
        found = self._current().tfidf(text_of(sentence), _count(topK), allowed, withFlag)
        return self._shaped(found, topK, withWeight, withFlag)


class TextRank(KeywordExtractor):
    """jieba's TextRank keywords (span 5, damping 0.85, ten rounds)."""

    def __init__(self):
        super().__init__()
        self.pos_filt = frozenset(("ns", "n", "vn", "v"))
        self.span = 5

    def pairfilter(self, wp):
        """Whether a pair(word, flag) is a TextRank candidate, as jieba tells: an allowed tag, at
        least two characters, not a stop word."""
        return (wp.flag in self.pos_filt and len(wp.word.strip()) >= 2
                and wp.word.lower() not in self.stop_words)

    def textrank(self, sentence, topK=20, withWeight=False, allowPOS=("ns", "n", "vn", "v"),
                 withFlag=False):
        """The keywords of the sentence by TextRank, the heaviest first; the arguments as for
        TFIDF.extract_tags, allowPOS the tags a word must have (no tags: no keywords)."""
        self.pos_filt = frozenset(allowPOS)
        if not allowPOS:
            return []
        found = self._current().text_rank(text_of(sentence), _count(topK), list(allowPOS),
                                          bool(withFlag))
        return self._shaped(found, topK, withWeight, bool(withFlag))

    extract_tags = textrank


try:
    from .analyzer import ChineseAnalyzer
except ImportError:  # Whoosh is not installed
    pass

default_tfidf = TFIDF()
default_textrank = TextRank()

extract_tags = tfidf = default_tfidf.extract_tags
set_idf_path = default_tfidf.set_idf_path
textrank = default_textrank.extract_tags


def set_stop_words(stop_words_path):
    """Adds the lines of a UTF-8 file as stop words of both extract_tags and textrank."""
    default_tfidf.set_stop_words(stop_words_path)
    default_textrank.set_stop_words(stop_words_path)
