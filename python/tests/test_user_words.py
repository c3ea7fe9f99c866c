"""The user's own words from Python: Dictionary.with_words / without_words / with_word_list, and
jieba's names (add_word, del_word, load_userdict, suggest_freq) on a Segmenter and as module
shortcuts. Each change makes a new dictionary; what shared the old one is not affected."""

import io
import pickle
import threading

import pytest

import tavrin
from tavrin import _shortcuts


@pytest.fixture
def fresh(dic_path):
    """A Segmenter of its own over the shared dictionary, which the test must leave unchanged."""
    shared = tavrin.shared_dictionary(dic_path)
    yield tavrin.Segmenter(shared)
    assert "雪王奶茶" not in shared
    assert shared.frequency("中国") == tavrin.Dictionary(dic_path).frequency("中国")


@pytest.fixture
def default_restored():
    yield
    # The default Tokenizer loads the shared dictionary again at its next call.
    _shortcuts.dt.dictionary = None
    _shortcuts.dt.initialized = False
    _shortcuts.dt.user_word_tag_tab.clear()


@pytest.mark.parametrize(
    "change, text, words",
    [
        (lambda s: s.add_word("雪王奶茶"), "雪王奶茶真好喝", ["雪王奶茶", "真", "好喝"]),
        (lambda s: s.add_word("雪王奶茶", 5, "nz"), "雪王奶茶", ["雪王奶茶"]),
        (lambda s: s.del_word("中国人民银行"), "中国人民银行", ["中国", "人民银行"]),
        (lambda s: s.load_userdict(io.StringIO("雪王奶茶 3 nz\n\n冰城甜蜜\n")), "冰城甜蜜雪王奶茶",
         ["冰城甜蜜", "雪王奶茶"]),
        (lambda s: s.load_userdict(io.BytesIO("雪王奶茶\n".encode())), "雪王奶茶", ["雪王奶茶"]),
    ],
)
def test_segmenter_changes_its_own_dictionary(fresh, change, text, words):
    before = fresh.dictionary
    change(fresh)
    assert fresh.dictionary is not before
    assert fresh._token_texts(text, "query") == words
    assert tavrin.Segmenter(before)._token_texts(text, "query") != words


def test_frequencies_follow_the_changes(fresh):
    d = fresh.dictionary
    total = d.frequency_total
    china = d.frequency("中国")
    assert total > 0 and china > 0
    added = d.with_words(["雪王奶茶", ("中国", 5), ("冰城甜蜜", None, "nz")])
    assert added.frequency("雪王奶茶") == 10000
    assert added.frequency("冰城甜蜜") == 10000
    assert added.frequency("中国") == 5
    assert added.frequency_total == total + 2 * 10000 - china + 5
    removed = added.without_words(["雪王奶茶"])
    assert "雪王奶茶" not in removed and removed.frequency("雪王奶茶") is None
    assert removed.frequency_total == added.frequency_total - 10000
    assert d.frequency("中国") == china and "雪王奶茶" not in d


def test_load_userdict_reads_a_path_as_dic_txt(fresh, tmp_path):
    words = tmp_path / "words.txt"
    words.write_bytes("雪王奶茶 3 nz\n".encode("gbk") + "冰城甜蜜\n".encode("gbk"))
    fresh.load_userdict(words)
    assert fresh.dictionary.frequency("雪王奶茶") == 3
    assert "冰城甜蜜" in fresh.dictionary


@pytest.mark.parametrize(
    "source, message",
    [
        ("missing", "No such file"),
        (b"\xe9\x9b\xaa\xe7\x8e\x8b 12x\n", "line 1 is not `word [frequency] [tag]`"),
        (b"ok\n\xff\xfe\n", "line 2 is not valid GBK"),
        (io.StringIO("雪王奶茶\n冰城 甜蜜 nz x\n"), "line 2 is not `word [frequency] [tag]`"),
    ],
)
def test_bad_word_lists_change_nothing(fresh, tmp_path, source, message):
    before = fresh.dictionary
    if isinstance(source, bytes):
        (tmp_path / "words.txt").write_bytes(source)
        source = tmp_path / "words.txt"
    elif source == "missing":
        source = tmp_path / "missing.txt"
    with pytest.raises(tavrin.DictionaryError, match=message.replace("[", r"\[").replace("]", r"\]")):
        fresh.load_userdict(source)
    assert fresh.dictionary is before
    assert "雪王奶茶" not in fresh.dictionary


def test_suggest_freq_as_jieba_computes_it(fresh):
    d = fresh.dictionary
    total = d.frequency_total
    # Joined: one more than the product of its pieces' probabilities times the total.
    pieces = fresh._token_texts("中国人民", "query")
    assert pieces == ["中国", "人民"]
    joined = int(d.frequency("中国") / total * d.frequency("人民") / total * total) + 1
    assert fresh.suggest_freq("中国人民") == max(joined, d.frequency("中国人民") or 1)
    # Split: the product of the parts' probabilities times the total, at most the whole's.
    split = int(d.frequency("人民") / total * d.frequency("银行") / total * total)
    assert fresh.suggest_freq(("人民", "银行")) == min(split, d.frequency("人民银行"))
    # tune=True makes it so: the split word now comes apart, the joined one stays together.
    fresh.suggest_freq(("人民", "银行"), tune=True)
    assert fresh._token_texts("人民银行", "query") == ["人民银行"]  # a word as a whole stays
    assert "人民" in fresh._token_texts("发展人民银行", "query")
    fresh.suggest_freq("雪王奶茶", tune=True)
    assert fresh._token_texts("雪王奶茶真好", "query")[0] == "雪王奶茶"


