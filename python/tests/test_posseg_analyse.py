"""Parts of speech (tavrin.posseg) and keywords (tavrin.analyse) in jieba's shapes: the calls and
objects jieba users rely on, the user's tags, the inputs jieba takes, the errors, and the Whoosh
analyzer. Agreement with jieba's own output on running text is measured by tests/posseg/."""

import inspect
import os
import shutil
import types

import pytest

import tavrin
import tavrin.analyse
import tavrin.posseg as pseg


def test_pairs_unpack_compare_and_show_as_jieba_does():
    words = pseg.cut("我爱北京天安门")
    assert isinstance(words, types.GeneratorType)
    pairs = list(words)
    assert [tuple(p) for p in pairs] == [("我", "r"), ("爱", "v"), ("北京", "ns"), ("天安门", "ns")]
    word, flag = pairs[2]
    assert (word, flag, pairs[2].word, pairs[2].flag) == ("北京", "ns", "北京", "ns")
    assert str(pairs[2]) == "北京/ns" and repr(pairs[2]) == "pair('北京', 'ns')"
    assert pairs[2] == pseg.pair("北京", "ns") and pairs[2] != pseg.pair("北京", "n")
    assert sorted(pairs)[0].word == min(p.word for p in pairs)
    assert pseg.lcut("我爱北京天安门") == pairs


@pytest.mark.parametrize("text, hmm, expected", [
    # Every character is kept, punctuation and spaces as "x"; letters "eng"; numbers by the model.
    ("曲哲涵说 ok，3.14%", True, [("曲哲涵", "nr"), ("说", "v"), (" ", "x"), ("ok", "eng"),
                                ("，", "x"), ("3.14", "m"), ("%", "x")]),
    # Without the model, single characters stay single and digits are letters' kin ("eng").
    ("曲哲涵说2009年", False, [("曲", "q"), ("哲", "n"), ("涵", "v"), ("说", "v"),
                              ("2009", "eng"), ("年", "m")]),
    # CR LF is one word; a character beyond the Basic Multilingual Plane is one.
    ("你好\r\n𠮷", True, [("你好", "l"), ("\r\n", "x"), ("𠮷", "x")]),
    ("", True, []),
])
def test_words_and_tags(text, hmm, expected):
    got = [tuple(p) for p in pseg.cut(text, HMM=hmm)]
    assert got == expected
    assert "".join(w for w, _ in got) == text


def test_bytes_are_read_as_utf8_then_gbk():
    text = "我爱北京天安门"
    expected = pseg.lcut(text)
    assert pseg.lcut(text.encode("utf-8")) == expected
    assert pseg.lcut(text.encode("gbk")) == expected
    with pytest.raises(TypeError):
        pseg.lcut(42)


def test_user_words_give_their_tags(dic_path):
    base = tavrin.Dictionary(dic_path)
    tagger = pseg.POSTokenizer(base.with_words([("雪王奶茶", 50000, "nz"), ("北京", None, "ns")]))
    assert [tuple(p) for p in tagger.cut("雪王奶茶在北京")] == [
        ("雪王奶茶", "nz"), ("在", "p"), ("北京", "ns")]
    # The dictionary it came from is as it was.
    assert ("雪王奶茶", "nz") not in [tuple(p) for p in pseg.POSTokenizer(base).cut("雪王奶茶")]


def test_word_list_tags(dic_path, tmp_path):
    words = tmp_path / "words.txt"
    words.write_text("云计算 5 n\n创新办 3 i\n", encoding="utf-8")
    tagger = pseg.POSTokenizer(tavrin.Dictionary(dic_path).with_word_list(words))
    assert [tuple(p) for p in tagger.cut("创新办的云计算")] == [
        ("创新办", "i"), ("的", "uj"), ("云计算", "n")]


def test_a_folder_without_the_tags_says_what_to_do(dic_path, tmp_path):
    folder = tmp_path / "dic"
    shutil.copytree(dic_path, folder)
    os.remove(folder / "tags.txt")
    tagger = pseg.POSTokenizer(tavrin.Dictionary(folder))
    with pytest.raises(tavrin.DictionaryError, match=r"tags.txt: missing; .*copy it"):
        tagger.lcut("我爱北京")


