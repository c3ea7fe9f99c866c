"""Segmenting a corpus on a Dask cluster (distributed.Client).

Every input file holds one document per line (LF or CR LF). The client reads the files, cuts
them into chunks of whole lines and hands the chunks to the workers; the results come back in
input order, so that

    segment_files(client, files, out)   writes out/NAME.jsonl per input file, byte for byte
                                        what `tavrin segment --json NAME` prints;
    tokenize_files(client, files, out)  the same for `tavrin tokenize --json`;
    index_files(client, files)          builds the word-occurrence index of `tavrin index`:
                                        documents numbered from 1 across all files in order.

WARC files (warc=True): every record that holds a page is one document, as with `tavrin ...
--warc`; the outputs carry each record's "uri" and "record", and the index numbers the records
from 1 across all files. A file is one task, or, when larger than chunk_bytes (8 MB by default
for WARC), one task per range of whole records (of whole gzip members for a gzip file; a member
longer than 64 MiB, as in a file gzipped whole, is read by a worker from the file's path). Damaged
records are counted in the JobReport with their file offsets, as the command line warns of them;
the other records are still done.

Workers load the dictionary once per process: name it by a path that the workers can read
(default: each worker's own default dictionary, see tavrin.default_folder()). A worker that
cannot load it fails the job with tavrin.DictionaryError and the dictionary's message. An input
file that cannot be read is reported in the JobReport by name, and the other files are still
done.

While the cluster has no worker at all (every one lost, or none started), a job waits
worker_wait seconds (DEFAULT_WORKER_WAIT, 300, unless given; None waits for ever), then fails
with NoWorkersError; its outputs so far are removed, as for any failed job.

The command line: python3 -m tavrin.distributed --help.
"""

import contextlib
import dataclasses
import os
import sys
import warnings
from typing import List, Optional, Tuple

from .._tavrin import OccurrenceIndex
from . import _work

DEFAULT_CHUNK_BYTES = 1 << 20
DEFAULT_WARC_CHUNK_BYTES = 8 << 20
# How often a task is run again after it failed (e.g. its worker was lost while it ran).
TASK_RETRIES = 3
# How long a job waits, by default, while the cluster has no worker at all (every one lost, or
# none started yet), before it fails with NoWorkersError: long enough for workers to restart.
DEFAULT_WORKER_WAIT = 300.0


class NoWorkersError(RuntimeError):
    """The cluster had no worker for longer than the job was told to wait (worker_wait)."""


@dataclasses.dataclass
class JobReport:
    """What a job met besides its results."""

    failed_files: List[Tuple[str, str]] = dataclasses.field(default_factory=list)  # (name, why)
    lines: int = 0  # documents done
    lines_with_bad_bytes: int = 0  # documents holding bytes not valid in the encoding
    # WARC input: the damaged records skipped, as (file, offset, what was wrong).
    damaged_records: List[Tuple[str, int, str]] = dataclasses.field(default_factory=list)

    @property
    def ok(self):
        return not self.failed_files


def _dictionary_key(dictionary):
    if dictionary is None:
        return None
    path = getattr(dictionary, "path", dictionary)
    return os.path.abspath(os.fspath(path))


def iter_chunks(path, chunk_bytes=DEFAULT_CHUNK_BYTES):
    """Yields the file's bytes as chunks of whole lines, each about chunk_bytes long (a longer
    line makes a longer chunk). Raises OSError when the file cannot be read."""
    pending = []  # blocks read since the last line end, none holding one
    with open(path, "rb") as f:
        while True:
            block = f.read(chunk_bytes)
            if not block:
                break
            cut = block.rfind(b"\n") + 1
            if cut == 0:
                # Kept aside, not joined to the others yet: joining at each block would copy a
                # long line over and over.
                pending.append(block)
                continue
            pending.append(block[:cut])
            yield b"".join(pending)
            pending = [block[cut:]] if cut < len(block) else []
    if pending:
        yield b"".join(pending)