def test_module_shortcuts_change_the_default_for_every_thread(default_restored, dic_path):
    assert "雪王奶茶" not in tavrin.cut("雪王奶茶真好喝")
    tavrin.add_word("雪王奶茶")
    assert tavrin.lcut("雪王奶茶真好喝")[0] == "雪王奶茶"
    seen = []
    thread = threading.Thread(target=lambda: seen.append(tavrin.lcut("雪王奶茶真好喝")[0]))
    thread.start()
    thread.join()
    assert seen == ["雪王奶茶"]
    tavrin.del_word("雪王奶茶")
    assert "雪王奶茶" not in tavrin.cut("雪王奶茶真好喝")
    tavrin.load_userdict(io.StringIO("冰城甜蜜 100\n"))
    assert tavrin.lcut("冰城甜蜜") == ["冰城甜蜜"]
    assert tavrin.suggest_freq("冰城甜蜜") >= 100
    # The shared dictionary and Segmenters over it never changed.
    assert "冰城甜蜜" not in tavrin.shared_dictionary(None)


def test_a_changed_dictionary_pickles_with_its_changes(fresh, tmp_path):
    words = tmp_path / "words.txt"
    words.write_text("冰城甜蜜 7\n", encoding="utf-8")
    fresh.add_word("雪王奶茶", 3)
    fresh.del_word("中国人民银行")
    fresh.load_userdict(words)
    copy = pickle.loads(pickle.dumps(fresh))
    assert copy.dictionary.frequency("雪王奶茶") == 3
    assert copy.dictionary.frequency("冰城甜蜜") == 7
    assert "中国人民银行" not in copy.dictionary
    assert copy.segment("雪王奶茶和中国人民银行") == fresh.segment("雪王奶茶和中国人民银行")
    # Unpickled twice in one process: one dictionary.
    assert pickle.loads(pickle.dumps(fresh)).dictionary is copy.dictionary


# Batches on several threads while another thread changes the words of the same Segmenter: each
# batch finishes on the dictionary it began with, so its documents all agree on the word. Run in
# a child process, so that a crash fails this test, not the whole run.
RACE = r"""
import io, sys, threading
import tavrin

seg = tavrin.Segmenter(tavrin.Dictionary(sys.argv[1]))
texts = ["雪王奶茶真好喝", "今天的雪王奶茶", "冰城甜蜜雪王奶茶"] * 60
failures = []

def batches(tokens):
    for _ in range(100):
        if tokens:
            got = [[t.text for t in doc] for doc in seg.tokenize_many(texts, mode="query", threads=3)]
        else:
            got = [[item for item in doc] for doc in seg.segment_many(texts, threads=3)]
        whole = {any("雪王奶茶" in str(w) for w in doc) for doc in got}
        if len(whole) != 1:
            failures.append(whole)

def changes():
    for i in range(400):
        step = i % 4
        if step == 0:
            seg.add_word("雪王奶茶", 100000)
        elif step == 1:
            seg.del_word("雪王奶茶")
        elif step == 2:
            seg.load_userdict(io.StringIO("雪王奶茶 100000\n"))
        else:
            seg.del_word("雪王奶茶")
            seg.suggest_freq(("雪王", "奶茶"), tune=True)

threads = [threading.Thread(target=batches, args=(i % 2 == 0,)) for i in range(4)]
threads.append(threading.Thread(target=changes))
for t in threads:
    t.start()
for t in threads:
    t.join()
print("mixed batches:", failures[:3])
sys.exit(1 if failures else 0)
"""


def test_batches_keep_their_dictionary_while_words_change(dic_path):
    import subprocess
    import sys

    done = subprocess.run([sys.executable, "-c", RACE, dic_path], capture_output=True, text=True,
                          timeout=600)
    assert done.returncode == 0, done.stdout + done.stderr


@pytest.mark.parametrize(
    "change, message",
    [
        (lambda s: s.add_word("\ud800"), r"word '\\ud800' holds a lone surrogate"),
        (lambda s: s.add_word("雪王\udfff奶茶", 5), r"word '雪王\\udfff奶茶' holds a lone surrogate"),
        (lambda s: s.add_word("雪王奶茶", 2**64), "freq .* from 0 to 18446744073709551615, not 18446744073709551616"),
        (lambda s: s.add_word("雪王奶茶", 5, "n\ud800"), r"tag 'n\\ud800' holds a lone surrogate"),
        (lambda s: s.del_word("\ud800"), r"word '\\ud800' holds a lone surrogate"),
        (lambda s: s.load_userdict(io.StringIO("雪王\ud800奶茶 3\n")), "word .* holds a lone surrogate"),
        (lambda s: s.load_userdict("words\ud800.txt"), r"path .*words\\ud800.txt' cannot name a file"),
        (lambda s: s.load_userdict("words.txt\0.bak"), "cannot name a file: it holds a NUL byte"),
        (lambda s: s.suggest_freq("\ud800", tune=True), "holds a lone surrogate"),
        (lambda s: s.dictionary.frequency("\ud800"), "holds a lone surrogate"),
    ],
)
def test_words_that_cannot_be_stored_are_refused_by_name(fresh, change, message):
    before = fresh.dictionary
    with pytest.raises(ValueError, match=message):
        change(fresh)
    assert fresh.dictionary is before


def test_the_largest_frequency_is_taken(fresh):
    fresh.add_word("雪王奶茶", 2**64 - 1)
    assert fresh.dictionary.frequency("雪王奶茶") > 0
