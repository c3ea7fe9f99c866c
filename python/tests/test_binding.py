"""The binding against the command line: the same items and tokens for the same text, offsets
that index the str, GBK and bad bytes, errors, threads and pickling."""

import inspect
import json
import os
import pickle
import re
import shutil
import subprocess
import sys
import threading

import pytest

import tavrin
from corpus import LINES, corpus_lines


def cli_lines(run_cli, *args, lines):
    out = run_cli(*args, "--json", input="".join(l + "\n" for l in lines).encode()).stdout
    return [json.loads(l) for l in out.decode().splitlines()]


def test_items_equal_the_command_line(segmenter, run_cli):
    lines = LINES + corpus_lines(300)
    expected = cli_lines(run_cli, "segment", lines=lines)
    assert len(expected) == len(lines)
    for line, want in zip(lines, expected):
        for text in (line, line.encode()):
            items = segmenter.segment(text)
            assert {"words": items.words, "runs": items.runs} == want, line
            assert list(items) == want["words"] + want["runs"]
    many = segmenter.segment_many(lines, threads=3)
    assert [{"words": i.words, "runs": i.runs} for i in many] == expected


@pytest.mark.parametrize(
    "mode,whole_runs,character_model,flags",
    [
        ("index", False, False, []),
        ("query", False, False, ["--query"]),
        ("index", True, False, ["--whole-runs"]),
        ("index", False, True, ["--character-model"]),
        ("query", False, True, ["--query", "--character-model"]),
    ],
)
def test_tokens_equal_the_command_line(segmenter, run_cli, mode, whole_runs, character_model,
                                       flags):
    lines = LINES + corpus_lines(200)
    expected = cli_lines(run_cli, "tokenize", *flags, lines=lines)

    def as_cli(tokens):
        return {
            "tokens": [
                {"text": t.text, "kind": t.kind, "pos": t.pos, "start": t.byte_start,
                 "end": t.byte_end}
                for t in tokens
            ]
        }

    for line, want in zip(lines, expected):
        got = segmenter.tokenize(line, mode=mode, whole_runs=whole_runs,
                                 character_model=character_model)
        assert as_cli(got) == want, line
    many = segmenter.tokenize_many(lines, mode=mode, whole_runs=whole_runs,
                                   character_model=character_model, threads=2)
    assert [as_cli(t) for t in many] == expected


@pytest.mark.parametrize(
    "flags,kwargs",
    [
        (["--stop-words", "STOP"], {"stop_words": "STOP"}),
        (["--stop-words", "STOP", "--query"], {"stop_words": "STOP", "mode": "query"}),
        (["--pinyin"], {"pinyin": True}),
    ],
)
def test_stop_words_and_pinyin_equal_the_command_line(segmenter, run_cli, tmp_path, flags,
                                                      kwargs):
    stop = tmp_path / "stop.txt"
    stop.write_text("的\n了\n是\n在\n")
    flags = [str(stop) if f == "STOP" else f for f in flags]
    kwargs = {k: (stop if v == "STOP" else v) for k, v in kwargs.items()}
    lines = LINES + corpus_lines(100)
    expected = cli_lines(run_cli, "tokenize", *flags, lines=lines)
    for line, want in zip(lines, expected):
        got = [t.text for t in segmenter.tokenize(line, **kwargs)]
        assert got == [t["text"] for t in want["tokens"]], line
    many = segmenter.tokenize_many(lines, threads=2, **kwargs)
    assert [[t.text for t in ts] for ts in many] == [[t["text"] for t in w["tokens"]]
                                                    for w in expected]


