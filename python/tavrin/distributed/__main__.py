"""python3 -m tavrin.distributed: segment, tokenise or index files on a Dask cluster.

Exit status as the tavrin command line's: 0 when all went well, 1 when some input could not be
read or output not written (the other files are still done), 2 when the dictionary cannot be
loaded or the command line is wrong; and 3 when the cluster cannot run the job (its workers lack
the tavrin package, the scheduler is gone, a task's workers were lost more often than retried,
the cluster had no worker for --worker-wait seconds).

Ended by SIGTERM or SIGINT, it removes the outputs it was writing (NAME.jsonl.part) and ends as
that signal ends a program.
"""

import argparse
import contextlib
import logging
import os
import signal
import sys

EXIT_INPUT = 1
EXIT_DICTIONARY = 2
EXIT_CLUSTER = 3


def _why(error):
    """An exception in one line: its type and its message."""
    message = " ".join(str(error).split())
    return f"{type(error).__name__}: {message}" if message else type(error).__name__


def _json_string(text):
    """A JSON string literal as the tavrin command line writes it."""
    out = ['"']
    for c in text:
        o = ord(c)
        if c == '"':
            out.append('\\"')
        elif c == "\\":
            out.append("\\\\")
        elif c == "\n":
            out.append("\\n")
        elif c == "\r":
            out.append("\\r")
        elif c == "\t":
            out.append("\\t")
        elif o < 0x20:
            out.append("\\u%04x" % o)
        else:
            out.append(c)
    out.append('"')
    return "".join(out)


def index_output(index, documents, queries, json):
    """What `tavrin index` prints: one line per query (bytes, as given on the command line), or
    the numbers of documents, entries and postings."""
    from tavrin import normalise

    lines = []
    if not queries:
        e, p = index.entry_count, index.posting_count
        if json:
            lines.append(f'{{"documents":{documents},"entries":{e},"postings":{p}}}\n'.encode())
        else:
            lines.append(f"documents\t{documents}\nentries\t{e}\npostings\t{p}\n".encode())
        return b"".join(lines)
    for query in queries:
        occurrences, docs = index.find(query)
        # The word as it was looked up: normalised and trimmed of spaces.
        word = normalise(query).strip(" ")
        if json:
            numbers = ",".join(map(str, docs))
            lines.append(
                f'{{"word":{_json_string(word)},"occurrences":{occurrences},'
                f'"documents":[{numbers}]}}\n'.encode()
            )
        else:
            numbers = " ".join(map(str, docs))
            lines.append(f"{word}\t{occurrences}\t{numbers}\n".encode())
    return b"".join(lines)


def _write_whole(path, data):
    """Writes PATH.part and renames it to PATH, so that a write that fails part way (a full
    disk) leaves no truncated PATH, and an earlier PATH stays as it was."""
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    part = path + ".part"
    try:
        with open(part, "wb") as f:
            f.write(data)
        os.replace(part, path)
    except BaseException:  # a failed write, or a signal (see _Ended) part way
        with contextlib.suppress(OSError):
            os.remove(part)
        raise


def _parser():
    p = argparse.ArgumentParser(
        prog="python3 -m tavrin.distributed",
        description="Segment, tokenise or index files (one document per line) on a Dask "
        "cluster, with the same output as the tavrin command line.",
    )
    where = p.add_mutually_exclusive_group(required=True)
    where.add_argument("--scheduler", metavar="tcp://HOST:PORT", help="a running Dask scheduler")
    where.add_argument(
        "--local", type=int, metavar="N", help="start a local cluster of N worker processes"
    )
    p.add_argument(
        "--dic",
        metavar="DIR",
        help="dictionary folder, which every worker must be able to read (default: each "
        "worker's own default dictionary)",
    )
    p.add_argument("--encoding", choices=["utf-8", "gbk"], default="utf-8", type=str.lower)
    p.add_argument(
        "--chunk-mb",
        type=float,
        metavar="MB",
        help="input per task (default 1; 8 for WARC files)",
    )
    p.add_argument(
        "--worker-wait",
        type=float,
        default=300.0,
        metavar="SECONDS",
        help="how long the job waits while the cluster has no worker at all (every one lost, "
        "or none started) before it fails with exit status 3 (default 300)",
    )
    p.add_argument(
        "--warc",
        action="store_true",
        help="the files are WARC files: one document per record that holds a page, as "
        "`tavrin ... --warc` reads them",
    )
    sub = p.add_subparsers(dest="command", required=True, metavar="segment|tokenize|index")

    seg = sub.add_parser("segment", help="write out/NAME.jsonl as `tavrin segment --json`")
    tok = sub.add_parser("tokenize", help="write out/NAME.jsonl as `tavrin tokenize --json`")
    for s in (seg, tok):
        s.add_argument("files", nargs="+", metavar="FILE")
        s.add_argument("--out", required=True, metavar="DIR", help="folder for the outputs")
    tok.add_argument("--query", action="store_true", help="query mode: the pieces only")
    tok.add_argument("--whole-runs", action="store_true", help="also each long Han run whole")
    tok.add_argument("--character-model", action="store_true",
                     help="join single characters by the dictionary's character model")

    idx = sub.add_parser("index", help="print what `tavrin index` prints")
    idx.add_argument("files", nargs="+", metavar="FILE")
    idx.add_argument(
        "-q", "--query", action="append", default=[], metavar="WORD", help="a word to look up"
    )
    idx.add_argument("--json", action="store_true", help="JSON lines instead of text")
    idx.add_argument("--out", metavar="DIR", help="write DIR/index.txt instead of stdout")
    return p


