#!/usr/bin/python3
# tavrin.posseg.cut against Debian's jieba.posseg.cut on running text (tests/posseg/corpus.py): the
# share of lines whose (word, flag) pairs are all the same must be at least 99% with HMM=False and
# 97% with HMM=True on each corpus. The same for the words alone that keywords count (the library's
# jieba.cut words) against jieba.cut. Lines with traditional characters are counted apart: tavrin
# finds words in the text folded (traditional characters as simplified), so it cuts and tags them
# otherwise on purpose. Run with PYTHONPATH at the built package.
#   compare_posseg.py [--show N]
import shutil
import sys
import tempfile
from pathlib import Path

import jieba
import jieba.posseg

import corpus
import tavrin
import tavrin.posseg
from tavrin import _tavrin

jieba.setLogLevel(60)
show = int(sys.argv[sys.argv.index("--show") + 1]) if "--show" in sys.argv else 3
corpora = {"samples": corpus.SAMPLES, "news": corpus.news(1500), "prose": corpus.prose(),
           "reference": corpus.reference()[:3000]}
# The shipped dictionary without the shipped dic.txt's words: jieba's words and frequencies alone.
work = Path(tempfile.mkdtemp())
dic = work / "dic"
shutil.copytree(tavrin.default_folder(), dic)
(dic / "dic.txt").write_bytes(b"")
(dic / "lookup.dat").unlink(missing_ok=True)
dictionary = tavrin.Dictionary(dic)
tagger = tavrin.posseg.POSTokenizer(dictionary)
words = _tavrin.Tagger(dictionary)


def ours_and_theirs(kind, line, hmm):
    if kind == "posseg":
        return ([(p.word, p.flag) for p in tagger.cut(line, HMM=hmm)],
                [(p.word, p.flag) for p in jieba.posseg.cut(line, HMM=hmm)])
    return [(w, "") for w in words.cut(line, hmm)], [(w, "") for w in jieba.cut(line, HMM=hmm)]


failed = False
for name, lines in corpora.items():
    if not lines:
        print(f"{name}: not installed, skipped")
        continue
    # Lines that folding changes (traditional characters) are counted apart: there tavrin also
    # finds the words of the simplified forms, on purpose.
    folded = [line for line in lines if tavrin.normalise(line) != line.lower()]
    lines = [line for line in lines if tavrin.normalise(line) == line.lower()]
    for kind, hmm, needed in (("posseg", False, 0.99), ("posseg", True, 0.97),
                              ("cut", False, 0.99), ("cut", True, 0.97)):
        differ = []
        changed = sum(1 for line in folded if len(set(map(str, ours_and_theirs(kind, line, hmm)))) > 1)
        for line in lines:
            ours, theirs = ours_and_theirs(kind, line, hmm)
            if ours != theirs:
                differ.append((line, ours, theirs))
        share = 1 - len(differ) / len(lines)
        ok = share >= needed
        failed |= not ok
        print(f"{name} {kind} HMM={hmm}: {share:.2%} of {len(lines)} lines equal (needed "
              f"{needed:.0%}); of {len(folded)} lines with traditional characters, {changed} differ")
        for line, ours, theirs in differ[:show]:
            print("   ", line[:80])
            print("      tavrin:", " ".join(f"{w}/{f}" for w, f in ours if (w, f) not in theirs)[:200])
            print("      jieba: ", " ".join(f"{w}/{f}" for w, f in theirs if (w, f) not in ours)[:200])
# User words with tags (jieba's README example), added to both the same way: every sentence alike.
USER_WORDS = [("云计算", 5, None), ("韩玉赏鉴", 3, "nz"), ("创新办", 3, "i"), ("easy_install", 3, "eng"),
              ("好用", 300, None), ("韩玉鉴赏", 3, "nz"), ("八一双鹿", 3, "nz"), ("台中", None, None),
              ("凱特琳", None, "nz"), ("石墨烯", None, None)]
for word, freq, tag in USER_WORDS:
    jieba.add_word(word, freq, tag)
user = tavrin.posseg.POSTokenizer(dictionary.with_words(
    [(w, f if f is not None else None, t or "") for w, f, t in USER_WORDS]))
for line in corpus.SAMPLES[4:10]:
    for hmm in (False, True):
        ours = [(p.word, p.flag) for p in user.cut(line, HMM=hmm)]
        theirs = [(p.word, p.flag) for p in jieba.posseg.cut(line, HMM=hmm)]
        if ours != theirs and tavrin.normalise(line) == line.lower():
            failed = True
            print("user words differ:", line, ours, theirs)
print("user words: done")
shutil.rmtree(work)
sys.exit(1 if failed else 0)