def test_stop_words_forms_and_errors(segmenter, tmp_path):
    listed = tavrin.StopWords.from_words(["的", "了"])
    assert len(listed) == 2 and "的" in listed and "中国" not in listed
    for stop_words in (listed, ["的", "了"], ("的", "了")):
        texts = [t.text for t in segmenter.tokenize("中国的银行了", stop_words=stop_words)]
        assert "的" not in texts and "了" not in texts and "银行" in texts
    with pytest.raises(tavrin.Error, match="missing.txt: cannot read the stop-word list"):
        segmenter.tokenize("中国", stop_words=tmp_path / "missing.txt")
    with pytest.raises(TypeError):
        segmenter.tokenize("中国", stop_words=[1, 2])
    with pytest.raises(ValueError, match="pinyin"):
        segmenter.tokenize("中国", mode="query", pinyin=True)
    pinyin = [t.text for t in segmenter.tokenize("周杰伦", pinyin=True) if t.kind == "latin"]
    assert "zjl" in pinyin and "zhoujielun" in pinyin


@pytest.mark.parametrize(
    "text,source,token",
    [
        ("中國人民銀行", "中國人民銀行", "中国人民银行"),  # traditional source, simplified token
        ("😀中国", "中国", "中国"),  # an astral character counts as one str index
        ("ABC123", "ABC123", "abc123"),
        ("我\ud800爱你", "爱你", "爱你"),  # a lone surrogate: one separator character
    ],
)
def test_offsets_index_the_str(segmenter, text, source, token):
    tokens = segmenter.tokenize(text)
    match = [t for t in tokens if t.text == token and not t.colocated]
    assert match, tokens
    assert text[match[0].start : match[0].end] == source


def test_every_token_points_at_its_source(segmenter):
    for text in LINES + corpus_lines(200):
        utf8 = text.encode()
        for t in segmenter.tokenize(text, whole_runs=True):
            source = text[t.start : t.end]
            assert utf8[t.byte_start : t.byte_end].decode() == source
            assert len(source) == len(t.text)
            assert source.lower() == t.text or any(ord(c) > 0x2E80 for c in source)


def test_gbk_bytes(segmenter):
    text = "中國人民銀行發佈公告，mp3播放器"
    gbk = text.encode("gbk")
    assert segmenter.segment(gbk, encoding="gbk") == segmenter.segment(text)
    for t in segmenter.tokenize(gbk, encoding="GBK"):
        assert gbk[t.byte_start : t.byte_end].decode("gbk") == text[t.start : t.end]
    assert segmenter.invalid_sequences == 0


@pytest.mark.parametrize(
    "encoding", ["gb18030", "big5", "big5-hkscs", "utf-16-le", "utf-16-be", "auto"]
)
def test_bytes_in_any_encoding(segmenter, encoding):
    # Offsets are into the bytes as given, characters of the decoded text: 𠮷 is four bytes in
    # GB18030, 北京 two bytes a character in Big5.
    text = "北京大學 mp3 播放器" + ("𠮷" if encoding == "gb18030" else "")
    python_name = {"big5-hkscs": "big5hkscs", "auto": "gb18030"}.get(encoding, encoding)
    data = text.encode(python_name)
    tokens = segmenter.tokenize(data, encoding=encoding)
    assert [t.text for t in tokens] == [t.text for t in segmenter.tokenize(text)]
    for t in tokens:
        assert data[t.byte_start : t.byte_end].decode(python_name) == text[t.start : t.end]
    assert segmenter.segment(data, encoding=encoding) == segmenter.segment(text)
    many = segmenter.tokenize_many([data, data], encoding=encoding, threads=2)
    assert [list(m) for m in many] == [tokens, tokens]


def test_html_pages(segmenter):
    page = (
        "<html><head><meta charset=gbk><title>北京</title></head>"
        "<body><p>北京<b>大学</b></p><script>中国</script><div>&#x4E2D;国</div></body></html>"
    ).encode("gbk")
    tokens = segmenter.tokenize(page, mode="query", html=True)
    assert [(t.text, page[t.byte_start : t.byte_end]) for t in tokens] == [
        ("北京大学", "北京<b>大学".encode("gbk")),
        ("中国", "&#x4E2D;国".encode("gbk")),
    ]
    assert segmenter.segment(page, html=True) == segmenter.segment("北京大学\n中国")
    info = tavrin.read_page(page)
    assert (info["title"], info["encoding"], info["encoding_source"]) == ("北京", "GBK", "meta")
    assert info["text"] == "北京大学\n中国" and info["damage"] is None
    deep = tavrin.read_page(b"<div>" * 5000 + "中国".encode() + b"</div>" * 5000)
    assert deep["text"].strip() == "中国" and "more than 4096 deep" in deep["damage"]
    assert tavrin.read_page("中文".encode("gbk") * 40, html=False)["encoding"] == "GB18030"
    with pytest.raises(ValueError):
        tavrin.read_page(b"x", encoding="big6")


