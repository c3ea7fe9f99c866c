"""tavrin.xapian against the real Xapian (python3-xapian): postings at tavrin's positions, typed
queries, and what they find; the same results as the C++ header's tests."""

import pytest

xapian = pytest.importorskip("xapian")
import tavrin.xapian  # noqa: E402


@pytest.fixture(scope="module")
def indexer(segmenter):
    return tavrin.xapian.Indexer(segmenter)


def postings(document):
    return " ".join(f"{t.term.decode()}@{p}" for t in document.termlist() for p in t.positer)


@pytest.mark.parametrize("text, prefix, first, after, expected", [
    ("人民银行", "", 1, 5, "人民@1 人民银行@1 银行@3"),
    ("abc 3.14，银行", "S", 1, 5, "S3.14@2 Sabc@1 S银行@3"),
    ("銀行", "", 10, 12, "银行@10"),
    ("，。", "", 7, 7, ""),
])
def test_postings_at_tavrins_positions(indexer, text, prefix, first, after, expected):
    document = xapian.Document()
    assert indexer.index_text(document, text, prefix, 1, first) == after
    assert postings(document) == expected


def test_weight_raises_the_within_document_frequency(segmenter):
    document = xapian.Document()
    tavrin.xapian.index_text(document, "银行 银行", weight=3, segmenter=segmenter)
    [term] = list(document.termlist())
    assert (term.term.decode(), term.wdf) == ("银行", 6)


@pytest.mark.parametrize("typed, rule, description", [
    ("人民银行", "all", "Query(人民银行@1)"),
    ("工作 会议", "all", "Query((工作@1 AND 会议@3))"),
    ('"工作会议" 开幕', "all", "Query(((工作@1 PHRASE 3 会议@3) AND 开幕@1))"),
    ('"人民 银行', "all", "Query((人民@1 PHRASE 3 银行@3))"),
    ('"" ，', "all", "Query()"),
    ("工作 会议", "any", "Query((工作@1 OR 会议@3))"),
    ("人民银行 银行", "or", "Query((人民银行@1 OR 人民@1 OR 银行@3))"),
    ('道同是谁 "开幕"', "any",
     "Query((道@1 OR 同@2 OR 同是@2 OR 是@3 OR 谁@4 OR (道@1 PHRASE 2 同@2) OR "
     "(同@2 PHRASE 2 是@3) OR (是@3 PHRASE 2 谁@4) OR 开幕@1))"),
])
def test_typed_queries(indexer, typed, rule, description):
    """The same queries as the C++ header's for the same text."""
    assert str(indexer.parse_query(typed, rule=rule)) == description


def test_an_unknown_rule_is_an_error(indexer):
    with pytest.raises(ValueError, match="'some'"):
        indexer.parse_query("人民", rule="some")


def test_queries_find_their_documents(indexer):
    db = xapian.WritableDatabase("", xapian.DB_BACKEND_INMEMORY)
    for text in ["中国人民银行发布公告", "工作电视电话会议在京召开", "全国工作会议今天开幕", "银行里的人民"]:
        document = xapian.Document()
        document.set_data(text)
        indexer.index_text(document, text)
        db.add_document(document)
    enquire = xapian.Enquire(db)
    cases = {
        "人民 银行": {"中国人民银行发布公告", "银行里的人民"},
        '"人民 银行"': {"中国人民银行发布公告"},
        '"工作会议"': {"全国工作会议今天开幕"},
        "工作 会议": {"工作电视电话会议在京召开", "全国工作会议今天开幕"},
        "銀行 公告": {"中国人民银行发布公告"},
        '""': set(),
    }
    for typed, expected in cases.items():
        enquire.set_query(indexer.parse_query(typed))
        found = {m.document.get_data().decode() for m in enquire.get_mset(0, 10)}
        assert found == expected, typed
    enquire.set_query(indexer.parse_query("人民的工作", rule="any"))
    assert enquire.get_mset(0, 10).size() == 4


def test_the_docs_example_runs_as_written(tmp_path):
    """docs/examples/xapian_search.py, shown in docs/xapian.md, gives what the page says."""
    import os
    import pathlib
    import subprocess
    import sys

    root = pathlib.Path(__file__).resolve().parent.parent.parent
    example = root / "docs" / "examples" / "xapian_search.py"
    page = (root / "docs" / "xapian.md").read_text(encoding="utf-8")
    assert "```python\n" + example.read_text(encoding="utf-8") + "```" in page
    env = dict(os.environ)
    if os.environ.get("TAVRIN_TEST_DIC"):
        env["TAVRIN_DIC"] = os.environ["TAVRIN_TEST_DIC"]
    run = subprocess.run([sys.executable, str(example)], cwd=tmp_path, env=env,
                         capture_output=True, text=True, timeout=120, check=True)
    assert run.stdout == (root / "docs" / "examples" / "xapian_search.out").read_text(
        encoding="utf-8")
