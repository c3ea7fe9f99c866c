#!/usr/bin/python3
"""Parts of speech and keywords from Python, tavrin against Debian's jieba on the same text:
tavrin.posseg.cut against jieba.posseg.cut (HMM on and off, every pair read) and
tavrin.analyse.extract_tags / textrank against jieba.analyse's, one call per line, one thread.
Each is timed as the best of a few rounds after a warm-up round (which loads the dictionaries).

    PYTHONPATH=build/python bench/posseg_speed.py [CORPUS] [--lines N]

CORPUS defaults to the news corpus of bench/make-corpus (made when missing).
"""
import argparse
import subprocess
import time
from pathlib import Path

import jieba
import jieba.analyse
import jieba.posseg

import tavrin.analyse
import tavrin.posseg

jieba.setLogLevel(60)
parser = argparse.ArgumentParser()
parser.add_argument("corpus", nargs="?")
parser.add_argument("--lines", type=int, default=3000)
parser.add_argument("--rounds", type=int, default=3)
args = parser.parse_args()
corpus = args.corpus or subprocess.run(
    [str(Path(__file__).resolve().parent / "make-corpus"), "news"], check=True,
    capture_output=True, text=True).stdout.strip()
lines = [l for l in Path(corpus).read_text(encoding="utf-8").splitlines() if l.strip()][:args.lines]
size = sum(len(l.encode("utf-8")) for l in lines)


def best(run):
    run()
    times = []
    for _ in range(args.rounds):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return min(times)


def pairs(cut, hmm):
    def run():
        for line in lines:
            for w, f in cut(line, HMM=hmm):
                pass
    return run


def keywords(extract):
    def run():
        for line in lines:
            extract(line, topK=20)
    return run


print(f"{len(lines)} lines, {size / 1e6:.2f} MB of {corpus}")
for name, ours, theirs in (
        ("posseg.cut HMM=True", pairs(tavrin.posseg.cut, True), pairs(jieba.posseg.cut, True)),
        ("posseg.cut HMM=False", pairs(tavrin.posseg.cut, False), pairs(jieba.posseg.cut, False)),
        ("analyse.extract_tags", keywords(tavrin.analyse.extract_tags),
         keywords(jieba.analyse.extract_tags)),
        ("analyse.textrank", keywords(tavrin.analyse.textrank), keywords(jieba.analyse.textrank))):
    a, b = best(ours), best(theirs)
    print(f"{name:22} tavrin {size / a / 1e6:6.2f} MB/s   jieba {size / b / 1e6:6.2f} MB/s   "
          f"{b / a:5.1f}x")
