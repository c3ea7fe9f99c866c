"""tavrin: Chinese word segmentation for search indexes.

    import tavrin
    tavrin.cut("中国人民银行发布公告")             # ['中国人民银行', '发布公告']
    tavrin.cut_for_search("中国人民银行发布公告")  # pieces, then the shorter words inside them
    seg = tavrin.Segmenter()                        # the shipped dictionary, loaded once
    seg.segment("中國人民銀行").words               # traditional text gives the same words
    seg.add_word("雪王奶茶")                        # jieba's names for the user's own words

Text is normalised before matching (traditional characters become simplified, letters lower
case); token offsets point at the text as given. See Segmenter for the full API,
tavrin.warc_records for the pages of a WARC file and tavrin.distributed for segmenting a corpus
on a Dask cluster.

The dictionary that Dictionary() and Segmenter() load when none is named, in this order: the
folder in the TAVRIN_DIC environment variable; the dic folder inside this package (a pip install
or the build tree ships one); the library's default (a dic folder beside the running program,
then the installed PREFIX/share/tavrin/dic).
"""

from ._tavrin import (
    Batch,
    DictionaryError,
    Error,
    IndexFullError,
    Items,
    OccurrenceIndex,
    StopWords,
    Token,
    Tokens,
    __version__,
    normalise,
    read_page,
)
from ._dictionary import Dictionary, DictionaryWarning, default_folder, shared_dictionary
from ._segmenter import Segmenter
from ._shortcuts import (
    add_word,
    cut,
    cut_for_search,
    del_word,
    lcut,
    lcut_for_search,
    load_userdict,
    query_terms,
    suggest_freq,
    tokenize,
)
from ._warc import WarcDamageWarning, WarcRecord, warc_records

__all__ = [
    "Batch",
    "Dictionary",
    "DictionaryError",
    "DictionaryWarning",
    "Error",
    "IndexFullError",
    "Items",
    "OccurrenceIndex",
    "Segmenter",
    "StopWords",
    "Token",
    "Tokens",
    "WarcDamageWarning",
    "WarcRecord",
    "__version__",
    "add_word",
    "cut",
    "cut_for_search",
    "default_folder",
    "del_word",
    "lcut",
    "lcut_for_search",
    "load_userdict",
    "normalise",
    "query_terms",
    "read_page",
    "shared_dictionary",
    "suggest_freq",
    "tokenize",
    "warc_records",
]
