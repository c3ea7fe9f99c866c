"""The cluster engine on a real Dask cluster: a scheduler and three worker processes on
127.0.0.1. Its outputs must equal the command line's for the same files."""

import logging
import os
import subprocess
import sys

import pytest

distributed = pytest.importorskip("distributed")

import tavrin
import tavrin.distributed as job
from corpus import corpus_lines
from tavrin.distributed import _work
from tavrin.distributed.__main__ import index_output


@pytest.fixture(scope="module")
def client():
    cluster = distributed.LocalCluster(
        n_workers=3,
        threads_per_worker=2,
        processes=True,
        host="127.0.0.1",
        dashboard_address=None,
        silence_logs=logging.CRITICAL,
    )
    c = distributed.Client(cluster, timeout=60)
    try:
        yield c
    finally:
        c.close()
        cluster.close()


@pytest.fixture(scope="module")
def corpus(tmp_path_factory):
    """Three files of a few thousand lines: CR LF lines, lines ended by a lone CR, an empty line,
    a bad byte, and a last line without a line end."""
    d = tmp_path_factory.mktemp("corpus")
    lines = corpus_lines(3600)
    files = []
    for k, part in enumerate((lines[:1500], lines[1500:1501], lines[1501:])):
        body = "\n".join(part).encode()
        if k == 0:
            body = body.replace(b"\n", b"\r\n", 40).replace(b"\n", b"\r", 1) + b"\n\n"
        if k == 2:
            body = b"\xff" + body  # no line end at the end
        path = d / f"part{k}.txt"
        path.write_bytes(body)
        files.append(str(path))
    return files


CHUNK = 4096  # many tasks per file


def test_segment_equals_the_command_line(client, corpus, dic_path, run_cli, tmp_path):
    report = job.segment_files(client, corpus, tmp_path, dictionary=dic_path, chunk_bytes=CHUNK)
    assert report.ok and report.lines_with_bad_bytes == 1
    for f in corpus:
        expected = run_cli("segment", "--json", f).stdout
        assert (tmp_path / (os.path.basename(f) + ".jsonl")).read_bytes() == expected
    assert sorted(os.listdir(tmp_path)) == sorted(os.path.basename(f) + ".jsonl" for f in corpus)

    # Every worker loaded the dictionary at most once, however many chunks it did.
    job.tokenize_files(client, corpus, tmp_path / "t", dictionary=dic_path, chunk_bytes=CHUNK)
    loads = client.run(_work.dictionary_loads)
    assert len(loads) == 3 and all(n <= 1 for n in loads.values()), loads


def test_tokenize_equals_the_command_line(client, corpus, dic_path, run_cli, tmp_path):
    job.tokenize_files(
        client, corpus, tmp_path, dictionary=dic_path, mode="query", chunk_bytes=CHUNK
    )
    for f in corpus:
        expected = run_cli("tokenize", "--json", "--query", f).stdout
        assert (tmp_path / (os.path.basename(f) + ".jsonl")).read_bytes() == expected


def test_index_equals_the_command_line(client, corpus, dic_path, run_cli, tmp_path):
    files = [corpus[0], str(tmp_path / "unreadable.txt"), *corpus[1:]]
    index, documents, report = job.index_files(client, files, dictionary=dic_path,
                                               chunk_bytes=CHUNK)
    assert report.failed_files == [(files[1], "No such file or directory")]
    queries = [q.encode() for q in ("中国", " 银行 ", "MP3", "中國", "研究生", "不在")]
    for json in (False, True):
        flags = [a for q in queries for a in ("-q", q.decode())] + (["--json"] if json else [])
        expected = run_cli("index", *files, *flags, check=False)
        assert expected.returncode == 1
        assert index_output(index, documents, queries, json) == expected.stdout
        counts = run_cli("index", *files, *(["--json"] if json else []), check=False).stdout
        assert index_output(index, documents, [], json) == counts


def test_a_worker_without_its_dictionary_fails_the_job(client, corpus, tmp_path):
    with pytest.raises(tavrin.DictionaryError, match="/nonexistent: the dictionary folder"):
        job.segment_files(client, corpus, tmp_path, dictionary="/nonexistent", chunk_bytes=CHUNK)
    assert os.listdir(tmp_path) == []  # no output that looks complete


def command(*args, timeout=120):
    return subprocess.run(
        [sys.executable, "-m", "tavrin.distributed", *args],
        capture_output=True,
        timeout=timeout,
    )


def test_the_command_on_a_running_scheduler(client, corpus, dic_path, run_cli, tmp_path):
    scheduler = client.scheduler.address
    missing = str(tmp_path / "missing.txt")
    out = tmp_path / "out"
    r = command("--scheduler", scheduler, "--dic", dic_path, "segment", corpus[0], missing,
                corpus[2], "--out", str(out))
    assert r.returncode == 1, r.stderr
    assert f"tavrin: {missing}: No such file or directory".encode() in r.stderr
    for f in (corpus[0], corpus[2]):
        expected = run_cli("segment", "--json", f).stdout
        assert (out / (os.path.basename(f) + ".jsonl")).read_bytes() == expected

    r = command("--scheduler", scheduler, "--dic", dic_path, "index", *corpus, "-q", "银行")
    assert r.returncode == 0, r.stderr
    assert r.stdout == run_cli("index", *corpus, "-q", "银行").stdout

    r = command("--scheduler", scheduler, "--dic", "/nonexistent", "index", corpus[0])
    assert r.returncode == 2
    # Dask may log its own lines while the client closes (a timeout on a loaded machine), after
    # this one.
    assert (
        b"tavrin: cannot load the dictionary: /nonexistent: the dictionary folder does not "
        b"exist\n" in r.stderr
    )


def test_the_command_with_a_local_cluster(corpus, dic_path, run_cli, tmp_path):
    r = command("--local", "2", "--dic", dic_path, "tokenize", "--whole-runs", corpus[1],
                "--out", str(tmp_path))
    assert r.returncode == 0, r.stderr
    expected = run_cli("tokenize", "--json", "--whole-runs", corpus[1]).stdout
    assert (tmp_path / (os.path.basename(corpus[1]) + ".jsonl")).read_bytes() == expected
