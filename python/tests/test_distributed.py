"""The cluster engine on a real Dask cluster: a scheduler and three worker processes on
127.0.0.1. Its outputs must equal the command line's for the same files."""

import gzip
import io
import logging
import os
import signal
import subprocess
import sys
import time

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
        dashboard_address=":0",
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


@pytest.mark.parametrize(
    "mode,character_model,flags",
    [("query", False, ["--query"]), ("index", True, ["--character-model"])],
)
def test_tokenize_equals_the_command_line(client, corpus, dic_path, run_cli, tmp_path, mode,
                                          character_model, flags):
    job.tokenize_files(
        client, corpus, tmp_path, dictionary=dic_path, mode=mode,
        character_model=character_model, chunk_bytes=CHUNK
    )
    for f in corpus:
        expected = run_cli("tokenize", "--json", *flags, f).stdout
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


def test_one_long_line(client, dic_path, run_cli, tmp_path):
    # Read in many blocks before its line end: joining the blocks as they come would copy the
    # line over and over (4 MB in 1 KB blocks: some 8 GB of copying).
    path = tmp_path / "long.txt"
    path.write_bytes(("中国人民银行发布公告" * 140_000).encode() + b"\nabc\n")
    chunks = job.read_chunks(path, chunk_bytes=1024)
    assert b"".join(chunks) == path.read_bytes() and all(c.endswith(b"\n") for c in chunks)
    report = job.segment_files(client, [str(path)], tmp_path / "out", dictionary=dic_path,
                               chunk_bytes=1024)
    assert report.ok and report.lines == 2
    assert (tmp_path / "out" / "long.txt.jsonl").read_bytes() == run_cli(
        "segment", "--json", str(path)).stdout


def test_a_failed_input_leaves_no_earlier_output(client, corpus, dic_path, tmp_path):
    gone = tmp_path / "gone.txt"
    gone.write_bytes(b"\xe4\xb8\xad\xe5\x9b\xbd\n")
    out = tmp_path / "out"
    assert job.segment_files(client, [str(gone), corpus[1]], out, dictionary=dic_path).ok
    assert (out / "gone.txt.jsonl").exists()
    gone.unlink()
    report = job.segment_files(client, [str(gone), corpus[1]], out, dictionary=dic_path)
    assert report.failed_files == [(str(gone), "No such file or directory")]
    assert sorted(os.listdir(out)) == [os.path.basename(corpus[1]) + ".jsonl"]


def test_index_out_leaves_no_truncated_file(client, corpus, dic_path, tmp_path):
    """A write that fails part way (here: a file size limit, as a full disk would) keeps the
    earlier index.txt whole."""
    import resource

    scheduler = client.scheduler.address
    out = tmp_path / "out"
    out.mkdir()
    (out / "index.txt").write_bytes(b"earlier\n")
    queries = [a for q in ("中国", "银行", "研究生", "不在") * 50 for a in ("-q", q)]

    def small_files():
        resource.setrlimit(resource.RLIMIT_FSIZE, (200, 200))

    r = subprocess.run(
        [sys.executable, "-m", "tavrin.distributed", "--scheduler", scheduler, "--dic", dic_path,
         "index", corpus[0], *queries, "--out", str(out)],
        capture_output=True, timeout=120, preexec_fn=small_files,
    )
    assert r.returncode == 1, r.stderr
    assert b"tavrin: cannot write the index" in r.stderr
    assert os.listdir(out) == ["index.txt"]
    assert (out / "index.txt").read_bytes() == b"earlier\n"


def test_a_lost_worker_s_tasks_run_again_elsewhere(corpus, dic_path, run_cli, tmp_path):
    """The first task to start kills its worker process (once: a marker file says it did); the
    job still completes, with the whole output."""
    marker = tmp_path / "killed"

    class KillFirstTask(distributed.WorkerPlugin):
        def transition(self, key, start, finish, **kwargs):
            if finish == "executing" and not os.path.exists(marker):
                open(marker, "w").close()
                os._exit(1)

    with distributed.LocalCluster(
        n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
        dashboard_address=":0", silence_logs=logging.CRITICAL,
    ) as cluster, distributed.Client(cluster, timeout=60) as c:
        c.register_worker_plugin(KillFirstTask())
        report = job.segment_files(c, corpus[:1], tmp_path / "out", dictionary=dic_path,
                                   chunk_bytes=CHUNK)
        assert marker.exists()
        index, documents, _ = job.index_files(c, corpus, dictionary=dic_path, chunk_bytes=CHUNK)
    assert report.ok
    name = os.path.basename(corpus[0]) + ".jsonl"
    assert (tmp_path / "out" / name).read_bytes() == run_cli("segment", "--json", corpus[0]).stdout
    assert index_output(index, documents, [], True) == run_cli("index", "--json", *corpus).stdout


