"""The documents and queries that both search-engine tests (SQLite FTS5, PostgreSQL) run.

A few hundred filler documents, made deterministically from everyday sentence parts, hold none of
the query words; the marker documents (ids 1 to 13) hold them, so each query's expected rows are
known exactly. QUERIES is the table: what a user types, how it is searched, the rows it must find.
"""

import random

MARKERS = {
    1: "中国人民银行发布公告，下调存款准备金率。",
    2: "人民银行昨日发布消息，市场反应平稳。",
    3: "臺灣的電腦市場今年成長迅速。",
    4: "我和你一起去看海。",
    5: "新版Linux内核支持更多硬件。",
    6: "圆周率约等于3.14，常用于计算。",
    7: "人民币汇率保持稳定。",
    8: "发布会将于明天举行。",
    # The same length, with 熊猫 once, twice and three times: ranking must put 11 first.
    9: "熊猫在吃竹子，游客在拍照，天气很好。",
    10: "熊猫在吃竹子，熊猫在拍照，天气很好。",
    11: "熊猫在吃竹子，熊猫在拍照，熊猫很好。",
    12: "中华人民共和国成立以后，城市建设加快。",
    # 人民银行 and 银行发布 both, but not as one phrase.
    13: "人民银行成立多年，工商银行发布年报。",
}

# (name, what the user types, "phrase" or "prefix", expected ids, engines that must answer it)
BOTH = ("sqlite", "postgres")
QUERIES = [
    ("single word", "银行", "phrase", {1, 2, 13}, BOTH),
    ("word inside a longer word", "人民银行", "phrase", {1, 2, 13}, BOTH),
    ("word only inside a longer word", "共和国", "phrase", {12}, BOTH),
    ("phrase across two pieces", "人民银行发布", "phrase", {1}, BOTH),
    ("phrase of inner words", "银行发布", "phrase", {1, 13}, BOTH),
    ("single character", "我", "phrase", {4}, BOTH),
    ("simplified query, traditional text", "电脑市场", "phrase", {3}, BOTH),
    ("traditional query, simplified text", "發布", "phrase", {1, 2, 8, 13}, BOTH),
    ("repeated word", "熊猫", "phrase", {9, 10, 11}, BOTH),
    ("prefix of a word", "人民", "prefix", {1, 2, 7, 12, 13}, BOTH),
    ("prefix of an unfinished word", "中国人民银", "prefix", {1}, BOTH),
    ("a finished word, then a prefix", "人民银行 发", "prefix", {1}, BOTH),
    ("latin word, other case", "LINUX", "phrase", {5}, BOTH),
    ("number", "3.14", "phrase", {6}, BOTH),
    # SQLite's phrases match exactly where their text is (its positions count Han characters);
    # PostgreSQL counts one position per piece.
    ("characters across a word boundary", "民银", "phrase", {1, 2, 13}, ("sqlite",)),
    ("characters across a word boundary", "民银", "phrase", set(), ("postgres",)),
    ("two parts of one piece", "人民 银行", "phrase", {1, 2, 13}, ("sqlite",)),
    ("a second word inside a longer piece", "中国 发布", "phrase", set(), ("sqlite",)),
    ("a second word inside a longer piece", "中国 发布", "phrase", {1}, ("postgres",)),
]

# Texts that no filler document may hold (both character forms where they differ).
_KEPT_OUT = ["银行", "銀行", "人民", "共和国", "我", "电脑", "電腦", "发布", "發布", "熊猫",
             "linux", "3.14", "民银", "中国人民银"]

_PLACES = ["北京", "上海", "杭州", "成都", "西安", "广州", "南京", "武汉", "深圳", "天津"]
_SUBJECTS = ["市政府", "一家科技公司", "当地学校", "研究团队", "志愿者们", "气象台", "博物馆",
             "图书馆", "足球队", "医院"]
_ACTIONS = ["召开了会议", "公布了新的计划", "举办了展览", "完成了调查", "开通了地铁线路",
            "推出了新产品", "组织了义务劳动", "发出了暴雨预警", "迎来了游客高峰", "修建了公园"]
_DETAILS = ["参加人数超过{n}人", "预计投入{n}万元", "持续{n}天", "覆盖{n}个社区", "涉及{n}家企业",
            "得到了居民的支持", "引起了广泛关注", "吸引了不少年轻人", "受到了好评", "进展顺利"]
_TIMES = ["今天上午", "昨天下午", "上周", "本月初", "去年年底", "周末", "春节期间", "近日"]
_LATIN = ["Python", "Windows", "Android", "GPS", "USB", "Wi-Fi", "AI", "APP"]


def _filler(rng):
    sentences = []
    for _ in range(rng.randint(2, 4)):
        detail = rng.choice(_DETAILS).format(n=rng.randint(2, 9000))
        sentence = (rng.choice(_TIMES) + "，" + rng.choice(_PLACES) + rng.choice(_SUBJECTS)
                    + rng.choice(_ACTIONS) + "，" + detail)
        if rng.random() < 0.2:
            sentence += "，使用" + rng.choice(_LATIN) + "登记"
        sentences.append(sentence + "。")
    return "".join(sentences)


def documents(filler_count=300):
    """[(id, text)]: the markers, then the fillers from id 100 on, the same on every run."""
    rng = random.Random(20261222)
    docs = sorted(MARKERS.items())
    for i in range(filler_count):
        text = _filler(rng)
        assert not any(k in text.lower() for k in _KEPT_OUT), text
        docs.append((100 + i, text))
    return docs
