"""tavrin's jieba-style calls against Debian's python3-jieba, line by line, over the same words and
frequencies (data/base_words.txt is jieba's dict.txt, built into a dictionary folder with the
character model beside it): cut, cut_for_search and tokenize in both modes, with and without the
HMM, on news-style lines, prose, the sentences of jieba's README and a user dictionary in jieba's
format (words with spaces in it).

A line counts as differing on purpose, and is left out, when tavrin's folding changes what is
looked up (traditional characters, full-width forms, capitals: tavrin looks words up in the
simplified, lower-case text), when jieba takes a word longer than the 13 characters tavrin's
dictionary holds, or when tavrin takes as a word a text that jieba's list lacks (the table keeps no
word text, so a text that shares bucket and key with a stored word is one too; and the list's words
with capitals are held folded)."""

import itertools
import random
import re
from pathlib import Path

import pytest
import tavrin

jieba = pytest.importorskip("jieba")
jieba.setLogLevel(60)

SOURCE = Path(__file__).resolve().parents[2]
HERE = Path(__file__).resolve().parent

# The sentences of jieba's README.
README_SENTENCES = [
    "我来到北京清华大学",
    "他来到了网易杭研大厦",
    "小明硕士毕业于中国科学院计算所，后在日本京都大学深造",
    "李小福是创新办主任也是云计算方面的专家",
    "李小福是创新办主任也是云计算方面的专家; 什么是八一双鹿",
    "例如我输入一个带“韩玉赏鉴”的标题，在自定义词库中也增加了此词为N类",
    "「台中」正確應該不會被切開。mac上可分出「石墨烯」；此時又可以分出來凱特琳了。",
    "如果放到post中将出错。",
    "「台中」正确应该不会被切开",
    "永和服装饰品有限公司",
    "我爱北京天安门",
    "这是一个伸手不见五指的黑夜。我叫孙悟空，我爱北京，我爱Python和C++。",
    "我不喜欢日本和服。",
    "雷猴回归人间。",
    "工信处女干事每月经过下属科室都要亲口交代24口交换机等技术性器件的安装工作",
    "结过婚的和尚未结过婚的",
    "此外，公司拟对全资子公司吉林欧亚置业有限公司增资4.3亿元，增资后，吉林欧亚置业注册资本由7000万元"
    "增加到5亿元。吉林欧亚置业主要经营范围为房地产开发及百货零售等业务。目前在建吉林欧亚城市商业综合体"
    "项目。2013年，实现营业收入0元，实现净利润-139.13万元。",
    "easy_install is great",
    "python 的正则表达式是好用的",
    "江州市长江大桥参加了长江大桥的通车仪式",
    "我们中出了一个叛徒",
    "这个把手该换了，我不喜欢日本和服，别把手放在我的肩膀上，工信处女干事每月经过下属科室都要亲口交代"
    "24口交换机等技术性器件的安装工作",
    "iPhone6手机的最大特点是很薄，3.5%的用户\r\n说\t它 好用",
]

# Debian's fortunes-zh: Tang and Song poems whole, and the first lines of the sayings and prose.
PROSE = [(Path("/usr/share/games/fortunes") / name, most)
         for name, most in (("song100", None), ("tang300", None), ("chinese", 1500))]


def news_lines(count, seed=20261224):
    """News-style lines: jieba's words drawn by their frequencies (which were counted on news
    text), in clauses with Chinese punctuation, dates, figures and some Latin words."""
    words, weights = [], []
    for line in (SOURCE / "data/base_words.txt").read_text(encoding="utf-8").splitlines():
        fields = line.split(" ")
        if len(fields) >= 2 and re.fullmatch("[\u4e00-\u9fa5]+", fields[0]):
            words.append(fields[0])
            weights.append(int(fields[1]))
    cumulative = list(itertools.accumulate(weights))
    rng = random.Random(seed)
    extras = ["2013年", "5月12日", "4.3亿元", "12.5%", "GDP", "app", " ", "（记者 王明）", "“", "”"]
    lines = []
    for _ in range(count):
        clauses = []
        for _ in range(rng.randint(2, 6)):
            parts = rng.choices(words, cum_weights=cumulative, k=rng.randint(2, 7))
            if rng.random() < 0.2:
                parts.insert(rng.randrange(len(parts) + 1), rng.choice(extras))
            clauses.append("".join(parts))
        lines.append("，".join(clauses) + rng.choice("。。。！？；"))
    return lines