def test_workers_without_the_package(dic_path, corpus, tmp_path):
    """A scheduler whose one worker runs a Python that cannot import tavrin: one clear line."""
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    with distributed.LocalCluster(
        n_workers=0, processes=True, host="127.0.0.1", dashboard_address=":0",
        silence_logs=logging.CRITICAL,
    ) as cluster, distributed.Client(cluster, timeout=60) as c:
        worker = subprocess.Popen(
            [sys.executable, "-m", "distributed.cli.dask_worker", cluster.scheduler_address,
             "--nthreads", "1", "--no-nanny", "--no-dashboard", "--local-directory",
             str(tmp_path)],
            env=env, cwd="/", stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        )
        try:
            c.wait_for_workers(1, timeout=60)
            r = command("--scheduler", cluster.scheduler_address, "--dic", dic_path, "segment",
                        corpus[1], "--out", str(tmp_path / "out"))
        finally:
            worker.terminate()
            worker.wait(timeout=60)
    assert r.returncode == 3, r.stderr
    lines = [l for l in r.stderr.decode().splitlines() if l.startswith("tavrin:")]
    assert lines == [
        "tavrin: the cluster's workers cannot import the tavrin package (No module named "
        "'tavrin'); run them with a Python that has it installed"
    ], r.stderr
    assert b"Traceback" not in r.stderr


@pytest.fixture(scope="module")
def warc_corpus(tmp_path_factory):
    """A gzip WARC file with two damaged members, a plain one with a lying Content-Length, and a
    small gzip one."""
    import warc_files

    d = tmp_path_factory.mktemp("warc")
    lines = corpus_lines(900)
    records = warc_files.pages(lines[:600])
    files = {
        "crawl.warc.gz": warc_files.damaged_gzip(records),
        "crawl.warc": warc_files.damaged_plain(warc_files.pages(lines[600:890])),
        "small.warc.gz": b"".join(gzip.compress(r) for r in warc_files.pages(lines[890:])),
    }
    paths = []
    for name, body in files.items():
        (d / name).write_bytes(body)
        paths.append(str(d / name))
    return paths


def _damage_offsets(stderr):
    """(file, offset) of every damaged record that the command line warned of."""
    found = []
    for line in stderr.decode().splitlines():
        if line.startswith("tavrin: warning: ") and ": offset " in line:
            name, rest = line[len("tavrin: warning: "):].split(": offset ", 1)
            found.append((name, int(rest.split(":", 1)[0])))
    return found


def test_warc_files_equal_the_command_line(client, warc_corpus, dic_path, run_cli, tmp_path):
    # Small ranges: many tasks per file, cut at record and member starts.
    seg = job.segment_files(
        client, warc_corpus, tmp_path / "s", dictionary=dic_path, chunk_bytes=CHUNK, warc=True
    )
    tok = job.tokenize_files(
        client,
        warc_corpus,
        tmp_path / "t",
        dictionary=dic_path,
        mode="query",
        chunk_bytes=CHUNK,
        warc=True,
    )
    damage = []
    pages = 0
    for f in warc_corpus:
        name = os.path.basename(f) + ".jsonl"
        expected = run_cli("segment", "--json", "--warc", f)
        assert (tmp_path / "s" / name).read_bytes() == expected.stdout
        assert (tmp_path / "t" / name).read_bytes() == run_cli(
            "tokenize", "--json", "--query", "--warc", f
        ).stdout
        damage += _damage_offsets(expected.stderr)
        pages += expected.stdout.count(b"\n")
    assert len(damage) == 3 and pages > 880
    # The character model reaches the workers' WARC path too.
    hmm = job.tokenize_files(
        client,
        warc_corpus,
        tmp_path / "h",
        dictionary=dic_path,
        character_model=True,
        chunk_bytes=CHUNK,
        warc=True,
    )
    assert hmm.ok
    changed = 0
    for f in warc_corpus:
        name = os.path.basename(f) + ".jsonl"
        expected = run_cli("tokenize", "--json", "--character-model", "--warc", f).stdout
        assert (tmp_path / "h" / name).read_bytes() == expected
        changed += expected != run_cli("tokenize", "--json", "--warc", f).stdout
    # The model joins names in the crawl; a small file may hold none.
    assert changed > 0
    for report in (seg, tok):
        assert report.ok
        assert [(n, o) for n, o, _ in report.damaged_records] == damage
        assert report.lines == pages

    index, documents, report = job.index_files(
        client, warc_corpus, dictionary=dic_path, chunk_bytes=CHUNK, warc=True
    )
    assert documents == report.lines == pages
    for query in ([], ["银行"], ["中国"]):
        flags = [a for q in query for a in ("-q", q)]
        expected = run_cli("index", "--warc", *warc_corpus, *flags).stdout
        assert index_output(index, documents, [q.encode() for q in query], False) == expected


