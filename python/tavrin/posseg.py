"""Words and their parts of speech, as jieba.posseg gives them: `import tavrin.posseg as pseg`
where jieba users wrote `import jieba.posseg as pseg`.

    import tavrin.posseg as pseg
    for word, flag in pseg.cut("我爱北京天安门"):
        print(word, flag)            # 我 r, 爱 v, 北京 ns, 天安门 ns

Every character of the text is in one word, in order (punctuation and spaces are words tagged
"x"). Words are tagged by the dictionary's tags (those of jieba's dict.txt, and those of the
user's words: add_word(word, freq, tag), load_userdict lines `word freq tag`), "x" for a word
without one. With HMM=True (the default), single characters that no word covers are cut and
tagged by jieba's character model of parts of speech (names become words tagged "nr"); numbers
are "m", letters "eng". The dictionary's words are found in the text folded as tokens fold it
(traditional characters simplified, capitals small), so 中國 is tagged as 中国; the words given
back are the text as written.
"""

from ._pos_viterbi import load_model, viterbi
from ._speech import dictionary_of, tagger_for, text_of
from ._tokenizer import (enable_paddle, get_module_res, iteritems, iterkeys, itervalues,
                         resolve_filename, setLogLevel, strdecode)

__all__ = ["POSTokenizer", "cut", "dt", "initialize", "lcut", "pair"]


class pair:
    """A word and its part of speech; unpacks as (word, flag)."""

    __slots__ = ("word", "flag")

    def __init__(self, word, flag):
        self.word = word
        self.flag = flag

    def __str__(self):
        return f"{self.word}/{self.flag}"

    __unicode__ = __str__

    def __repr__(self):
        return f"pair({self.word!r}, {self.flag!r})"

    def __iter__(self):
        return iter((self.word, self.flag))

    def __lt__(self, other):
        return self.word < other.word

    def __eq__(self, other):
        return isinstance(other, pair) and self.word == other.word and self.flag == other.flag

    def __hash__(self):
        return hash(self.word)

    def encode(self, arg):
        return str(self).encode(arg)


class POSTokenizer:
    """jieba's POSTokenizer: parts of speech with the dictionary of `tokenizer` (a
    tavrin.Tokenizer, Segmenter or Dictionary; None: the default dictionary, with its changes).
    Other attributes are those of the tokenizer."""

    def __init__(self, tokenizer=None):
        self.tokenizer = tokenizer

    def __repr__(self):
        return f"<POSTokenizer tokenizer={self.tokenizer!r}>"

    def __getattr__(self, name):
        if name in ("cut_for_search", "lcut_for_search", "tokenize"):
            raise NotImplementedError(name)
        tokenizer = self.__dict__.get("tokenizer")
        if tokenizer is None:
            from . import _shortcuts

            return getattr(_shortcuts, name)
        return getattr(tokenizer, name)

    def initialize(self, dictionary=None):
        """Loads the dictionary now (it is otherwise loaded at the first cut)."""
        init = getattr(self.tokenizer, "initialize", None)
        if callable(init):
            init(dictionary)
        tagger_for(dictionary_of(self.tokenizer))

    def load_word_tag(self, f):
        """Adds the words of a word list of `word [freq] [tag]` lines (a path or an open file) with
        their tags, as the tokenizer's load_userdict does, so that they are tagged by them."""
        target = self.tokenizer
        if target is None:
            from . import _shortcuts as target
        target.load_userdict(f)

    def makesure_userdict_loaded(self):
        """Nothing to do: the user's words and tags are read with the dictionary at each cut."""

    def cut(self, sentence, HMM=True):
        """Yields a pair(word, flag) for every word of the sentence (str, or bytes in UTF-8 or
        GBK), in order."""
        items = tagger_for(dictionary_of(self.tokenizer)).tag(text_of(sentence), bool(HMM))
        for word, flag in items:
            yield pair(word, flag)

    def lcut(self, *args, **kwargs):
        return list(self.cut(*args, **kwargs))


dt = POSTokenizer()

initialize = dt.initialize


def cut(sentence, HMM=True, use_paddle=False):
    """Yields a pair(word, flag) for every word of the sentence, with the default dictionary.
    use_paddle is accepted for jieba's callers and ignored (there is no paddle mode)."""
    items = tagger_for(dictionary_of(None)).tag(text_of(sentence), bool(HMM))
    for word, flag in items:
        yield pair(word, flag)


def lcut(sentence, HMM=True, use_paddle=False):
    """cut() as a list."""
    return [pair(word, flag) for word, flag in
            tagger_for(dictionary_of(None)).tag(text_of(sentence), bool(HMM))]
