"""segment_many and tokenize_many give a tavrin.Batch: a read-only sequence over the whole batch
that makes each document's Items or Tokens when read. It must behave as the list of the single
calls' results it stands for, and its results must stay right however long they are kept."""

import pickle

import pytest

import tavrin
from corpus import LINES, corpus_lines

TEXTS = LINES + corpus_lines(40)

# Operations on a batch and on the list it stands for, which must give equal results.
OPERATIONS = [
    ("len", len),
    ("list", list),
    ("iteration", lambda s: [x for x in s]),
    ("reversed", lambda s: list(reversed(s))),
    ("first", lambda s: s[0]),
    ("last", lambda s: s[-1]),
    ("every index", lambda s: [s[i] for i in range(len(s))]),
    ("every negative index", lambda s: [s[-i] for i in range(1, len(s) + 1)]),
    ("slice", lambda s: s[3:9]),
    ("slice with a step", lambda s: s[1::3]),
    ("backwards slice", lambda s: s[::-1]),
    ("backwards slice with a step", lambda s: s[20:2:-4]),
    ("slice past both ends", lambda s: s[-1000:1000]),
    ("empty slice", lambda s: s[9:3]),
    ("in", lambda s: s[5] in s),
    ("index", lambda s: s.index(s[7])),
    ("count", lambda s: s.count(s[0])),
    ("repr", repr),
]


@pytest.fixture(scope="module", params=["segment", "tokenize"])
def kind(request):
    return request.param


def batch_and_list(segmenter, kind, texts=TEXTS, **kwargs):
    """(the batch, the list of the single calls' results for the same texts)."""
    if kind == "segment":
        return (segmenter.segment_many(texts, **kwargs), [segmenter.segment(t) for t in texts])
    return (segmenter.tokenize_many(texts, **kwargs), [segmenter.tokenize(t) for t in texts])


@pytest.mark.parametrize("name,op", OPERATIONS, ids=[name for name, _ in OPERATIONS])
def test_a_batch_behaves_as_its_list(segmenter, kind, name, op):
    batch, want = batch_and_list(segmenter, kind, threads=3)
    assert isinstance(batch, tavrin.Batch)
    assert op(batch) == op(want), name


def test_out_of_range_indexes_raise_as_a_list_does(segmenter, kind):
    batch, want = batch_and_list(segmenter, kind, threads=2)
    for index in (len(want), -len(want) - 1, 10**6, -(10**6)):
        with pytest.raises(IndexError):
            want[index]
        with pytest.raises(IndexError, match="Batch index out of range"):
            batch[index]
    for bad in ("0", 1.5, None):
        with pytest.raises(TypeError):
            batch[bad]
    with pytest.raises(ValueError):
        batch[::0]
    empty, _ = batch_and_list(segmenter, kind, texts=[])
    assert len(empty) == 0 and list(empty) == [] and empty == [] and empty[:] == []
    with pytest.raises(IndexError):
        empty[0]


def test_equality_with_lists_tuples_and_batches(segmenter, kind):
    batch, want = batch_and_list(segmenter, kind, threads=3)
    again, _ = batch_and_list(segmenter, kind, threads=1)
    assert batch == want and want == batch and batch == tuple(want) and batch == again
    assert not batch != want
    for other in (want[:-1], want + want[:1], want[1:] + want[:1], [], list(reversed(want))):
        assert batch != other and not batch == other
    for unlike in ("text", 3, None, {0: want[0]}):
        assert batch != unlike
    other_kind = "tokenize" if kind == "segment" else "segment"
    assert batch != batch_and_list(segmenter, other_kind, threads=2)[0]
    with pytest.raises(TypeError):
        hash(batch)
    with pytest.raises(TypeError):
        batch[0] = want[0]


def test_pickles_as_the_plain_list(segmenter, kind):
    batch, want = batch_and_list(segmenter, kind, threads=2)
    copy = pickle.loads(pickle.dumps(batch))
    assert type(copy) is list and copy == want and batch == copy