def test_warc_ranges_hold_whole_records(warc_corpus, tmp_path):
    import warc_files

    big = warc_files.page("http://big.example/", "<urn:uuid:big>", "北京" * 20000)
    path = tmp_path / "big.warc"
    path.write_bytes(b"".join([warc_files.page("http://a/", "<urn:uuid:a>", "x"), big] * 3))
    for f in [*warc_corpus, str(path)]:
        data = open(f, "rb").read()
        ranges = list(job.iter_warc_chunks(f, 1000))
        assert len(ranges) > 3 and all(p is None for _, _, p in ranges)
        assert b"".join(r for _, r, _ in ranges) == data
        at = 0
        for offset, r, _ in ranges:
            assert offset == at
            at += len(r)
            if f.endswith(".gz"):
                # Damaged members aside, a range opens with a member holding a record.
                if offset == 0 or r[:2] == b"\x1f\x8b":
                    head = gzip.GzipFile(fileobj=io.BytesIO(r)).read(7)
                    assert head == b"WARC/1."
            else:
                assert r.startswith(b"WARC/1.")


def test_the_command_reads_warc_files(client, warc_corpus, dic_path, run_cli, tmp_path):
    scheduler = client.scheduler.address
    out = tmp_path / "out"
    r = command("--scheduler", scheduler, "--dic", dic_path, "--warc", "--chunk-mb", "0.01",
                "tokenize", *warc_corpus, "--out", str(out))
    assert r.returncode == 0, r.stderr
    expected_err = b""
    for f in warc_corpus:
        expected = run_cli("tokenize", "--json", "--warc", f)
        assert (out / (os.path.basename(f) + ".jsonl")).read_bytes() == expected.stdout
        expected_err += b"".join(
            line + b"\n" for line in expected.stderr.splitlines() if b": offset " in line
        )
    # The same warnings as the command line's, then their count.
    assert r.stderr.startswith(expected_err)
    assert b"3 damaged WARC records were skipped" in r.stderr

    r = command("--scheduler", scheduler, "--dic", dic_path, "--warc", "index", *warc_corpus,
                "-q", "中国")
    assert r.returncode == 0, r.stderr
    assert r.stdout == run_cli("index", "--warc", *warc_corpus, "-q", "中国").stdout


def test_a_file_gzipped_whole_is_read_by_the_worker(
    client, dic_path, run_cli, tmp_path, monkeypatch
):
    import warc_files

    records = warc_files.pages(corpus_lines(2000))
    path = tmp_path / "whole.warc.gz"
    # A first member on its own, then the rest in one member too long to carry.
    path.write_bytes(gzip.compress(records[0]) + gzip.compress(b"".join(records[1:])))
    monkeypatch.setattr(job, "MAX_WARC_RANGE_BYTES", 4096)
    assert path.stat().st_size > 4 * 4096
    ranges = list(job.iter_warc_chunks(path, 1024))
    assert ranges[-1][1] is None and ranges[-1][2] == str(path)
    report = job.tokenize_files(
        client, [str(path)], tmp_path / "out", dictionary=dic_path, chunk_bytes=1024, warc=True
    )
    assert report.ok and not report.damaged_records
    expected = run_cli("tokenize", "--json", "--warc", str(path)).stdout
    assert (tmp_path / "out" / "whole.warc.gz.jsonl").read_bytes() == expected