@pytest.mark.parametrize("module, names", [
    (pseg, ["POSTokenizer", "cut", "dt", "initialize", "lcut", "pair"]),
    (tavrin.analyse, ["ChineseAnalyzer", "TFIDF", "TextRank", "extract_tags", "set_idf_path",
                      "set_stop_words", "textrank", "tfidf"]),
])
def test_jieba_names_and_signatures(module, names):
    jieba_module = pytest.importorskip("jieba." + module.__name__.split(".")[-1])
    for name in names:
        theirs = getattr(jieba_module, name)
        ours = getattr(module, name)
        if callable(theirs) and not isinstance(theirs, type):
            assert str(inspect.signature(ours)) == str(inspect.signature(theirs)), name


TEXT = ("小明硕士毕业于中国科学院计算所，后在日本京都大学深造。日本京都大学是一所大学，"
        "中国科学院计算所是一个研究所。")


def test_keyword_shapes():
    words = tavrin.analyse.extract_tags(TEXT, topK=3)
    assert len(words) == 3 and all(isinstance(w, str) for w in words)
    weighted = tavrin.analyse.extract_tags(TEXT, topK=None, withWeight=True)
    assert [w for w, _ in weighted[:3]] == words
    assert all(a[1] >= b[1] for a, b in zip(weighted, weighted[1:]))
    flagged = tavrin.analyse.extract_tags(TEXT, allowPOS=("nt",), withFlag=True)
    assert flagged and all(isinstance(p, pseg.pair) and p.flag == "nt" for p in flagged)
    ranked = tavrin.analyse.textrank(TEXT, withWeight=True)
    assert ranked[0][1] == 1.0
    assert tavrin.analyse.textrank(TEXT, allowPOS=()) == []


def test_stop_words_and_idf_table(tmp_path):
    extractor = tavrin.analyse.TFIDF()
    first = extractor.extract_tags(TEXT, topK=1)[0]
    stop = tmp_path / "stop.txt"
    stop.write_text(first + "\n", encoding="utf-8")
    extractor.set_stop_words(stop)
    assert first not in extractor.extract_tags(TEXT, topK=None)
    # Words added to the set itself count too, as in jieba.
    second = extractor.extract_tags(TEXT, topK=1)[0]
    extractor.stop_words.add(second)
    assert second not in extractor.extract_tags(TEXT, topK=None)
    idf = tmp_path / "idf.txt"
    idf.write_text("研究所 100\n大学 1\n小明 1\n", encoding="utf-8")  # median 1
    extractor.set_idf_path(idf)
    assert extractor.extract_tags(TEXT, topK=1) == ["研究所"]
    with pytest.raises(FileNotFoundError):
        extractor.set_idf_path(tmp_path / "none.txt")
    bad = tmp_path / "bad.txt"
    bad.write_text("研究所\n", encoding="utf-8")
    with pytest.raises(tavrin.DictionaryError, match=r"bad.txt:1: not `word idf`"):
        extractor.set_idf_path(bad)


def test_chinese_analyzer_indexes_and_finds(tmp_path):
    pytest.importorskip("whoosh")
    from whoosh.fields import ID, TEXT as WTEXT, Schema
    from whoosh.index import create_in
    from whoosh.qparser import QueryParser

    schema = Schema(path=ID(stored=True), content=WTEXT(stored=True,
                                                         analyzer=tavrin.analyse.ChineseAnalyzer()))
    ix = create_in(str(tmp_path), schema)
    writer = ix.writer()
    writer.add_document(path="1", content="我来到北京清华大学")
    writer.add_document(path="2", content="他来到了网易杭研大厦")
    writer.add_document(path="3", content="Running tests in the English language")
    writer.commit()
    with ix.searcher() as searcher:
        parser = QueryParser("content", schema=ix.schema)
        for query, expected in (("清华", ["1"]), ("来到", ["1", "2"]), ("网易", ["2"]),
                                ("running", ["3"]), ("英国", [])):
            hits = searcher.search(parser.parse(query))
            assert sorted(h["path"] for h in hits) == expected, query
