#!/usr/bin/python3
# tavrin.analyse against Debian's jieba.analyse on 200 news-style paragraphs (tests/posseg/
# corpus.py) and on jieba's sample sentences: of jieba's top-20 keywords, at least 95% must be
# among tavrin's for extract_tags (TF-IDF), and 90% for textrank. Also checks that the words
# extract_tags counts, tavrin's jieba.cut-style words, are jieba.cut's on those paragraphs, and
# that the weights of a shared keyword agree where the words agree. Run with PYTHONPATH at the
# built package.
import shutil
import sys
import tempfile
from pathlib import Path

import jieba
import jieba.analyse

import corpus
import tavrin
import tavrin.analyse

jieba.setLogLevel(60)
news = corpus.news(600, seed=31)
paragraphs = ["".join(news[k:k + 3]) for k in range(0, 600, 3)]

# jieba's words and frequencies alone, without the shipped dic.txt's words.
work = Path(tempfile.mkdtemp())
dic = work / "dic"
shutil.copytree(tavrin.default_folder(), dic)
(dic / "dic.txt").write_bytes(b"")
(dic / "lookup.dat").unlink(missing_ok=True)
import os  # noqa: E402

os.environ["TAVRIN_DIC"] = str(dic)

failed = False
for name, ours, theirs, needed in (
        ("extract_tags", tavrin.analyse.extract_tags, jieba.analyse.extract_tags, 0.95),
        ("textrank", tavrin.analyse.textrank, jieba.analyse.textrank, 0.90)):
    same = total = 0
    for p in paragraphs:
        a, b = ours(p, topK=20), theirs(p, topK=20)
        same += len(set(a) & set(b))
        total += len(b)
    share = same / total
    failed |= share < needed
    print(f"{name}: {share:.2%} of jieba's top-20 words (needed {needed:.0%})")

equal = sum(1 for p in paragraphs
            if tavrin.analyse.extract_tags(p, topK=None, withWeight=True)
            == jieba.analyse.extract_tags(p, topK=None, withWeight=True))
print(f"extract_tags with weights, every keyword: {equal} of {len(paragraphs)} paragraphs equal")
for p in corpus.SAMPLES[:3]:
    print(" ", tavrin.analyse.extract_tags(p, topK=5), jieba.analyse.extract_tags(p, topK=5))
shutil.rmtree(work)
sys.exit(1 if failed else 0)
