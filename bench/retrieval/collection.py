"""The retrieval collection of tavrin's ranked-search benchmark.

Queries and their one relevant passage come from the CMRC 2018 trial set in data/retrieval/
(questions written by people on paragraphs of Chinese Wikipedia; CC BY-SA 4.0, credited in
data/retrieval/README.md): each question is a query and the paragraph it was written on is its one
relevant passage. Unjudged distractor passages are added from Debian-packaged Chinese text:
fortunes-zh (/usr/share/games/fortunes/{chinese,song100,tang300}, one fortune a passage) and
manpages-zh (its own pages under /usr/share/man/zh_CN, as its dpkg file list names them, roff
markup stripped, one paragraph a passage). Both packages are
installed by scripts/install-bench-deps.

Interface (kept stable; other benchmarks import it):

    from collection import load_collection
    passages, queries = load_collection(half="tuning", distractors=True)

  half         "tuning", "held-out" or "all". The paragraphs of the trial set are shuffled with a
               fixed seed and cut in two; each half holds its own paragraphs, the questions written
               on them, and its own half of the distractors (split the same way), so the two halves
               share no passage and no query. "all" is the union.
  distractors  False leaves the distractor passages out.

  passages     list of (passage_id, text), in a fixed order. Ids are strings: "cmrc:<paragraph id>"
               for the Wikipedia paragraphs, "fortune:<file>:<n>" and "man:<page>:<n>" for the
               distractors.
  queries      list of (query_id, question, relevant_passage_id), in a fixed order.

The result is the same on every run and every machine with the same packages installed. If a
distractor package is missing, load_collection raises FileNotFoundError naming the package.
"""

import gzip
import json
import pathlib
import random
import re

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
TRIAL = ROOT / "data" / "retrieval" / "cmrc2018_trial.json"
FORTUNES = pathlib.Path("/usr/share/games/fortunes")
FORTUNE_FILES = ("chinese", "song100", "tang300")
MANPAGES = pathlib.Path("/usr/share/man/zh_CN")
SEED = 2018
HALVES = ("tuning", "held-out", "all")
HAN = re.compile(r"[\u3400-\u4dbf\u4e00-\u9fff]")
MIN_HAN = 8  # a distractor passage holds at least this many Han characters

_ANSI = re.compile(r"\x1b\[[0-9;]*[A-Za-z]")
_ROFF_FONT = re.compile(r"\\f(?:\[[^\]]*\]|\(..|.)")
_ROFF_NAMED = re.compile(r"\\\((..)")
_ROFF_OTHER = re.compile(r"\\[&/,%|^:]")
_ROFF_NAMES = {"em": "—", "en": "–", "lq": "“", "rq": "”", "aq": "'", "dq": '"', "bu": "•",
               "co": "©", "mu": "×", "hy": "-"}


def _han_count(text):
    return len(HAN.findall(text))


def _fortune_passages():
    passages = []
    for name in FORTUNE_FILES:
        path = FORTUNES / name
        if not path.exists():
            raise FileNotFoundError(f"{path} is missing; install fortunes-zh "
                                    "(scripts/install-bench-deps)")
        text = _ANSI.sub("", path.read_text(encoding="utf-8", errors="replace"))
        for n, chunk in enumerate(re.split(r"^%\s*$", text, flags=re.M)):
            # Command tables drawn with box characters are not prose.
            if re.search(r"[\u2500-\u257f]", chunk):
                continue
            chunk = re.sub(r"\s+", " ", chunk).strip()
            if _han_count(chunk) >= MIN_HAN:
                passages.append((f"fortune:{name}:{n}", chunk))
    return passages


def _roff_text(line):
    line = _ROFF_FONT.sub("", line)
    line = _ROFF_NAMED.sub(lambda m: _ROFF_NAMES.get(m.group(1), ""), line)
    line = _ROFF_OTHER.sub("", line)
    return line.replace("\\-", "-").replace("\\e", "\\").replace("\\ ", " ")


def _man_passages():
    if not MANPAGES.is_dir():
        raise FileNotFoundError(f"{MANPAGES} is missing; install manpages-zh "
                                "(scripts/install-bench-deps)")
    # The package's own pages only, so that other packages' translated pages change nothing.
    listing = pathlib.Path("/var/lib/dpkg/info/manpages-zh.list")
    if not listing.exists():
        raise FileNotFoundError(f"{listing} is missing; install manpages-zh "
                                "(scripts/install-bench-deps)")
    owned = {pathlib.Path(line) for line in listing.read_text(encoding="utf-8").splitlines()
             if line.startswith(str(MANPAGES) + "/")}
    passages = []
    for path in sorted(p for p in owned if p.is_file() and not p.is_symlink()):
        raw = gzip.open(path).read() if path.suffix == ".gz" else path.read_bytes()
        lines = raw.decode("utf-8", errors="replace").splitlines()
        page = str(path.relative_to(MANPAGES))
        paragraph, n = [], 0

        def close():
            nonlocal paragraph, n
            text = re.sub(r"\s+", " ", " ".join(paragraph)).strip()
            if _han_count(text) >= MIN_HAN:
                passages.append((f"man:{page}:{n}", text))
                n += 1
            paragraph = []

        for line in lines:
            if line.startswith((".", "'")):
                macro = line[1:].split(None, 1)
                name = macro[0] if macro else ""
                if name in ("PP", "LP", "P", "SH", "SS", "TP", "IP", "HP", "TH", "sp", "br", ""):
                    close()
                if name in ("SH", "SS", "B", "I", "BR", "IR", "RB", "RI") and len(macro) > 1:
                    paragraph.append(_roff_text(macro[1].replace('"', "")))
                continue
            if not line.strip():
                close()
                continue
            paragraph.append(_roff_text(line))
        close()
    return passages


def _halve(items, half):
    """The items of one half: a fixed, seeded shuffle cut in two."""
    if half == "all":
        return list(items)
    order = list(range(len(items)))
    random.Random(SEED).shuffle(order)
    chosen = set(order[: len(order) // 2] if half == "tuning" else order[len(order) // 2:])
    return [item for i, item in enumerate(items) if i in chosen]


def load_collection(half="tuning", distractors=True):
    """(passages, queries) of one half of the collection; see the module's docstring."""
    if half not in HALVES:
        raise ValueError(f"half must be one of {', '.join(HALVES)}, not {half!r}")
    trial = json.loads(TRIAL.read_text(encoding="utf-8"))
    paragraphs = [p for article in trial["data"] for p in article["paragraphs"]]
    passages, queries = [], []
    for paragraph in _halve(paragraphs, half):
        passage_id = f"cmrc:{paragraph['id']}"
        passages.append((passage_id, paragraph["context"]))
        for qa in paragraph["qas"]:
            queries.append((qa["id"], qa["question"], passage_id))
    if distractors:
        passages += _halve(_fortune_passages(), half)
        passages += _halve(_man_passages(), half)
    return passages, queries


if __name__ == "__main__":
    for name in HALVES:
        p, q = load_collection(name)
        chars = sum(len(t) for _, t in p)
        print(f"{name}: {len(p)} passages ({chars} characters), {len(q)} queries")