def prose_lines():
    lines = []
    for f, most in PROSE:
        if f.exists():
            text = re.sub("\x1b\\[[0-9;]*m", "", f.read_text(encoding="utf-8", errors="replace"))
            lines += [l for l in text.splitlines() if l.strip() and l.strip() != "%"][:most]
    return lines


@pytest.fixture(scope="module")
def tokenizers(tmp_path_factory):
    """(tavrin's, jieba's) Tokenizers over jieba's word list."""
    ours = tavrin.Tokenizer(str(SOURCE / "data/base_words.txt"))
    ours.tmp_dir = str(tmp_path_factory.mktemp("dic"))
    ours.initialize()
    theirs = jieba.Tokenizer()
    theirs.initialize()
    return ours, theirs


@pytest.fixture(scope="module")
def with_user_words(tmp_path_factory):
    ours = tavrin.Tokenizer(str(SOURCE / "data/base_words.txt"))
    ours.tmp_dir = str(tmp_path_factory.mktemp("dic"))
    ours.load_userdict(str(HERE / "jieba/userdict.txt"))
    theirs = jieba.Tokenizer()
    theirs.load_userdict(str(HERE / "jieba/userdict.txt"))
    return ours, theirs


CALLS = {
    "cut": lambda t, s, hmm: list(t.cut(s, HMM=hmm)),
    "cut_for_search": lambda t, s, hmm: list(t.cut_for_search(s, HMM=hmm)),
    "tokenize": lambda t, s, hmm: list(t.tokenize(s, HMM=hmm)),
    "tokenize_search": lambda t, s, hmm: list(t.tokenize(s, mode="search", HMM=hmm)),
}


def on_purpose(line, ours, theirs, our_freq, their_freq):
    """Why the line differs on purpose, or None."""
    if any(tavrin.normalise(c) != c for c in line if not c.isspace()):
        return "folded"
    if any(len(w if isinstance(w, str) else w[0]) > 13 for w in theirs):
        return "long word"
    # A word of tavrin's dictionary that jieba's list lacks: a text that shares bucket and key with
    # a stored word, or a word with capitals in the list (held folded, so "ack" is "ACK").
    words = (w if isinstance(w, str) else w[0] for w in ours)
    if any(len(w) > 1 and our_freq.get(w) and not their_freq.get(w) for w in words):
        return "not in jieba's list"
    return None


def agreement(pair, lines, call, hmm):
    ours, theirs = pair
    same = counted = 0
    differing = []
    for line in lines:
        a, b = CALLS[call](ours, line, hmm), CALLS[call](theirs, line, hmm)
        if a == b:
            same += 1
            counted += 1
        elif on_purpose(line, a, b, ours.FREQ, theirs.FREQ) is None:
            counted += 1
            differing.append((line, a, b))
    return same / max(counted, 1), differing[:3]


@pytest.mark.parametrize("call", list(CALLS))
@pytest.mark.parametrize("hmm, least", [(False, 0.99), (True, 0.97)])
def test_agrees_with_jieba_on_running_text(tokenizers, call, hmm, least):
    lines = news_lines(1500) + prose_lines() + README_SENTENCES
    share, differing = agreement(tokenizers, lines, call, hmm)
    assert share >= least, differing


@pytest.mark.parametrize("call", list(CALLS))
@pytest.mark.parametrize("hmm", [False, True])
def test_agrees_with_jieba_with_a_user_dictionary(with_user_words, call, hmm):
    lines = README_SENTENCES + news_lines(200, seed=5)
    share, differing = agreement(with_user_words, lines, call, hmm)
    assert share >= (0.97 if hmm else 0.99), differing


def test_readme_sentences_as_jieba_gives_them(tokenizers):
    """jieba's own examples come out word for word."""
    ours, theirs = tokenizers
    for line in README_SENTENCES:
        if on_purpose(line, [], [], ours.FREQ, theirs.FREQ) == "folded":
            continue
        for call in CALLS:
            for hmm in (False, True):
                assert CALLS[call](ours, line, hmm) == CALLS[call](theirs, line, hmm), (call, line)
        assert ours.lcut(line, cut_all=True) == theirs.lcut(line, cut_all=True), line
