"""segment() and tokenize() read their arguments themselves (not through pybind11): every way of
passing them must give the same results, and wrong calls the errors Python's own functions give."""

import pytest

import tavrin

TEXT = "中國人民銀行 ABC 的"


@pytest.mark.parametrize(
    "call,same_as",
    [
        (lambda s: s.segment(TEXT, None, False), lambda s: s.segment(TEXT)),
        (lambda s: s.segment(text=TEXT, html=False, encoding="utf-8"), lambda s: s.segment(TEXT)),
        (lambda s: s.segment(TEXT.encode("gbk"), "gbk"), lambda s: s.segment(TEXT)),
        (lambda s: s.segment(html=0, text=TEXT), lambda s: s.segment(TEXT, html=None)),
        (lambda s: s.tokenize(TEXT, "query", False, True, None, False),
         lambda s: s.tokenize(TEXT, mode="query", character_model=True)),
        (lambda s: s.tokenize(TEXT, whole_runs=1), lambda s: s.tokenize(TEXT, "index", True)),
        (lambda s: s.tokenize(TEXT, stop_words=["的"], pinyin=True),
         lambda s: s.tokenize(TEXT, "index", pinyin=1,
                              stop_words=tavrin.StopWords.from_words(["的"]))),
        (lambda s: s.tokenize(TEXT.encode(), encoding="utf-8", html=True),
         lambda s: s.tokenize(TEXT, html=True)),
    ],
)
def test_positional_and_keyword_arguments_agree(segmenter, call, same_as):
    got = call(segmenter)
    assert got == same_as(segmenter)
    assert got  # the cases above all have results


@pytest.mark.parametrize(
    "call,error,message",
    [
        (lambda s: s.segment(), TypeError, r"segment\(\) missing required argument 'text'"),
        (lambda s: s.segment(TEXT, None, False, 1), TypeError,
         r"segment\(\) takes at most 3 positional arguments \(4 given\)"),
        (lambda s: s.segment(TEXT, mode="index"), TypeError,
         r"segment\(\) got an unexpected keyword argument 'mode'"),
        (lambda s: s.segment(TEXT, text=TEXT), TypeError,
         r"segment\(\) got multiple values for argument 'text'"),
        (lambda s: s.segment(TEXT, html="yes"), TypeError, r"html must be a bool, not str"),
        (lambda s: s.segment(TEXT, encoding=8), TypeError, r"encoding must be a str or None"),
        (lambda s: s.segment(TEXT, encoding="klingon"), ValueError, r"unknown encoding"),
        (lambda s: s.segment(3), TypeError, r"expected str or bytes, not int"),
        (lambda s: s.tokenize(TEXT, "index", False, False, None, False, None), TypeError,
         r"tokenize\(\) takes at most 6 positional arguments \(7 given\)"),
        (lambda s: s.tokenize(TEXT, mode=None), TypeError, r"mode must be a str, not NoneType"),
        (lambda s: s.tokenize(TEXT, mode="both"), ValueError, r"mode must be 'index' or 'query'"),
        (lambda s: s.tokenize(TEXT, pinyin="yes"), TypeError, r"pinyin must be a bool, not str"),
        (lambda s: s.tokenize(TEXT, stop_words="/no/such/list"), tavrin.Error,
         r"/no/such/list: cannot read the stop-word list"),
        (lambda s: tavrin.Segmenter.segment("not a segmenter", TEXT), TypeError, r"segment"),
        (lambda s: s._token_texts(TEXT), TypeError,
         r"_token_texts\(\) missing required argument 'mode'"),
    ],
)
def test_wrong_calls_raise_what_python_raises(segmenter, call, error, message):
    with pytest.raises(error, match=message):
        call(segmenter)


def test_a_segmenter_whose_init_has_not_run_raises():
    base = tavrin._tavrin.Segmenter
    unmade = base.__new__(base)
    for call in (unmade.segment, unmade.tokenize):
        with pytest.raises(TypeError, match="__init__ has not run"):
            call(TEXT)
