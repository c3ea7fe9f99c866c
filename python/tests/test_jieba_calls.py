"""The jieba-style calls beyond the words themselves: bytes, user word lists by jieba's line
rule, enable_parallel, Tokenizer over a dictionary of one's own, and `python -m tavrin` against
`python -m jieba`."""

import io
import os
import subprocess
import sys
from pathlib import Path

import pytest
import tavrin
from tavrin import _shortcuts

HERE = Path(__file__).resolve().parent
SOURCE = HERE.parents[1]


@pytest.fixture
def default_restored():
    yield
    tavrin.disable_parallel()
    _shortcuts.dt.dictionary = None
    _shortcuts.dt.initialized = False
    _shortcuts.dt.user_word_tag_tab.clear()


@pytest.mark.parametrize(
    "text",
    [
        "我来到北京清华大学".encode("utf-8"),
        "我来到北京清华大学".encode("gbk"),
        bytearray("我来到北京清华大学".encode("gbk")),
    ],
)
def test_bytes_are_read_as_utf8_then_gbk(text):
    assert tavrin.lcut(text) == ["我", "来到", "北京", "清华大学"]
    assert [w for w, _, _ in tavrin.tokenize(text)] == ["我", "来到", "北京", "清华大学"]


def test_bytes_in_neither_encoding_are_an_error_not_mojibake():
    with pytest.raises(UnicodeDecodeError, match="neither UTF-8 nor GBK"):
        tavrin.lcut(b"\xff\xfe\xfa")
    with pytest.raises(TypeError):
        tavrin.lcut(42)


def test_every_character_comes_back_as_written():
    text = "中國人民銀行，ＡＢＣ  Hello\r\n😀 𠮷x\t3.5%的 iPhone6"
    for cut in (tavrin.lcut(text), tavrin.lcut(text, HMM=False)):
        assert "".join(cut) == text
    # Full mode gives what lies between blocks as jieba does, empty words around white space
    # included.
    jieba = pytest.importorskip("jieba")
    simplified = text.replace("中國人民銀行", "人民银行")
    assert tavrin.lcut(simplified, cut_all=True) == jieba.lcut(simplified, cut_all=True)
    assert "\r\n" in tavrin.lcut(text)
    spans = list(tavrin.tokenize(text, mode="search"))
    assert all(text[a:b] == w for w, a, b in spans)
    assert max(b for _, _, b in spans) == len(text)


def test_english_words_stay_whole_as_in_jieba():
    """A block of ASCII letters and digits alone is one word, as jieba's list (which has no such
    word) gives it; the table is not asked, so no text that shares a key with a word cuts it."""
    jieba = pytest.importorskip("jieba")
    for text in ["apt-get install package", "/usr/share/doc/<package>", "package ack",
                 "mp3 MP4 x86 64 3.14 abc123def"]:
        for hmm in (False, True):
            assert tavrin.lcut(text, HMM=hmm) == jieba.lcut(text, HMM=hmm), text


def test_user_word_list_takes_words_with_spaces_by_jiebas_rule(default_restored, tmp_path):
    jieba = pytest.importorskip("jieba")
    jieba.setLogLevel(60)
    words = HERE / "jieba/userdict.txt"
    theirs = jieba.Tokenizer()
    theirs.load_userdict(str(words))
    tavrin.load_userdict(str(words))
    # `Edu Trust认证 2000`: the word holds a space, and the whole file is loaded past it.
    assert tavrin.get_FREQ("Edu Trust认证") == 2000 == theirs.FREQ["Edu Trust认证"]
    assert tavrin.get_FREQ("石墨烯") == theirs.FREQ["石墨烯"]
    assert tavrin.user_word_tag_tab["李小福"] == "nr"
    # An open file, text or bytes, the same way.
    tavrin.load_userdict(io.StringIO("雪王 奶茶 50 nz\n"))
    tavrin.load_userdict(io.BytesIO("冰城 甜蜜 nz\n".encode()))
    assert tavrin.get_FREQ("雪王 奶茶") == 50
    assert tavrin.get_FREQ("冰城 甜蜜") is not None
    with pytest.raises(ValueError, match="utf-8"):
        tavrin.load_userdict(io.BytesIO("词语 5\n".encode("gbk")))