def test_bad_bytes_are_read_as_replacement_characters(segmenter):
    # As the command line reads them: U+FFFD, which separates runs.
    expected = segmenter.segment("\ufffd\ufffd中国\ufffd")
    assert segmenter.segment(b"\xff\xfe\xe4\xb8\xad\xe5\x9b\xbd\xff") == expected
    assert segmenter.invalid_sequences == 3
    tokens = segmenter.tokenize(b"\xff\xe4\xb8\xad\xe5\x9b\xbd")
    assert [(t.text, t.start, t.byte_start) for t in tokens] == [("中国", 1, 1)]


def test_argument_errors(segmenter):
    cases = [
        (TypeError, lambda: segmenter.segment(42)),
        (TypeError, lambda: segmenter.segment_many("one str")),
        (ValueError, lambda: segmenter.segment(b"x", encoding="latin-9000")),
        (ValueError, lambda: segmenter.segment("x", encoding="big5")),
        (ValueError, lambda: segmenter.segment("x", encoding="gbk")),
        (ValueError, lambda: segmenter.tokenize("x", mode="search")),
        (ValueError, lambda: segmenter.tokenize("x", mode="query", whole_runs=True)),
        (ValueError, lambda: segmenter.segment_many(["x"], threads=0)),
        (ValueError, lambda: list(tavrin.tokenize("x", mode="index"))),
        (TypeError, lambda: tavrin.Segmenter(3)),
    ]
    for error, call in cases:
        with pytest.raises(error):
            call()


@pytest.fixture
def damaged_folders(tmp_path, dic_path):
    missing = tmp_path / "missing"
    short = tmp_path / "short"
    shutil.copytree(dic_path, short)
    with open(short / "m.dat", "r+b") as f:
        f.truncate(100)
    no_key = tmp_path / "no-key"
    shutil.copytree(dic_path, no_key)
    os.remove(no_key / "key.dat")
    return [missing, short, no_key]


def test_dictionary_errors_carry_the_command_line_message(damaged_folders, tavrin_exe):
    for folder in damaged_folders:
        with pytest.raises(tavrin.DictionaryError) as caught:
            tavrin.Dictionary(folder)
        assert isinstance(caught.value, tavrin.Error)
        cli = subprocess.run(
            [tavrin_exe, "segment", "--dic", str(folder)], input=b"x\n", capture_output=True
        )
        assert cli.returncode == 2
        assert cli.stderr.decode() == f"tavrin: cannot load the dictionary: {caught.value}\n"
        assert str(folder) in str(caught.value)


def test_dictionary_default_order(dic_path):
    """$TAVRIN_DIC first, then the package's own dic folder."""
    script = "import tavrin; print(tavrin.Segmenter().dictionary.path)"
    env = dict(os.environ)
    env.pop("TAVRIN_DIC", None)
    out = subprocess.run([sys.executable, "-c", script], env=env, capture_output=True, text=True)
    package_dic = os.path.join(os.path.dirname(tavrin.__file__), "dic")
    assert out.stdout.strip() == os.path.realpath(package_dic)
    env["TAVRIN_DIC"] = "/nonexistent-dic"
    out = subprocess.run([sys.executable, "-c", script], env=env, capture_output=True, text=True)
    assert out.returncode != 0
    assert "tavrin.DictionaryError: /nonexistent-dic: the dictionary folder does not exist" in (
        out.stderr
    )


