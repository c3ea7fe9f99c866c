"""Running text for the comparisons with Debian's jieba: jieba's own sample sentences, news-style
paragraphs made from jieba's dictionary with a fixed seed, Chinese prose from fortunes-zh and the
Chinese Debian Reference where they are installed. Each corpus is a list of lines."""

import bisect
import html.parser
import itertools
import random
import re
from pathlib import Path

# The sentences that jieba's README shows its calls with.
SAMPLES = [
    "我来到北京清华大学",
    "他来到了网易杭研大厦",
    "小明硕士毕业于中国科学院计算所，后在日本京都大学深造",
    "我爱北京天安门",
    "李小福是创新办主任也是云计算方面的专家; 什么是八一双鹿",
    "例如我输入一个带“韩玉赏鉴”的标题，在自定义词库中也增加了此词为N类",
    "「台中」正確應該不會被切開。mac上可分出「石墨烯」；此時又可以分出來凱特琳了。",
    "永和服装饰品有限公司",
    "如果放到post中将出错。",
    "我们中出了一个叛徒",
    "这是一个伸手不见五指的黑夜。我叫孙悟空，我爱北京，我爱Python和C++。",
    "我不喜欢日本和服。",
    "雷猴回归人间。",
    "工信处女干事每月经过下属科室都要亲口交代24口交换机等技术性器件的安装工作",
    "我需要廉租房",
    "永和服装饰品有限公司",
    "我爱北京天安门",
    "abc",
    "隐马尔可夫",
    "雷猴是个好网站",
    "“Microsoft”一词由“MICROcomputer（微型计算机）”和“SOFTware（软件）”两部分组成",
    "草泥马和欺实马是今年的流行词汇",
    "伊藤洋华堂总府店",
    "中国科学院计算技术研究所",
    "罗密欧与朱丽叶",
    "我购买了道具和服装",
    "PS: 我觉得开源有一个好处，就是能够敦促自己不断改进，避免敞帚自珍",
    "湖北省石首市",
    "湖北省十堰市",
    "总经理完成了这件事情",
    "电脑修好了",
    "做好了这件事情就一了百了了",
    "人们审美的观点是不同的",
    "我们买了一个美的空调",
    "线程初始化时我们要注意",
    "一个分子是由好多原子组织成的",
    "祝你马到功成",
    "他掉进了无底洞里",
    "中国的首都是北京",
    "孙君意",
    "外交部发言人马朝旭",
    "领导人会议和第四届东亚峰会",
    "在过去的这五年",
    "还需要很长的路要走",
    "60周年首都阅兵",
    "你好人们审美的观点是不同的",
    "买水果然后来世博园",
    "买水果然后去世博园",
    "但是后来我才知道你是对的",
    "存在即合理",
    "的的的的的在的的的的就以和和和",
    "I love你，不以为耻，反以为rong",
    "因",
    "",
    "hello你好人们审美的观点是不同的",
    "很好但主要是基于网页形式",
    "为什么我不能拥有想要的生活",
    "后来我才",
    "此次来中国是为了",
    "使用了它就可以解决一些问题",
    ",使用了它就可以解决一些问题",
    "其实使用了它就可以解决一些问题",
    "好人使用了它就可以解决一些问题",
    "是因为和国家",
    "老年搜索还支持",
    "干脆就把那部蒙人的闲法给废了拉倒！RT @laoshipukong : 27日，全国人大常委会第三次审议侵权责任法草案，删除了有关医疗损害责任“举证倒置”的规定。",
    "大",
    "他说的确实在理",
    "长春市长春节讲话",
    "结婚的和尚未结婚的",
    "结合成分子时",
    "旅游和服务是最好的",
    "这件事情的确是我的错",
    "供大家参考指正",
    "哈尔滨政府公布塌桥原因",
    "我在机场入口处",
    "邢永臣摄影报道",
    "BP神经网络如何训练才能在分类时增加区分度？",
    "南京市长江大桥",
    "应一些使用者的建议，也为了便于利用NiuTrans用于SMT研究",
    "长春市长春药店",
    "邓颖超生前最喜欢的衣服",
    "胡锦涛是热爱世界和平的政治局常委",
    "程序员祝海林和朱会震是在孙健的左面和右面, 范凯在最右面.再往左是李松洪",
    "一次性交多少钱",
    "两块五一套，三块八一斤，四块七一本，五块六一条",
    "小和尚留了一个像大和尚一样的和尚头",
    "我是中华人民共和国公民;我爸爸是共和党党员; 地铁和平门站",
    "张晓梅去人民医院做了个B超然后去买了件T恤",
    "AT&T是一件不错的公司，给你发offer了吗？",
    "C++和c#是什么关系？11+122=133，是吗？PI=3.14159",
    "你认识那个和主席握手的的哥吗？他开一辆黑色的士。",
    "枪杆子中出政权",
    "张三风同学走上了不归路",
    "阿Q腰间挂着BB机手里拿着大哥大，说：我一般吃饭不AA制的。",
    "在1号店能买到小S和大S八卦的书，还有3D电视。",
]


