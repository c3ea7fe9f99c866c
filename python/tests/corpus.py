"""Test documents: a table of lines that exercise the segmenter's paths, and a generated corpus of
a few thousand lines built from them."""

import random

LINES = [
    "中国人民银行发布公告",
    "中國人民銀行發佈公告",  # traditional: the same words, offsets into the traditional text
    "我爱北京天安门",
    "我和你",  # no word at all
    "mp3播放器 2009年北京 3.14米",
    "ABC Corp 在上海设立 R&D 中心",  # upper case Latin is lower-cased
    "",  # an empty document
    "   ",
    "😀中国银行😀",  # characters beyond the BMP before and after tokens
    "银行 银行 银行",  # repeats keep their positions
    "研究生命起源的研究生" * 8,  # a Han run longer than 38 characters
    "全角ＡＢＣ１２３和半角abc123",
    "“引号”、《书名》——破折号…",
    "tab\there\tand \"quotes\" \\ back",
]


def corpus_lines(n, seed=7):
    """n lines mixed from LINES and random phrases of them, deterministic for a seed."""
    rng = random.Random(seed)
    pieces = [p for line in LINES for p in line.split() if p]
    out = []
    for i in range(n):
        if i % 5 == 0:
            out.append(LINES[i % len(LINES)])
        else:
            out.append(" ".join(rng.choice(pieces) for _ in range(rng.randint(1, 6))))
    return out