def test_missing_word_list_warns(tmp_path, dic_path):
    for name in ("m.dat", "key.dat"):
        shutil.copy(os.path.join(dic_path, name), tmp_path / name)
    with pytest.warns(tavrin.DictionaryWarning, match="dic.txt"):
        d = tavrin.Dictionary(tmp_path)
    assert "中国" in d


@pytest.mark.parametrize(
    "word, held",
    [
        ("的的的的的的", False),  # its hashes match a word's, but no list holds it
        ("中國", True),
        ("T恤", True),
        ("C++", True),
        ("AT&T", True),
        ("阿Q", True),
        ("中国人民银行发布", False),
    ],
)
def test_in_answers_whether_a_list_holds_the_word(dic_path, word, held):
    assert (word in tavrin.Dictionary(dic_path)) is held


def test_in_finds_a_listed_word_that_mixes_scripts(dic_path):
    d = tavrin.Dictionary(dic_path)
    assert "iphone手机" not in d
    assert "iphone手机" in d.with_words([("iPhone手机", None, "")])


def test_batches_take_any_iterable_of_texts(segmenter):
    """Lists and tuples are read in place, other iterables into a list first; every text must be
    str or bytes, and the error names what was found instead."""
    texts = ["中国人民银行", "abc", "".join(["数据"] * 50), "", "银行"]
    want_items = [segmenter.segment(t) for t in texts]
    want_tokens = [segmenter.tokenize(t) for t in texts]
    for make in (
        lambda: texts,
        lambda: tuple(texts),
        lambda: (t for t in texts),
        lambda: iter(texts),
        lambda: dict.fromkeys(texts),
        lambda: [t.encode() for t in texts],
    ):
        assert segmenter.segment_many(make(), threads=2) == want_items
        assert segmenter.tokenize_many(make(), threads=2) == want_tokens
    for bad in (["中国", 3], ("中国", None), (x for x in ["中国", 1.5])):
        with pytest.raises(TypeError, match="expected str or bytes, not"):
            segmenter.segment_many(bad)
    with pytest.raises(TypeError):
        segmenter.tokenize_many(5)

def test_segment_many_keeps_order_and_uses_threads(segmenter):
    texts = corpus_lines(3000)
    expected = [segmenter.segment(t) for t in texts]
    for threads in (1, 4, None):
        assert segmenter.segment_many(texts, threads=threads) == expected
    assert segmenter.segment_many([]) == []
    import gc

    assert gc.isenabled()  # paused while the results are made, then on again
    gc.disable()
    try:
        segmenter.segment_many(texts[:10])
        assert not gc.isenabled()
    finally:
        gc.enable()

    # While segment_many runs, this thread must get the GIL and see the worker threads.
    baseline = len(os.listdir("/proc/self/task"))
    seen = []
    running = threading.Event()
    done = threading.Event()

    def watch():
        running.set()
        while not done.is_set():
            seen.append(len(os.listdir("/proc/self/task")))

    watcher = threading.Thread(target=watch)
    watcher.start()
    running.wait()
    big = [t * 20 for t in texts] * 4
    segmenter.segment_many(big, threads=4)
    done.set()
    watcher.join()
    assert max(seen) >= baseline + 1 + 3  # the watcher and three more worker threads


def test_threads_may_share_a_segmenter(segmenter):
    texts = corpus_lines(400)
    expected = [segmenter.tokenize(t) for t in texts]
    failures = []

    def work():
        for t, want in zip(texts, expected):
            if segmenter.tokenize(t) != want:
                failures.append(t)

    pool = [threading.Thread(target=work) for _ in range(4)]
    for t in pool:
        t.start()
    for t in pool:
        t.join()
    assert failures == []


def test_pickles_by_dictionary_path(segmenter, dic_path):
    blob = pickle.dumps(segmenter)
    assert len(blob) < 300  # the path, not the tables
    copy = pickle.loads(blob)
    assert copy.dictionary.path == os.path.abspath(dic_path)
    assert copy.dictionary is tavrin.shared_dictionary(dic_path)  # loaded once per process
    assert copy.segment("中国人民银行") == segmenter.segment("中国人民银行")
    empty = pickle.loads(pickle.dumps(tavrin.Segmenter(tavrin.Dictionary.empty())))
    assert empty.segment("中国人民银行").words == []
    items = segmenter.segment("中国")
    assert pickle.loads(pickle.dumps(items)) == items
    token = segmenter.tokenize("中国")[0]
    assert pickle.loads(pickle.dumps(token)) == token



