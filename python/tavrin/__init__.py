"""tavrin: Chinese word segmentation for search indexes.

    import tavrin
    tavrin.lcut("我来到北京清华大学")               # ['我', '来到', '北京', '清华大学'], as jieba
    tavrin.lcut_for_search("中国人民银行发布公告")  # the words, each after the shorter ones inside
    seg = tavrin.Segmenter()                        # the shipped dictionary, loaded once
    seg.segment("中國人民銀行").words               # traditional text gives the same words
    seg.add_word("雪王奶茶")                        # jieba's names for the user's own words

The module-level calls are jieba's (cut, lcut, cut_for_search, tokenize, Tokenizer, dt,
add_word, load_userdict, enable_parallel, ...): the same names, arguments and shapes, every
character of the text given back as written; `python -m tavrin` is jieba's command line.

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
from ._tokenizer import (
    DEFAULT_DICT,
    DEFAULT_DICT_NAME,
    Tokenizer,
    default_encoding,
    default_logger,
    enable_paddle,
    get_module_res,
    iteritems,
    iterkeys,
    itervalues,
    log_console,
    re_eng,
    re_han_default,
    re_skip_default,
    re_userdict,
    resolve_filename,
    setLogLevel,
    strdecode,
)
from ._shortcuts import (
    add_word,
    calc,
    cut,
    cut_for_search,
    del_word,
    disable_parallel,
    dt,
    enable_parallel,
    get_DAG,
    get_dict_file,
    get_FREQ,
    initialize,
    lcut,
    lcut_for_search,
    load_userdict,
    query_terms,
    set_dictionary,
    suggest_freq,
    tokenize,
    user_word_tag_tab,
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
    "Tokenizer",
    "add_word",
    "calc",
    "cut",
    "cut_for_search",
    "default_folder",
    "del_word",
    "disable_parallel",
    "dt",
    "enable_parallel",
    "get_DAG",
    "get_FREQ",
    "get_dict_file",
    "initialize",
    "lcut",
    "lcut_for_search",
    "load_userdict",
    "normalise",
    "query_terms",
    "read_page",
    "set_dictionary",
    "setLogLevel",
    "shared_dictionary",
    "suggest_freq",
    "tokenize",
    "warc_records",
]