def test_add_word_without_a_frequency_makes_the_word_cut_out(default_restored):
    assert "雪王奶茶" not in tavrin.lcut("雪王奶茶真好喝", HMM=False)
    tavrin.add_word("雪王奶茶")
    assert tavrin.lcut("雪王奶茶真好喝", HMM=False)[0] == "雪王奶茶"
    tavrin.del_word("雪王奶茶")
    assert "雪王奶茶" not in tavrin.lcut("雪王奶茶真好喝", HMM=False)


def test_parallel_cut_gives_the_same_words_in_order(default_restored):
    text = "\n".join(["我来到北京清华大学", "他来到了网易杭研大厦\r", "", "小明硕士毕业于中国科学院"] * 300)
    alone, search = tavrin.lcut(text), tavrin.lcut_for_search(text, HMM=False)
    tavrin.enable_parallel(4)
    assert list(tavrin.cut(text)) == alone
    assert list(tavrin.cut_for_search(text, HMM=False)) == search
    tavrin.disable_parallel()
    assert tavrin.cut == tavrin.dt.cut
    with pytest.raises(ValueError):
        tavrin.enable_parallel(0)


def test_a_tokenizer_of_its_own_leaves_the_default_alone(tmp_path):
    words = tmp_path / "dict.txt"
    words.write_text("我 100 r\n来到 100 v\n北京清华 10 ns\n大学 10 n\n", encoding="utf-8")
    t = tavrin.Tokenizer(str(words))
    t.tmp_dir = str(tmp_path)
    assert t.lcut("我来到北京清华大学", HMM=False) == ["我", "来到", "北京清华", "大学"]
    assert t.total == 220
    assert tavrin.lcut("我来到北京清华大学", HMM=False) == ["我", "来到", "北京", "清华大学"]
    with pytest.raises(tavrin.Error):
        t.set_dictionary(tmp_path / "missing.txt")
    with pytest.raises(ValueError):
        list(t.tokenize("我", mode="index"))


@pytest.mark.parametrize(
    "options",
    [[], ["-n"], ["-a"], ["-d"], ["-d", "|"], ["-n", "-u", str(HERE / "jieba/userdict.txt")]],
)
def test_the_command_line_prints_what_jiebas_prints(options, tmp_path):
    pytest.importorskip("jieba")
    sample = tmp_path / "sample.txt"
    sample.write_text("我来到北京清华大学\n李小福是创新办主任也是云计算方面的专家; 什么是八一双鹿\n\n"
                      "iPhone6 好用，3.5%\n", encoding="utf-8")
    # The same words and frequencies as jieba's: its list, built by the command itself.
    ours = subprocess.run([sys.executable, "-m", "tavrin", "-q", "-D", str(SOURCE / "data/base_words.txt"),
                           *options, str(sample)], capture_output=True, text=True,
                          env={**os.environ, "TMPDIR": str(tmp_path)})
    theirs = subprocess.run([sys.executable, "-m", "jieba", "-q", *options, str(sample)],
                            capture_output=True, text=True)
    assert ours.returncode == 0, ours.stderr
    assert ours.stdout == theirs.stdout


def test_the_command_line_reads_standard_input_and_names_a_missing_file(tmp_path):
    done = subprocess.run([sys.executable, "-m", "tavrin", "-d", " "], input="我来到北京\n",
                          capture_output=True, text=True, env=dict(os.environ))
    assert done.stdout == "我 来到 北京\n"
    failed = subprocess.run([sys.executable, "-m", "tavrin", str(tmp_path / "none.txt")],
                            capture_output=True, text=True, env=dict(os.environ))
    assert failed.returncode == 1 and "none.txt" in failed.stderr