def test_token_objects_keep_every_field(segmenter):
    """Token objects of every kind read, compare, print and pickle field by field."""
    text = "中國人民銀行 MP3 播放器 2009年 的 中"
    tokens = segmenter.tokenize(text, whole_runs=True) + segmenter.tokenize(
        "他来到了网易杭研大厦", character_model=True)
    assert {t.kind for t in tokens} >= {"word", "stretch", "char", "number", "latin", "run"}
    fields = ("text", "kind", "pos", "colocated", "start", "end", "byte_start", "byte_end")
    for t in tokens:
        for protocol in (0, pickle.HIGHEST_PROTOCOL):
            copy = pickle.loads(pickle.dumps(t, protocol))
            assert type(copy) is tavrin.Token and copy == t and not copy != t
            assert [getattr(copy, f) for f in fields] == [getattr(t, f) for f in fields]
        assert type(t.pos) is int and type(t.colocated) is bool and type(t.start) is int
        want = (f"Token({t.text!r}, kind='{t.kind}', pos={t.pos}, start={t.start}, end={t.end}"
                + (", colocated=True)" if t.colocated else ")"))
        assert repr(t) == want
        for f in fields:
            with pytest.raises(AttributeError):
                setattr(t, f, None)
        with pytest.raises(TypeError):
            hash(t)
    han = [t for t in tokens if t.text == "中国"][0]
    assert text[han.start:han.end] == "中國"
    assert text.encode()[han.byte_start:han.byte_end] == "中國".encode()
    assert han != tokens[-1] and han != "中国" and not han == ("中国",)
    # Tokens that differ only in one field are not equal.
    same_text = segmenter.tokenize("中国 中国")
    assert same_text[0].text == same_text[1].text and same_text[0] != same_text[1]
    with pytest.raises(TypeError):
        tavrin.Token()
    with pytest.raises(ValueError):
        tavrin._tavrin._token("中国", 99, False, 0, 0, 2, 0, 6)


def test_token_texts_of_every_length_stay_their_own(segmenter):
    """Short token texts share a str from a fixed table of recent ones; across lengths on both
    sides of its limit, and many texts that must replace each other in it, every token keeps its
    own text."""
    words = ["x" * n for n in range(1, 33)] + [f"w{i}q" for i in range(20000)]
    for text in (" ".join(words), " ".join(reversed(words))):
        tokens = segmenter.tokenize(text, mode="query")
        assert [t.text for t in tokens] == text.split()
        assert "".join(tavrin.cut(text, HMM=False)) == text
        assert [text[t.start:t.end] for t in tokens] == text.split()

def test_jieba_style_shortcuts():
    """The module-level calls have jieba's shapes: generators from cut, lists from lcut, every
    character back as written, (word, start, end) from tokenize."""
    text = "中国人民银行，发布公告 abc"
    assert inspect.isgenerator(tavrin.cut(text))
    words = tavrin.lcut(text)
    assert words == ["中国人民银行", "，", "发布公告", " ", "abc"]
    assert "".join(words) == text
    assert tavrin.lcut_for_search(text) == list(tavrin.cut_for_search(text))
    search = list(tavrin.tokenize(text, mode="search"))
    assert ("人民", 2, 4) in search
    assert [w for w, _, _ in tavrin.tokenize(text)] == words
    for word, start, end in search:
        assert text[start:end] == word
    # Segmenter.tokenize keeps tavrin's own Token objects.
    assert [t.text for t in tavrin.Segmenter().tokenize(text, mode="query")][0] == "中国人民银行"