def test_results_outlive_the_batch_and_its_input(segmenter, kind):
    """A document read from a batch keeps its block: the batch and the input may go."""
    texts = [t + str(i) for i, t in enumerate(corpus_lines(3000))]
    batch, want = batch_and_list(segmenter, kind, texts=texts, threads=4)
    kept = [batch[i] for i in range(0, len(texts), 97)] + [batch[-1]]
    del batch, texts
    assert kept == want[::97] + [want[-1]]


def test_texts_that_need_the_interpreter_keep_their_place(segmenter, kind):
    """bytearray texts (which may change while others run) are read after the others, with the
    GIL held; their results still land in input order, and the first text of a wrong type in
    input order is the one the error names."""
    texts = ["中国人民银行", bytearray("我爱北京天安门".encode()), b"abc 123", "银行",
             bytearray(b""), "研究生命起源"]
    batch, _ = batch_and_list(segmenter, kind, texts=texts, threads=3)
    _, want = batch_and_list(segmenter, kind, texts=[bytes(t) if isinstance(t, bytearray) else t
                                                     for t in texts])
    assert batch == want
    many = ["中国"] * 500
    for bad, name in ((many + [3] + many + [None], "int"), (many + [None, 2.5], "NoneType")):
        with pytest.raises(TypeError, match=f"expected str or bytes, not {name}$"):
            segmenter.segment_many(bad, threads=4)
        with pytest.raises(TypeError, match=f"expected str or bytes, not {name}$"):
            segmenter.tokenize_many(bad, threads=4)
    with pytest.raises(ValueError, match="encoding= applies to bytes"):
        segmenter.segment_many([b"\xd6\xd0", "中国"], encoding="gbk")


def test_results_of_single_calls_stay_right_while_more_are_made(segmenter):
    """segment() copies its items into blocks that later calls fill further: thousands of short
    results (more views than a block's text would suggest) read only after all were made."""
    texts = [f"a{i % 10} 中国" if i % 3 else chr(ord("a") + i % 26) for i in range(20000)]
    kept = [segmenter.segment(t) for t in texts]
    for text, items in zip(texts, kept):
        assert items.words + items.runs == list(segmenter.segment(text)), text


def test_single_calls_either_side_of_the_short_text_limit(segmenter):
    """segment() and tokenize() keep the GIL for short texts and release it for long ones; both
    ways give what a batch gives, also while other threads share the segmenter."""
    import threading

    base = "中国人民银行发布公告，研究生命起源abc 123。"
    texts = [(base * 200)[:n] for n in (1, 2047, 2048, 2049, 6000)]
    texts += [t.encode() for t in texts]
    want_items = segmenter.segment_many(texts, threads=2)
    want_tokens = segmenter.tokenize_many(texts, threads=2)
    failures = []

    def work():
        for _ in range(5):
            for text, items, tokens in zip(texts, want_items, want_tokens):
                if segmenter.segment(text) != items or segmenter.tokenize(text) != tokens:
                    failures.append(text[:10])

    pool = [threading.Thread(target=work) for _ in range(3)]
    for t in pool:
        t.start()
    for t in pool:
        t.join()
    assert failures == []


def test_result_lists_stay_out_of_the_cyclic_collector(segmenter):
    """A corpus of results held in memory would otherwise be walked by every collection: the
    lists of str and of Token that results give hold no container and are not tracked."""
    import gc

    text = "中国人民银行发布公告 abc"
    for items in (segmenter.segment(text), segmenter.segment_many([text])[0]):
        assert items.words and items.runs
        assert not gc.is_tracked(items.words) and not gc.is_tracked(items.runs)
        assert items.words is items.words  # made once, then kept
    for tokens in (segmenter.tokenize(text), tavrin.lcut_for_search(text)):
        assert tokens and not gc.is_tracked(tokens)
    batch = segmenter.tokenize_many([text])
    assert not gc.is_tracked(batch) and not gc.is_tracked(batch[0])