def _client(args, stack):
    from distributed import Client, LocalCluster

    if args.local is not None:
        if args.local < 1:
            raise SystemExit("tavrin: --local needs at least 1 worker")
        cluster = LocalCluster(
            n_workers=args.local,
            threads_per_worker=1,
            processes=True,
            host="127.0.0.1",
            dashboard_address=":0",
            # The job reports a failed task itself, with its message.
            silence_logs=logging.CRITICAL,
        )
        stack.callback(cluster.close)
        client = Client(cluster)
    else:
        client = Client(args.scheduler)
    stack.callback(client.close)
    return client


def main(argv=None):
    import tavrin
    from tavrin import distributed as job

    parser = _parser()
    args = parser.parse_args(argv)
    for q in args.query if args.command == "index" else []:
        if any(ord(c) < 0x20 or ord(c) == 0x7F for c in q):
            parser.error(f"-q {q!r}: a word holding a control character matches nothing")
    if args.command == "tokenize" and args.query and args.whole_runs:
        print("tavrin: --whole-runs applies without --query only", file=sys.stderr)
        return EXIT_DICTIONARY
    if not args.worker_wait > 0:
        parser.error("--worker-wait must be more than 0 seconds")
    chunk_bytes = None if args.chunk_mb is None else max(1, int(args.chunk_mb * (1 << 20)))
    progress = sys.stdout.isatty()
    common = dict(
        dictionary=args.dic,
        encoding=args.encoding,
        chunk_bytes=chunk_bytes,
        progress=progress,
        warc=args.warc,
        worker_wait=args.worker_wait,
    )
    status = 0
    with contextlib.ExitStack() as stack:
        try:
            client = _client(args, stack)
            if args.command == "segment":
                report = job.segment_files(client, args.files, args.out, **common)
            elif args.command == "tokenize":
                mode = "query" if args.query else "index"
                report = job.tokenize_files(
                    client, args.files, args.out, mode=mode, whole_runs=args.whole_runs,
                    character_model=args.character_model, **common
                )
            else:
                index, documents, report = job.index_files(client, args.files, **common)
        except tavrin.DictionaryError as e:
            print(f"tavrin: cannot load the dictionary: {e}", file=sys.stderr)
            return EXIT_DICTIONARY
        except job.NoWorkersError as e:
            print(f"tavrin: the cluster could not finish the job: {e}", file=sys.stderr)
            return EXIT_CLUSTER
        except ValueError as e:
            print(f"tavrin: {e}", file=sys.stderr)
            return EXIT_DICTIONARY
        except ModuleNotFoundError as e:
            if e.name != "tavrin" and not (e.name or "").startswith("tavrin."):
                raise
            print(
                f"tavrin: the cluster's workers cannot import the tavrin package ({e}); run "
                "them with a Python that has it installed",
                file=sys.stderr,
            )
            return EXIT_CLUSTER
        except OSError as e:
            print(f"tavrin: {e}", file=sys.stderr)
            return EXIT_INPUT
        except Exception as e:
            # Dask's own errors (a worker lost too often, a scheduler gone, a cancelled job):
            # one line, not Dask's traceback.
            if not type(e).__module__.startswith(("distributed", "asyncio", "concurrent")):
                raise
            print(f"tavrin: the cluster could not finish the job: {_why(e)}", file=sys.stderr)
            return EXIT_CLUSTER
    for name, why in report.failed_files:
        print(f"tavrin: {name}: {why}", file=sys.stderr)
        status = EXIT_INPUT
    for name, offset, why in report.damaged_records:
        print(f"tavrin: warning: {name}: offset {offset}: {why}", file=sys.stderr)
    if report.damaged_records:
        n = len(report.damaged_records)
        print(
            f"tavrin: warning: {n} damaged WARC record{' was' if n == 1 else 's were'} skipped "
            "(each is named above by its file offset); the other records were read",
            file=sys.stderr,
        )
    if report.lines_with_bad_bytes and args.warc:
        n = report.lines_with_bad_bytes
        print(
            f"tavrin: warning: {n} WARC record{'' if n == 1 else 's'} had bytes not valid in "
            f"{'its' if n == 1 else 'their'} charset; they were read as U+FFFD",
            file=sys.stderr,
        )
    elif report.lines_with_bad_bytes:
        n = report.lines_with_bad_bytes
        enc = "UTF-8" if args.encoding == "utf-8" else "GBK"
        print(
            f"tavrin: warning: {n} line{'' if n == 1 else 's'} had bytes that are not valid "
            f"{enc}; they were read as U+FFFD",
            file=sys.stderr,
        )
    if args.command == "index":
        queries = [os.fsencode(q) for q in args.query]
        out = index_output(index, documents, queries, args.json)
        try:
            if args.out:
                _write_whole(os.path.join(args.out, "index.txt"), out)
            else:
                sys.stdout.buffer.write(out)
                sys.stdout.flush()
        except OSError as e:
            print(f"tavrin: cannot write the index: {e}", file=sys.stderr)
            return EXIT_INPUT
    return status


class _Ended(BaseException):
    """Raised in the main thread by SIGTERM or SIGINT, so that the job's cleanup runs (its
    partial outputs are removed); not an Exception, so that nothing on the way catches it."""

    def __init__(self, signum):
        super().__init__(signum)
        self.signum = signum


def _end_on(signum, frame):
    # A second signal while the first one's cleanup runs is ignored.
    signal.signal(signum, signal.SIG_IGN)
    raise _Ended(signum)


def _run_as_program():
    for signum in (signal.SIGTERM, signal.SIGINT):
        signal.signal(signum, _end_on)
    try:
        return main()
    except _Ended as e:
        # Ends as the signal ends a program, for the caller to see.
        signal.signal(e.signum, signal.SIG_DFL)
        os.kill(os.getpid(), e.signum)
        return 128 + e.signum


if __name__ == "__main__":
    sys.exit(_run_as_program())
