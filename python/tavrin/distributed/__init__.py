"""Segmenting a corpus on a Dask cluster (distributed.Client).

Every input file holds one document per line (LF or CR LF). The client reads the files, cuts
them into chunks of whole lines and hands the chunks to the workers; the results come back in
input order, so that

    segment_files(client, files, out)   writes out/NAME.jsonl per input file, byte for byte
                                        what `tavrin segment --json NAME` prints;
    tokenize_files(client, files, out)  the same for `tavrin tokenize --json`;
    index_files(client, files)          builds the word-occurrence index of `tavrin index`:
                                        documents numbered from 1 across all files in order.

Workers load the dictionary once per process: name it by a path that the workers can read
(default: each worker's own default dictionary, see tavrin.default_folder()). A worker that
cannot load it fails the job with tavrin.DictionaryError and the dictionary's message. An input
file that cannot be read is reported in the JobReport by name, and the other files are still
done.

The command line: python3 -m tavrin.distributed --help.
"""

import contextlib
import dataclasses
import os
from typing import List, Optional, Tuple

from .._tavrin import OccurrenceIndex
from . import _work

DEFAULT_CHUNK_BYTES = 1 << 20


@dataclasses.dataclass
class JobReport:
    """What a job met besides its results."""

    failed_files: List[Tuple[str, str]] = dataclasses.field(default_factory=list)  # (name, why)
    lines: int = 0  # documents done
    lines_with_bad_bytes: int = 0  # documents holding bytes not valid in the encoding

    @property
    def ok(self):
        return not self.failed_files


def _dictionary_key(dictionary):
    if dictionary is None:
        return None
    path = getattr(dictionary, "path", dictionary)
    return os.path.abspath(os.fspath(path))


def read_chunks(path, chunk_bytes=DEFAULT_CHUNK_BYTES):
    """The file's bytes as a list of chunks of whole lines, each about chunk_bytes long (a
    longer line makes a longer chunk). Raises OSError when the file cannot be read."""
    chunks = []
    rest = b""
    with open(path, "rb") as f:
        while True:
            block = f.read(chunk_bytes)
            if not block:
                break
            data = rest + block if rest else block
            cut = data.rfind(b"\n") + 1
            if cut == 0:
                rest = data
                continue
            chunks.append(data[:cut])
            rest = data[cut:]
    if rest:
        chunks.append(rest)
    return chunks


def _read_inputs(files, chunk_bytes, report):
    """[(file, chunks)] for the readable files, in order; the others go into the report."""
    inputs = []
    for name in files:
        try:
            inputs.append((name, read_chunks(name, chunk_bytes)))
        except OSError as e:
            report.failed_files.append((name, e.strerror or str(e)))
    return inputs


def _run(client, inputs, submit, progress):
    """Submits submit(chunk) for every chunk and yields (file index, result) in input order.
    Whatever is left when the caller stops (an error, a break) is cancelled."""
    owners = [i for i, (_, chunks) in enumerate(inputs) for _ in chunks]
    chunks = [chunk for _, file_chunks in inputs for chunk in file_chunks]
    # Scattered first: the data goes to the workers straight, not through the scheduler.
    data = client.scatter(chunks) if chunks else []
    del chunks
    futures = [(i, submit(d)) for i, d in zip(owners, data)]
    del data
    if progress and futures:
        from distributed import progress as show_progress

        show_progress([f for _, f in futures])
    done = 0
    try:
        for k, (i, future) in enumerate(futures):
            result = future.result()
            futures[k] = None  # lets the cluster forget the result
            done = k + 1
            yield i, result
    finally:
        rest = [f for _, f in futures[done:] if f is not None]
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


def _write_files(client, files, out_dir, submit, chunk_bytes, progress):
    """Writes each output as NAME.jsonl.part and renames it when the job has succeeded, so that
    a failed job leaves no output that looks complete."""
    report = JobReport()
    outputs = output_names(files, out_dir)
    os.makedirs(out_dir, exist_ok=True)
    inputs = _read_inputs(files, chunk_bytes, report)
    targets = dict(zip(files, outputs))
    handles = []
    done = False
    try:
        for name, _ in inputs:
            handles.append(open(targets[name] + ".part", "wb"))
        for i, (out, lines, bad) in _run(client, inputs, submit, progress):
            handles[i].write(out)
            report.lines += lines
            report.lines_with_bad_bytes += bad
        for h in handles:
            h.close()
        for name, _ in inputs:
            os.replace(targets[name] + ".part", targets[name])
        done = True
    finally:
        if not done:
            for h in handles:
                h.close()
                with contextlib.suppress(OSError):
                    os.remove(h.name)
    return report


def segment_files(
    client,
    files,
    out_dir,
    dictionary=None,
    encoding="utf-8",
    chunk_bytes=DEFAULT_CHUNK_BYTES,
    progress=False,
):
    """Segments every line of every file on the cluster; writes out_dir/NAME.jsonl per file as
    `tavrin segment --json` prints it. Returns a JobReport."""
    key = _dictionary_key(dictionary)

    def submit(chunk):
        return client.submit(_work.segment_chunk, key, chunk, encoding, pure=False)

    return _write_files(client, files, out_dir, submit, chunk_bytes, progress)


def tokenize_files(
    client,
    files,
    out_dir,
    dictionary=None,
    mode="index",
    whole_runs=False,
    encoding="utf-8",
    chunk_bytes=DEFAULT_CHUNK_BYTES,
    progress=False,
):
    """Tokenises every line of every file on the cluster; writes out_dir/NAME.jsonl per file as
    `tavrin tokenize --json` prints it (mode="query": --query; whole_runs: --whole-runs)."""
    key = _dictionary_key(dictionary)

    def submit(chunk):
        return client.submit(
            _work.tokenize_chunk, key, chunk, encoding, mode, whole_runs, pure=False
        )

    return _write_files(client, files, out_dir, submit, chunk_bytes, progress)


def index_files(
    client,
    files,
    dictionary=None,
    encoding="utf-8",
    chunk_bytes=DEFAULT_CHUNK_BYTES,
    progress=False,
    index: Optional[OccurrenceIndex] = None,
):
    """Builds the word-occurrence index of `tavrin index` over the files: every line a
    document, numbered from 1 across all files in order; the workers segment, the client adds
    every item (the words, then the runs) under its document's number, in order.
    Returns (index, documents, JobReport)."""
    key = _dictionary_key(dictionary)
    report = JobReport()
    index = OccurrenceIndex() if index is None else index
    inputs = _read_inputs(files, chunk_bytes, report)

    def submit(chunk):
        return client.submit(_work.items_chunk, key, chunk, encoding, pure=False)

    documents = 0
    for _, (counts, packed, lines, bad) in _run(client, inputs, submit, progress):
        index._add_packed(documents + 1, counts, packed)
        documents += lines
        report.lines_with_bad_bytes += bad
    report.lines = documents
    return index, documents, report
