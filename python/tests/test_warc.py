"""tavrin.warc_records: the pages of a WARC file as the command line reads them, damage as
warnings naming the offsets the command line names."""

import gzip
import json
import warnings

import pytest

import tavrin
import warc_files
from corpus import corpus_lines


@pytest.mark.parametrize("packed", [False, True], ids=["plain", "gzip"])
def test_records_and_their_tokens_equal_the_command_line(segmenter, run_cli, tmp_path, packed):
    records = warc_files.pages(corpus_lines(120))
    body = warc_files.damaged_gzip(records) if packed else warc_files.damaged_plain(records)
    path = tmp_path / ("crawl.warc.gz" if packed else "crawl.warc")
    path.write_bytes(body)
    cli = run_cli("tokenize", "--json", "--warc", str(path))
    expected = [json.loads(line) for line in cli.stdout.decode().splitlines()]
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        got = list(tavrin.warc_records(path))
    assert [r.uri for r in got] == [e["uri"] for e in expected]
    assert [r.record_id for r in got] == [e["record"] for e in expected]
    for record, e in zip(got, expected):
        tokens = record.tokens(segmenter)
        assert [[t.text, t.byte_start, t.byte_end] for t in tokens] == [
            [x["text"], x["start"], x["end"]] for x in e["tokens"]
        ]
    warned = [str(w.message) for w in caught if w.category is tavrin.WarcDamageWarning]
    assert warned and all(str(path) + ": offset " in m for m in warned)
    assert [m.split(": offset ")[1].split(":")[0] for m in warned] == [
        line.split(": offset ")[1].split(":")[0]
        for line in cli.stderr.decode().splitlines()
        if ": offset " in line
    ]


def test_a_record_s_text_and_fields(tmp_path):
    gbk = "北京大学".encode("gbk")
    html = "<title>天气</title><p>今天</p><script>北京</script>".encode()
    big5 = "北京大學".encode("big5")
    path = tmp_path / "three.warc.gz"
    path.write_bytes(
        gzip.compress(warc_files.page("http://a/", "<urn:uuid:1>", gbk, "text/plain; charset=gbk"))
        + gzip.compress(warc_files.page("http://b/", "<urn:uuid:2>", html))
        + gzip.compress(warc_files.page("http://c/", "<urn:uuid:3>", big5, "text/html; charset=big5"))
    )
    plain, page, traditional = tavrin.warc_records(path)
    assert (plain.offset, plain.uri, plain.record_id) == (0, "http://a/", "<urn:uuid:1>")
    assert (plain.html, plain.encoding, plain.encoding_source) == (False, "GBK", "http-header")
    assert (plain.payload, plain.text, plain.title) == (gbk, "北京大学", "")
    # HTML: the page's text, without its title or script; offsets into the payload.
    assert (page.html, page.encoding, page.title) == (True, "UTF-8", "天气")
    assert page.text.strip() == "今天"
    (token,) = page.tokens(tavrin.Segmenter(), mode="query")
    assert html[token.byte_start : token.byte_end].decode() == "今天"
    assert (traditional.encoding, traditional.text.strip()) == ("Big5-HKSCS", "北京大學")
    with pytest.raises(ValueError, match="missing.warc"):
        list(tavrin.warc_records(tmp_path / "missing.warc"))