@pytest.mark.parametrize(
    "text,hmm,cut,search",
    [
        # The character model joins a name the dictionary lacks; its characters stay findable.
        ("曲哲涵说我和你", True, ["曲哲涵", "说", "我", "和", "你"],
         ["曲哲涵", "说", "我", "和", "你"]),
        ("曲哲涵说我和你", False, ["曲", "哲", "涵", "说", "我", "和", "你"],
         ["曲", "哲", "涵", "说", "我", "和", "你"]),
        ("任尧森来到游景玉家", True, ["任尧森", "来到", "游景玉家"],
         ["任尧森", "来到", "游景玉家"]),
        # Words are the same either way.
        ("中国人民银行发布公告", True, ["中国人民银行", "发布公告"],
         ["中国", "国人", "人民", "银行", "中国人民银行", "发布", "公告", "发布公告"]),
        ("中国人民银行发布公告", False, ["中国人民银行", "发布公告"],
         ["中国", "国人", "人民", "银行", "中国人民银行", "发布", "公告", "发布公告"]),
    ],
)
def test_shortcuts_take_jiebas_hmm_keyword(text, hmm, cut, search):
    assert tavrin.lcut(text, HMM=hmm) == cut
    assert tavrin.lcut(text, cut_all=False, HMM=hmm) == cut
    assert tavrin.lcut_for_search(text, HMM=hmm) == search
    if hmm:  # jieba's default
        assert tavrin.lcut(text) == cut
        assert tavrin.lcut_for_search(text) == search


@pytest.mark.parametrize(
    "text,words",
    [
        ("中国人民银行发布公告",
         ["中国", "中国人民银行", "国人", "人民", "人民银行", "银行", "发布", "发布公告", "公告"]),
        ("这台笔记本电脑为生产力的",
         ["这", "台笔", "笔记", "笔记本", "笔记本电脑", "电脑", "为生", "生产", "生产力", "的"]),
        # A character where no word starts is given after a word that ends before it, even when
        # an earlier, longer word holds it, as jieba lists them.
        ("言简意赅", ["言简意", "言简意赅", "简意", "赅"]),
        ("在历史上的", ["在历史上", "历史", "上", "的"]),
        # No word: every character; a two-character run that is a word, the word.
        ("曲哲涵", ["曲", "哲", "涵"]),
        ("学人", ["学人"]),
        # Letters and digits as jieba's full mode gives them, full-width forms as one stretch;
        # traditional text as written, cut by the words of its simplified form.
        ("ＡＰＥＣ会议3.14在歷史上", ["ＡＰＥＣ", "会议", "3", ".", "14", "在歷史上", "歷史", "上"]),
    ],
)
def test_cut_all_gives_every_dictionary_word(text, words):
    assert tavrin.lcut(text, cut_all=True) == words
    assert tavrin.lcut(text, cut_all=True, HMM=False) == words


def test_cut_all_equals_jiebas(segmenter):
    """On Han text that normalising leaves alone, cut_all gives what jieba's cut_all gives, but
    where tavrin's table takes a text for a word that shares bucket and key with one."""
    jieba = pytest.importorskip("jieba")
    jieba.setLogLevel(60)
    han = re.compile("[\u4e00-\u9fa5]{3,38}")
    lines = [r for line in LINES + corpus_lines(500) for r in han.findall(line)]
    compared = 0
    for line in lines:
        if tavrin.normalise(line) != line:
            continue
        ours, theirs = tavrin.lcut(line, cut_all=True), jieba.lcut(line, cut_all=True)
        if ours != theirs and any(w not in jieba.dt.FREQ for w in ours):
            continue
        compared += 1
        assert ours == theirs, line
    assert compared > len(lines) // 2


def test_occurrence_index_equals_the_command_line(segmenter, run_cli):
    lines = corpus_lines(500)
    index = tavrin.OccurrenceIndex()
    for n, line in enumerate(lines, start=1):
        index.add_items(segmenter.segment(line), n)
    queries = ["中国", "银行", "abc", "中國", "不在"]
    args = ["index"] + [a for q in queries for a in ("-q", q)]
    out = run_cli(*args, "--json", input="".join(l + "\n" for l in lines).encode()).stdout
    for q, line in zip(queries, out.decode().splitlines()):
        want = json.loads(line)
        assert index.find(q) == (want["occurrences"], want["documents"]), q
    counts = run_cli("index", "--json", input="".join(l + "\n" for l in lines).encode()).stdout
    want = json.loads(counts)
    assert (index.entry_count, index.posting_count) == (want["entries"], want["postings"])


