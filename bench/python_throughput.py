"""The measurements of bench/python-throughput: python_throughput.py CORPUS TAVRIN_EXE DIC."""

import logging
import os
import subprocess
import sys
import tempfile
import time

import tavrin


def loop_seconds(call):
    start = time.perf_counter()
    call()  # its results freed within the time too
    return time.perf_counter() - start


def best(call, runs=3):
    return min(loop_seconds(call) for _ in range(runs))


def process_seconds(args):
    return best(lambda: subprocess.run(args, stdout=subprocess.DEVNULL, check=True))


def main():
    # Everything runs in here: the cluster's worker processes import this file again (spawn),
    # and must not rerun the benchmark.
    corpus, exe, dic = sys.argv[1:4]
    with open(corpus, encoding="utf-8") as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    mb = sum(len(line.encode()) + 1 for line in lines) / 1e6
    cores = os.cpu_count() or 1

    def row(name, seconds):
        print(f"{name:<52} {seconds:9.2f} {mb / seconds:8.1f}", flush=True)

    print(f"corpus: {corpus}, {mb:.1f} MB, {len(lines)} lines; one call per line unless named")
    print(f"{'run':<52} {'seconds':>9} {'MB/s':>8}")

    seg = tavrin.Segmenter(tavrin.Dictionary(dic))

    # Reading a result makes every Python object of it: an Items' lists of str, each Token of a
    # batch's Tokens (a batch makes them only when read, so its call alone is not the whole work).
    def read_items(results):
        for items in results:
            items.words, items.runs
        return results

    def read_tokens(results):
        for tokens in results:
            for _ in tokens:
                pass
        return results

    timed = [
        ("tavrin Segmenter.segment, 1 thread", lambda: [seg.segment(l) for l in lines], read_items),
        ("tavrin Segmenter.segment_many, 1 thread",
         lambda: seg.segment_many(lines, threads=1), read_items),
        (f"tavrin Segmenter.segment_many, {cores} threads",
         lambda: seg.segment_many(lines), read_items),
        ("tavrin Segmenter.tokenize, 1 thread", lambda: [seg.tokenize(l) for l in lines],
         read_tokens),
        ("tavrin Segmenter.tokenize_many, 1 thread",
         lambda: seg.tokenize_many(lines, threads=1), read_tokens),
        (f"tavrin Segmenter.tokenize_many, {cores} threads",
         lambda: seg.tokenize_many(lines), read_tokens),
    ]
    for name, call, read in timed:
        row(name, best(call))
        row("  the same, every result read", best(lambda: read(call())))
    os.environ["TAVRIN_DIC"] = dic
    row("tavrin.cut_for_search, 1 thread", best(lambda: [tavrin.cut_for_search(l) for l in lines]))

    if os.access(exe, os.X_OK):
        with tempfile.NamedTemporaryFile() as empty:
            for command in ("segment", "tokenize"):
                for j in ("1", str(cores)):
                    start_up = process_seconds([exe, command, "-j", j, "--dic", dic, empty.name])
                    total = process_seconds([exe, command, "-j", j, "--dic", dic, corpus])
                    row(f"tavrin {command} -j {j} (command line)", total - start_up)

    try:
        import distributed

        import tavrin.distributed as job
    except ImportError:
        print("python-throughput: Dask is missing; its row is skipped", file=sys.stderr)
    else:
        with distributed.LocalCluster(
            n_workers=cores,
            threads_per_worker=1,
            processes=True,
            host="127.0.0.1",
            dashboard_address=None,
            silence_logs=logging.CRITICAL,
        ) as cluster, distributed.Client(cluster) as client, tempfile.TemporaryDirectory() as out:

            def run():
                job.segment_files(client, [corpus], out, dictionary=dic)

            run()  # the workers load the dictionary
            row(f"tavrin.distributed segment, {cores} local workers", best(run))

    try:
        import jieba
    except ImportError:
        print("python-throughput: jieba is missing (apt-get install python3-jieba)",
              file=sys.stderr)
    else:
        jieba.setLogLevel(logging.ERROR)
        jieba.initialize()
        row(
            "jieba.cut_for_search (python3-jieba), 1 thread",
            loop_seconds(lambda: [list(jieba.cut_for_search(l)) for l in lines]),
        )


if __name__ == "__main__":
    main()