# A gzip member longer than this (a file gzipped whole) is not carried in a task: the worker reads
# the rest of the file itself, from where the member starts.
MAX_WARC_RANGE_BYTES = 64 << 20


def iter_warc_chunks(path, chunk_bytes=DEFAULT_WARC_CHUNK_BYTES):
    """Yields (file offset, bytes, None) for ranges of a WARC file of about chunk_bytes each (a
    larger record makes a larger range), each of whole records, or of whole gzip members for a
    gzip file, so that a worker reads them as the command line reads the whole file. A gzip
    member longer than MAX_WARC_RANGE_BYTES ends the ranges with (file offset, None, path): the
    rest of the file, from that offset, for a worker that can read the path to read as a stream.
    Raises OSError when the file cannot be read."""
    from .._tavrin import _warc_cut_point

    # How far before the end of what was searched a cut may still be found once more bytes
    # come: a gzip member is recognised by the bytes after its start.
    overlap = 8192
    with open(path, "rb") as f:
        gzip = f.read(2) == b"\x1f\x8b"
        f.seek(0)
        offset = 0
        pending = b""
        while True:
            # Reads grow with a large record, so that each byte is searched a few times only.
            block = f.read(max(chunk_bytes, len(pending)))
            if not block:
                break
            data = pending + block if pending else block
            cut = _warc_cut_point(data, gzip, max(1, len(pending) - overlap))
            if cut == 0:
                if gzip and len(data) >= MAX_WARC_RANGE_BYTES:
                    yield offset, None, os.fspath(path)
                    return
                pending = data
                continue
            yield offset, data[:cut], None
            offset += cut
            pending = data[cut:]
    if pending:
        yield offset, pending, None


def read_chunks(path, chunk_bytes=DEFAULT_CHUNK_BYTES):
    """iter_chunks() as a list."""
    return list(iter_chunks(path, chunk_bytes))


def _readable(files, report):
    """The files that can be opened for reading, in order; the others go into the report."""
    readable = []
    for name in files:
        try:
            with open(name, "rb"):
                pass
        except OSError as e:
            report.failed_files.append((name, e.strerror or str(e)))
        else:
            readable.append(name)
    return readable


def _tasks_ahead(client):
    """How many chunks are given to the cluster before their results are taken: enough to keep
    every worker thread busy, few enough that the chunks in flight stay a small part of memory."""
    return max(4, 4 * sum(client.nthreads().values()))


def _result(client, future, worker_wait):
    """future.result(), failing with NoWorkersError once the cluster has had no worker for
    worker_wait seconds (None: waits for as long as it takes)."""
    import time

    if worker_wait is None:
        return future.result()
    poll = min(5.0, max(0.1, worker_wait / 4))
    alone_since = None
    while True:
        try:
            return future.result(timeout=poll)
        except TimeoutError:
            if future.done():
                continue
        if client.scheduler_info().get("workers"):
            alone_since = None
            continue
        now = time.monotonic()
        alone_since = now if alone_since is None else alone_since
        if now - alone_since >= worker_wait:
            raise NoWorkersError(
                f"the cluster has had no worker for {worker_wait:g} s (every one was lost, or "
                "none was started); start workers, or give a longer wait"
            )