def test_a_record_that_claims_too_much_costs_itself_only(client, dic_path, run_cli, tmp_path):
    # A record whose Content-Length claims more than a record may hold (300 MiB) in a file that
    # does not hold it: the records after it are read all the same, by the command line and the
    # cluster alike, and the one record is reported.
    import warc_files

    records = warc_files.pages(corpus_lines(60))
    claim = warc_files.record(
        "response", "http://big.example/", "<urn:uuid:big>", "application/http; msgtype=response",
        b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n" + "中国".encode() * 50,
        length=300 << 20,
    )
    shapes = {
        "claim.warc": lambda rs: b"".join(rs),
        "claim.warc.gz": lambda rs: b"".join(gzip.compress(r) for r in rs),
    }
    wheres = {"early": [5], "late": [len(records) - 2], "twice": [3, 40]}
    files, pages = [], {}
    for where, at in wheres.items():
        damaged = list(records)
        for k in reversed(at):
            damaged.insert(k, claim)
        for name, shape in shapes.items():
            path = tmp_path / f"{where}-{name}"
            path.write_bytes(shape(damaged))
            files.append(str(path))
            pages[str(path)] = len(at)
    report = job.segment_files(
        client, files, tmp_path / "out", dictionary=dic_path, chunk_bytes=1024, warc=True
    )
    whole = len(run_cli("segment", "--json", "--warc", files[0]).stdout.splitlines())
    damage = []
    for f in files:
        expected = run_cli("segment", "--json", "--warc", f)
        assert (tmp_path / "out" / (os.path.basename(f) + ".jsonl")).read_bytes() == expected.stdout
        # Every page of the file but the claiming records: as many as the first file holds.
        assert len(expected.stdout.splitlines()) == whole
        assert len(_damage_offsets(expected.stderr)) == pages[f]
        assert b"larger than the 256 MiB a record may hold" in expected.stderr
        damage += _damage_offsets(expected.stderr)
    assert [(n, o) for n, o, _ in report.damaged_records] == damage
    assert report.lines == whole * len(files)
    assert whole == sum(1 for r in records if b"WARC-Type: response" in r)


@pytest.fixture(scope="module")
def no_workers():
    """A scheduler that no worker ever joins: a job on it waits for workers."""
    cluster = distributed.LocalCluster(
        n_workers=0, processes=True, host="127.0.0.1", dashboard_address=":0",
        silence_logs=logging.CRITICAL,
    )
    c = distributed.Client(cluster, timeout=60)
    try:
        yield c
    finally:
        c.close()
        cluster.close()


def test_a_cluster_without_workers_fails_the_job_after_the_wait(no_workers, corpus, dic_path,
                                                               tmp_path):
    out = tmp_path / "out"
    with pytest.raises(job.NoWorkersError, match="no worker for 0.5 s"):
        job.segment_files(no_workers, corpus[:1], out, dictionary=dic_path, worker_wait=0.5)
    assert os.listdir(out) == []
    r = command("--scheduler", no_workers.scheduler.address, "--dic", dic_path,
                "--worker-wait", "1", "tokenize", corpus[0], "--out", str(out))
    assert r.returncode == 3, r.stderr
    assert b"tavrin: the cluster could not finish the job: the cluster has had no worker for 1 s" \
        in r.stderr
    assert b"Traceback" not in r.stderr and os.listdir(out) == []


@pytest.mark.parametrize("signum", [signal.SIGTERM, signal.SIGINT])
def test_a_signal_removes_the_outputs_being_written(no_workers, corpus, dic_path, tmp_path,
                                                    signum):
    out = tmp_path / "out"
    part = out / (os.path.basename(corpus[0]) + ".jsonl.part")
    p = subprocess.Popen(
        [sys.executable, "-m", "tavrin.distributed", "--scheduler", no_workers.scheduler.address,
         "--dic", dic_path, "segment", corpus[0], "--out", str(out)],
        stdout=subprocess.PIPE, stderr=subprocess.PIPE,
    )
    try:
        # The job writes its output as NAME.jsonl.part and waits for workers.
        for _ in range(600):
            if part.exists() or p.poll() is not None:
                break
            time.sleep(0.1)
        assert part.exists(), p.communicate()[1]
        p.send_signal(signum)
        _, err = p.communicate(timeout=120)
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()
    assert p.returncode == -signum, err
    assert os.listdir(out) == []
    assert b"Traceback" not in err