@pytest.mark.parametrize(
    "added,looked_up,hits",
    [
        ("ABC", "ABC", 1),
        ("ABC", "abc", 1),
        ("中國", "中國", 1),
        ("中國", "中国", 1),
        ("中国", "中國", 1),
        (" 銀行  ", "银行", 1),
        (b"\xe4\xb8\xad\xe5\x9c\x8b", "中国", 1),  # UTF-8 bytes of 中國
        ("中国", "中", 0),
        ("  ", " ", 0),  # a blank word adds nothing
    ],
)
def test_occurrence_index_add_normalises_as_find_does(added, looked_up, hits):
    index = tavrin.OccurrenceIndex()
    index.add(added, 3)
    index.add_items([added], 4)
    assert index.find(looked_up) == (2 * hits, [3, 4][: 2 * hits])
    assert index.posting_count == (2 if added.strip() else 0)


def test_threads_may_share_an_occurrence_index(segmenter):
    """Python threads add and find while another fills the index with the GIL released."""
    lines = corpus_lines(300)
    packed = [segmenter._packed_items(("\n".join(lines) + "\n").encode())[:2]] * 40
    items_per_batch = sum(packed[0][0])
    index = tavrin.OccurrenceIndex()
    batch_running = threading.Event()
    adders_done = threading.Event()
    batches = []
    failures = []

    def fill():
        # Batches go on until the adders are done, so that the two overlap however the threads
        # are scheduled; at least len(packed) of them.
        n = 0
        while n < len(packed) or not adders_done.is_set():
            counts, data = packed[n % len(packed)]
            index._add_packed(1, counts, data)
            n += 1
            batch_running.set()
        batches.append(n)

    def add(t):
        batch_running.wait()
        word = f"word{t}"
        for k in range(2000):
            index.add(word, k)
            if k % 100 == 99 and index.find(word)[0] != k + 1:
                failures.append((word, k))
        index.add_items(["银行"] * 10 + [word], t)

    filler = threading.Thread(target=fill)
    adders = [threading.Thread(target=add, args=(t,)) for t in range(4)]
    filler.start()
    for a in adders:
        a.start()
    for a in adders:
        a.join()
    adders_done.set()
    filler.join()
    assert failures == []
    for t in range(4):
        occurrences, documents = index.find(f"word{t}")
        assert occurrences == 2001 and documents == list(range(2000)) + [t]
    ours = tavrin.OccurrenceIndex()
    for n, line in enumerate(lines, start=1):
        ours.add_items(segmenter.segment(line), n)
    bank = ours.find("银行")[0]
    assert index.find("银行")[0] == bank * batches[0] + 40
    assert index.posting_count == items_per_batch * batches[0] + 4 * 2011


def test_batch_results_behave_as_the_single_calls(segmenter):
    """tokenize_many gives Tokens (Token objects made on access) that behave as the lists of
    tokenize(); short documents too, whose text fits in a string's own short buffer."""
    texts = ["中国", "ab", "", "中國人民銀行 ABC", "银行 银行 银行", "😀中国银行😀"]
    many = segmenter.tokenize_many(texts, threads=3)
    segments = segmenter.segment_many(texts, threads=3)
    for text, tokens, items in zip(texts, many, segments):
        want = segmenter.tokenize(text)
        assert isinstance(tokens, tavrin.Tokens)
        assert tokens == want and want == tokens and tokens == tuple(want)
        assert not tokens != want
        assert len(tokens) == len(want)
        assert list(tokens) == want and list(reversed(tokens)) == want[::-1]
        assert tokens[1:] == want[1:] and tokens[::-2] == want[::-2]
        if want:
            assert tokens[0] == want[0] and tokens[-1] == want[-1]
            assert want[-1] in tokens and tokens.index(want[-1]) == want.index(want[-1])
            assert tokens.count(want[0]) == want.count(want[0])
        with pytest.raises(IndexError):
            tokens[len(want)]
        assert pickle.loads(pickle.dumps(tokens)) == tokens
        assert repr(tokens) == repr(want)
        assert items == segmenter.segment(text)
        assert items.words == segmenter.segment(text).words and len(items) == len(list(items))
    assert many[0] != many[1] and many[0] != [] and many[0] != "中国"
    assert many[0][0].text == "中国" and many[1][0].text == "ab"