def _run(client, files, submit, chunk_bytes, report, progress, warc=False,
         worker_wait=DEFAULT_WORKER_WAIT):
    """Submits submit(chunk) for every chunk of every file, reading the files as it goes, and
    yields (file index, result) in input order. A file that cannot be read part way goes into
    the report as failed, and yields nothing more.

    Each task carries its chunk's bytes, not a reference to data held by one worker, so that
    the scheduler can run it again on another worker when the one it was on is lost; tasks
    that fail for such reasons are retried. Whatever is left when the caller stops (an error,
    a break) is cancelled. While the cluster has no worker, it waits worker_wait seconds at
    most, then raises NoWorkersError."""
    from collections import deque

    ahead = _tasks_ahead(client)
    futures = deque()

    chunker = iter_warc_chunks if warc else iter_chunks

    def chunks():
        for i, name in enumerate(files):
            try:
                for chunk in chunker(name, chunk_bytes):
                    yield i, chunk
            except OSError as e:
                report.failed_files.append((name, e.strerror or str(e)))
                yield i, None  # marks the file as failed for the caller

    total = sum(os.path.getsize(name) for name in files) if progress else 0
    done = 0

    def send(chunk):
        # The chunk travels in the task, which Dask warns of from 1 MB on: on purpose here.
        with warnings.catch_warnings():
            warnings.filterwarnings("ignore", "Large object of size", UserWarning)
            return submit(chunk)

    def take():
        nonlocal done
        i, future, size = futures.popleft()
        result = None if future is None else _result(client, future, worker_wait)
        if progress:
            done += size
            print(f"\r{done / 1e6:.1f} of {total / 1e6:.1f} MB", end="", file=sys.stderr)
        return i, result

    try:
        for i, chunk in chunks():
            if chunk is None:
                size = 0
            elif not warc:
                size = len(chunk)
            elif chunk[1] is None:  # the rest of the file, read by the worker
                size = os.path.getsize(chunk[2]) - chunk[0]
            else:
                size = len(chunk[1])
            futures.append((i, None if chunk is None else send(chunk), size))
            del chunk
            while len(futures) > ahead:
                yield take()
        while futures:
            yield take()
        if progress:
            print(file=sys.stderr)
    finally:
        rest = [f for _, f, _ in futures if f is not None]
        if rest:
            client.cancel(rest)


def output_names(files, out_dir):
    """out_dir/NAME.jsonl for every input file (NAME its base name). Raises ValueError when two
    inputs share a base name, since one output would overwrite the other."""
    names = []
    seen = {}
    for name in files:
        base = os.path.basename(name)
        if base in seen:
            raise ValueError(f"{seen[base]} and {name} would both write {base}.jsonl")
        seen[base] = name
        names.append(os.path.join(out_dir, base + ".jsonl"))
    return names


def _chunk_bytes(chunk_bytes, warc):
    if chunk_bytes is not None:
        return chunk_bytes
    return DEFAULT_WARC_CHUNK_BYTES if warc else DEFAULT_CHUNK_BYTES


def _note_damage(report, name, problems):
    for offset, message in problems:
        report.damaged_records.append((name, offset, message))


def _write_files(client, files, out_dir, submit, chunk_bytes, progress, warc, worker_wait):
    """Writes each output as NAME.jsonl.part and renames it when the job has succeeded, so that
    a failed job leaves no output that looks complete. An input that cannot be read has its
    output from an earlier run removed: an output beside an input always came from it."""
    report = JobReport()
    outputs = output_names(files, out_dir)
    os.makedirs(out_dir, exist_ok=True)
    targets = dict(zip(files, outputs))
    readable = _readable(files, report)
    handles = []
    failed = set()
    done = False
    try:
        for name in readable:
            handles.append(open(targets[name] + ".part", "wb"))
        for i, result in _run(
            client, readable, submit, chunk_bytes, report, progress, warc, worker_wait
        ):
            if result is None:
                failed.add(i)
                continue
            out, lines, bad = result[:3]
            if warc:
                _note_damage(report, readable[i], result[3])
            handles[i].write(out)
            report.lines += lines
            report.lines_with_bad_bytes += bad
        for h in handles:
            h.close()
        for i, name in enumerate(readable):
            if i in failed:
                os.remove(targets[name] + ".part")
            else:
                os.replace(targets[name] + ".part", targets[name])
        done = True
    finally:
        if not done:
            for h in handles:
                h.close()
                with contextlib.suppress(OSError):
                    os.remove(h.name)
        for name, _ in report.failed_files:
            with contextlib.suppress(FileNotFoundError):
                os.remove(targets[name])
    return report