def news(count, seed=20261224):
    """News-style paragraphs: jieba's dictionary words drawn by their frequencies (which were
    counted on news text), in clauses and sentences with Chinese punctuation and some dates and
    figures, as bench/make-corpus makes its news corpus."""
    source = Path(__file__).resolve().parents[2] / "data" / "base_words.txt"
    words, weights = [], []
    for line in source.read_text(encoding="utf-8").splitlines():
        fields = line.split(" ")
        if len(fields) >= 2 and fields[1].isdigit() and re.fullmatch(r"[\u4e00-\u9fa5]+", fields[0]):
            words.append(fields[0])
            weights.append(int(fields[1]))
    cumulative = list(itertools.accumulate(weights))
    rng = random.Random(seed)

    def word():
        return words[bisect.bisect_left(cumulative, rng.random() * cumulative[-1])]

    def clause():
        parts = [word() for _ in range(rng.randint(2, 7))]
        if rng.random() < 0.12:
            parts.insert(rng.randrange(len(parts) + 1), rng.choice([
                f"{rng.randint(1990, 2026)}年", f"{rng.randint(1, 12)}月{rng.randint(1, 28)}日",
                f"{rng.randint(2, 999)}万", f"{rng.randint(1, 99)}.{rng.randint(0, 9)}%"]))
        return "".join(parts)

    lines = []
    for _ in range(count):
        sentences = []
        for _ in range(rng.randint(2, 6)):
            clauses = [clause() for _ in range(rng.randint(1, 4))]
            sentences.append("，".join(clauses) + rng.choice("。。。。！？；"))
        lines.append("".join(sentences))
    return lines


def prose():
    """The fortunes of fortunes-zh (poems, classics, sayings), a line each; [] without it."""
    out = []
    for name in ("chinese", "tang300", "song100"):
        f = Path("/usr/share/games/fortunes") / (name + ".u8")
        if f.exists():
            text = re.sub(r"\x1b\[[0-9;]*m", "", f.read_text(encoding="utf-8", errors="replace"))
            out += [line.strip() for line in text.splitlines()
                    if line.strip() and line.strip() != "%" and not re.search("[\u2500-\u257f]", line)]
    return out


class _Text(html.parser.HTMLParser):
    BLOCK = {"p", "div", "li", "td", "th", "pre", "h1", "h2", "h3", "h4", "dt", "dd", "tr", "br"}

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.parts, self.skip = [], 0

    def handle_starttag(self, tag, attrs):
        self.skip += tag in ("script", "style")
        if tag in self.BLOCK:
            self.parts.append("\n")

    def handle_endtag(self, tag):
        self.skip -= tag in ("script", "style")
        if tag in self.BLOCK:
            self.parts.append("\n")

    def handle_data(self, data):
        if not self.skip:
            self.parts.append(data)


def reference():
    """Paragraphs of the Chinese Debian Reference that hold Han text; [] without it."""
    out = []
    for f in sorted(Path("/usr/share/debian-reference").glob("*.zh-cn.html")):
        parser = _Text()
        parser.feed(f.read_text(encoding="utf-8", errors="replace"))
        for line in "".join(parser.parts).splitlines():
            line = " ".join(line.split())
            if re.search("[\u4e00-\u9fa5]", line):
                out.append(line)
    return out