# One text of each width a str stores its characters in (1, 2 or 4 bytes), with and without lone
# surrogates; the binding reads each str's characters itself, on the batch's threads.
WIDTH_CASES = [
    "",
    "ABC123 plain ascii",
    "café naïve Ünïcode 中国",  # 1-byte characters beyond ASCII, then 2-byte ones
    "é",
    "中國人民銀行發佈公告，mp3播放器",
    "😀中国😀人民银行 ABC 😀",  # 4-byte characters
    "\U00020000中国\U0002A6D6银行",  # Han characters beyond the BMP
    "我\ud800爱你",  # a lone surrogate in a 2-byte str
    "我\udfff爱你\U0001F600北京",  # in a 4-byte str
    "\ud83d\ude00中国",  # a surrogate pair in a str is two lone surrogates
    "\ud800",
    "Ab\u00e9\u4e2d\u6587\U00020000Cd 3.14\u00ff",
]


def test_every_str_width_gives_the_same_results_in_a_batch(segmenter):
    texts = WIDTH_CASES + [a + b for a in WIDTH_CASES for b in WIDTH_CASES]
    items = segmenter.segment_many(texts, threads=3)
    tokens = segmenter.tokenize_many(texts, whole_runs=True, threads=3)
    for text, many_items, many_tokens in zip(texts, items, tokens):
        # A lone surrogate reads as "?": one character, one byte.
        utf8 = text.encode("utf-8", "replace")
        want_items = segmenter.segment(text)
        assert many_items == want_items and segmenter.segment(utf8) == want_items, text
        want = segmenter.tokenize(text, whole_runs=True)
        assert list(many_tokens) == want, text
        assert segmenter.tokenize(utf8, whole_runs=True) == want, text
        for t in want:
            assert text[t.start : t.end] == utf8[t.byte_start : t.byte_end].decode(), text


@pytest.mark.parametrize(
    "typed,rule,terms",
    [
        # Any piece; a name the dictionary lacks also as its adjacent characters together.
        ("道同是谁", "any",
         [("道", "piece"), ("同", "piece"), ("道同", "joined"), ("是", "piece"), ("同是", "joined"),
          ("谁", "piece"), ("是谁", "joined")]),
        # The words inside a longer piece; quoted text is one exact phrase.
        ('佛教徒 "北京"', "any",
         [("佛教徒", "piece"), ("佛教", "inner"), ("教徒", "inner"), ("北京", "phrase")]),
        # Search as you type: the last pinyin word is a prefix, unless a space ends it.
        ("zhoujie", "any", [("zhoujie", "prefix")]),
        ("zhoujie ", "any", [("zhoujie", "piece")]),
        ("，。", "any", []),
    ],
)
def test_query_terms(typed, rule, terms):
    got = tavrin.query_terms(typed, rule)
    assert [(t["text"], t["kind"]) for t in got] == terms
    for t in got:
        assert typed[t["start"]:t["end"]] == t["text"]


def test_query_terms_under_the_all_rule(segmenter):
    got = segmenter.query_terms("图书馆 道同", rule="all")
    assert [(t["text"], t["required"], t["covers"]) for t in got] == [
        ("图书馆", True, False), ("图书", False, True), ("书馆", False, True),
        ("道同", True, False)]
    with pytest.raises(ValueError, match="'any' or 'all'"):
        segmenter.query_terms("x", rule="most")