def segment_files(
    client,
    files,
    out_dir,
    dictionary=None,
    encoding="utf-8",
    chunk_bytes=None,
    progress=False,
    warc=False,
    worker_wait=DEFAULT_WORKER_WAIT,
):
    """Segments every line of every file on the cluster (every page of every WARC file with
    warc=True); writes out_dir/NAME.jsonl per file as `tavrin segment --json` prints it.
    Returns a JobReport."""
    key = _dictionary_key(dictionary)

    def submit(chunk):
        if warc:
            return client.submit(
                _work.warc_chunk,
                key,
                chunk,
                "segment",
                "index",
                False,
                pure=False,
                retries=TASK_RETRIES,
            )
        return client.submit(
            _work.segment_chunk, key, chunk, encoding, pure=False, retries=TASK_RETRIES
        )

    return _write_files(
        client, files, out_dir, submit, _chunk_bytes(chunk_bytes, warc), progress, warc,
        worker_wait,
    )


def tokenize_files(
    client,
    files,
    out_dir,
    dictionary=None,
    mode="index",
    whole_runs=False,
    character_model=False,
    encoding="utf-8",
    chunk_bytes=None,
    progress=False,
    warc=False,
    worker_wait=DEFAULT_WORKER_WAIT,
):
    """Tokenises every line of every file on the cluster (every page of every WARC file with
    warc=True); writes out_dir/NAME.jsonl per file as `tavrin tokenize --json` prints it
    (mode="query": --query; whole_runs: --whole-runs; character_model: --character-model)."""
    key = _dictionary_key(dictionary)

    def submit(chunk):
        if warc:
            return client.submit(
                _work.warc_chunk,
                key,
                chunk,
                "tokenize",
                mode,
                whole_runs,
                character_model,
                pure=False,
                retries=TASK_RETRIES,
            )
        return client.submit(
            _work.tokenize_chunk,
            key,
            chunk,
            encoding,
            mode,
            whole_runs,
            character_model,
            pure=False,
            retries=TASK_RETRIES,
        )

    return _write_files(
        client, files, out_dir, submit, _chunk_bytes(chunk_bytes, warc), progress, warc,
        worker_wait,
    )


def index_files(
    client,
    files,
    dictionary=None,
    encoding="utf-8",
    chunk_bytes=None,
    progress=False,
    index: Optional[OccurrenceIndex] = None,
    warc=False,
    worker_wait=DEFAULT_WORKER_WAIT,
):
    """Builds the word-occurrence index of `tavrin index` over the files: every line a
    document, numbered from 1 across all files in order; the workers segment, the client adds
    every item (the words, then the runs) under its document's number, in order; with
    warc=True every page of every WARC file is a document. Returns (index, documents,
    JobReport)."""
    key = _dictionary_key(dictionary)
    report = JobReport()
    index = OccurrenceIndex() if index is None else index
    readable = _readable(files, report)

    def submit(chunk):
        if warc:
            return client.submit(
                _work.warc_items_chunk, key, chunk, pure=False, retries=TASK_RETRIES
            )
        return client.submit(
            _work.items_chunk, key, chunk, encoding, pure=False, retries=TASK_RETRIES
        )

    documents = 0
    chunk_bytes = _chunk_bytes(chunk_bytes, warc)
    for i, result in _run(
        client, readable, submit, chunk_bytes, report, progress, warc, worker_wait
    ):
        if result is None:
            continue  # a file that failed part way: its lines so far are indexed
        counts, packed, lines, bad = result[:4]
        if warc:
            _note_damage(report, readable[i], result[4])
        index._add_packed(documents + 1, counts, packed)
        documents += lines
        report.lines_with_bad_bytes += bad
    report.lines = documents
    return index, documents, report
