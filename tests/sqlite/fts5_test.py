"""The FTS5 tokenizer tavrin, loaded into the real SQLite: Debian's python3 sqlite3 module and the
sqlite3 shell. Needs TAVRIN_SQLITE_EXTENSION (the built libtavrin_sqlite.so) and TAVRIN_DIC (the
build's dictionary folder)."""

import os
import pathlib
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "engines"))
import cases  # noqa: E402

EXTENSION = os.environ["TAVRIN_SQLITE_EXTENSION"]
DIC = os.environ["TAVRIN_DIC"]


def sql_text(s):
    return "'" + s.replace("'", "''") + "'"


def match_string(text, how):
    """The FTS5 query for what the user typed: a quoted string (a phrase), starred for a prefix."""
    return '"' + text.replace('"', '""') + '"' + ("*" if how == "prefix" else "")


def tokenize_option(folder):
    return "tokenize = \"tavrin '" + folder.replace("'", "''") + "'\""


def connect():
    db = sqlite3.connect(":memory:")
    db.enable_load_extension(True)
    db.load_extension(EXTENSION)
    db.enable_load_extension(False)
    return db


class Fts5Tokenizer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.db = connect()
        cls.db.execute(f"CREATE VIRTUAL TABLE docs USING fts5(body, {tokenize_option(DIC)})")
        cls.db.executemany("INSERT INTO docs(rowid, body) VALUES (?, ?)", cases.documents())

    def rows(self, match):
        return {r[0] for r in self.db.execute(
            "SELECT rowid FROM docs WHERE docs MATCH ?", (match,))}

    def test_queries_find_their_rows(self):
        for name, text, how, expected, engines in cases.QUERIES:
            if "sqlite" in engines:
                with self.subTest(name, query=text):
                    self.assertEqual(self.rows(match_string(text, how)), expected)

    def test_bareword_query_is_a_phrase(self):
        # FTS5 gives a bareword of several tokens to the tokenizer whole: the pieces, in order.
        self.assertEqual(self.rows("人民银行发布"), {1})
        self.assertEqual(self.rows("人民*"), {1, 2, 7, 12, 13})

    def test_phrase_separated_from_prefix(self):
        # A finished phrase, then the start of the next word.
        self.assertEqual(self.rows('"中国人民银行 发"*'), {1})

    def test_highlight_marks_the_source_text(self):
        table = [
            ("电脑", 3, "臺灣的[電腦]市場今年成長迅速。"),
            # highlight() marks the first token at each position of the match: a word's own
            # position is where its first character is, and the query's last position is the
            # last character of its last word, so the piece around them is not marked.
            ("人民银行", 1, "中国[人民银行]发布公告，下调存款准备金率。"),
            ("人民银行发布", 1, "中国[人民银行发布]公告，下调存款准备金率。"),
            ("3.14", 6, "圆周率约等于[3.14]，常用于计算。"),
            ("linux", 5, "新版[Linux]内核支持更多硬件。"),
        ]
        for query, row, expected in table:
            with self.subTest(query=query):
                (got,) = self.db.execute(
                    "SELECT highlight(docs, 0, '[', ']') FROM docs WHERE docs MATCH ? AND rowid = ?",
                    (match_string(query, "phrase"), row)).fetchone()
                self.assertEqual(got, expected)

    def test_snippet_keeps_whole_characters(self):
        # A window of positions, which count Han characters: 8 from the sentence's start.
        (got,) = self.db.execute(
            "SELECT snippet(docs, 0, '[', ']', '…', 8) FROM docs WHERE docs MATCH '发布' AND rowid = 2"
        ).fetchone()
        self.assertEqual(got, "人民银行昨日[发布]…")

    def test_bm25_puts_more_repeats_first(self):
        order = [r[0] for r in self.db.execute(
            "SELECT rowid FROM docs WHERE docs MATCH '熊猫' ORDER BY bm25(docs)")]
        self.assertEqual(order, [11, 10, 9])

    def test_odd_documents(self):
        db = connect()
        db.execute(f"CREATE VIRTUAL TABLE t USING fts5(body, {tokenize_option(DIC)})")
        db.executemany("INSERT INTO t(rowid, body) VALUES (?, ?)", [
            (1, ""), (2, None), (3, b"\xff\xe4\xb8\x96\xe4\xb8\x8a\xff"), (4, "，。！" * 100),
            (5, "银" * 500), (6, "中国人民银行" * 200)])
        self.assertEqual({r[0] for r in db.execute("SELECT rowid FROM t WHERE t MATCH '世上'")}, {3})
        self.assertEqual({r[0] for r in db.execute("SELECT rowid FROM t WHERE t MATCH '人民银行'")},
                         {6})
        db.execute("INSERT INTO t(t) VALUES ('integrity-check')")

    def test_tables_and_connections_share_one_dictionary(self):
        other = connect()
        # The same folder named another way: one cache entry, the same absolute folder.
        relative = os.path.relpath(DIC)
        other.execute(f"CREATE VIRTUAL TABLE a USING fts5(body, {tokenize_option(relative)})")
        other.execute(f"CREATE VIRTUAL TABLE b USING fts5(x, y, {tokenize_option(DIC)})")
        other.execute("INSERT INTO a(rowid, body) VALUES (1, '中国人民银行发布公告')")
        other.execute("INSERT INTO b(rowid, x, y) VALUES (1, '天气', '人民银行')")
        self.assertEqual(other.execute("SELECT rowid FROM a WHERE a MATCH '银行发布'").fetchall(), [(1,)])
        self.assertEqual(other.execute("SELECT rowid FROM b WHERE b MATCH 'y:人民'").fetchall(), [(1,)])
        (a,), (b,) = [other.execute("SELECT tavrin_dictionary(?)", (d,)).fetchone() for d in (relative, DIC)]
        self.assertEqual(pathlib.Path(a).resolve(), pathlib.Path(DIC).resolve())
        self.assertEqual(a, b)

    def test_damaged_dictionary_fails_the_table(self):
        with tempfile.TemporaryDirectory() as tmp:
            bad = pathlib.Path(tmp) / "dic"
            shutil.copytree(DIC, bad)
            with open(bad / "key.dat", "r+b") as f:
                f.truncate(100)
            db = connect()
            for folder in (str(bad), tmp + "/missing"):
                with self.subTest(folder=folder):
                    with self.assertRaisesRegex(sqlite3.OperationalError, "tokenizer"):
                        db.execute(f"CREATE VIRTUAL TABLE t USING fts5(body, {tokenize_option(folder)})")
                    # The dictionary's own message, naming the file.
                    with self.assertRaisesRegex(sqlite3.OperationalError,
                                                "key.dat" if folder == str(bad) else "missing"):
                        db.execute("SELECT tavrin_dictionary(?)", (folder,))
            with self.assertRaises(sqlite3.OperationalError):
                db.execute(f"CREATE VIRTUAL TABLE t USING fts5(body, tokenize = \"tavrin 'a' 'b'\")")


class ExactHighlights(unittest.TestCase):
    """tavrin_highlight() and tavrin_snippet(): the arguments of highlight() and snippet(), marking
    the very token that matched, a word inside a piece included."""

    DOCS = [
        (1, "我们的供電系統很穩定。", ""),
        (2, "中国人民银行发布公告，下调存款准备金率。", "银行"),
        (3, "人民银行昨日发布消息，市场反应平稳。银行发布新规，银行很忙。", ""),
        (4, "alpha beta gamma delta epsilon. zeta eta theta iota kappa lambda mu nu xi omicron pi",
         "rho"),
        (5, "中华人民共和国成立以后，城市建设加快。", ""),
    ]

    @classmethod
    def setUpClass(cls):
        cls.db = connect()
        cls.db.execute(f"CREATE VIRTUAL TABLE t USING fts5(a, b, {tokenize_option(DIC)})")
        cls.db.executemany("INSERT INTO t(rowid, a, b) VALUES (?, ?, ?)", cls.DOCS)

    def marked(self, function, match, row, *args):
        return self.db.execute(f"SELECT {function}(t, {', '.join('?' * len(args))}) FROM t "
                               "WHERE t MATCH ? AND rowid = ?", (*args, match, row)).fetchone()[0]

    def test_highlight_marks_the_matched_token(self):
        table = [
            ("traditional text, a word inside its piece", "系统", 1, "我们的供電[系統]很穩定。"),
            ("word inside a longer word", "共和国", 5, "中华人民[共和国]成立以后，城市建设加快。"),
            ("a phrase across two pieces", '"人民银行发布"', 2, "中国[人民银行发布]公告，下调存款准备金率。"),
            ("a phrase of inner words", '"银行 发布"', 2, "中国人民[银行发布]公告，下调存款准备金率。"),
            ("several matches", "银行", 3, "人民[银行]昨日发布消息，市场反应平稳。[银行]发布新规，[银行]很忙。"),
            ("two phrases", "银行 OR 人民", 2, "中国[人民][银行]发布公告，下调存款准备金率。"),
            ("overlapping phrases join", '"人民银行" OR "银行发布"', 2,
             "中国[人民银行发布]公告，下调存款准备金率。"),
            ("prefix: the shortest word that begins with it", "人民*", 3,
             "[人民]银行昨日发布消息，市场反应平稳。银行发布新规，银行很忙。"),
            ("prefix of an unfinished word", "中国人民银*", 2, "[中国人民银行]发布公告，下调存款准备金率。"),
            ("column filter: the other column is not marked", "b:银行", 2, "中国人民银行发布公告，下调存款准备金率。"),
            ("latin", "theta", 4, "alpha beta gamma delta epsilon. zeta eta [theta] iota kappa lambda mu nu xi omicron pi"),
        ]
        for name, match, row, expected in table:
            with self.subTest(name, match=match):
                self.assertEqual(self.marked("tavrin_highlight", match, row, 0, "[", "]"), expected)

    def test_highlight_takes_highlights_arguments(self):
        # The column number and the marks as highlight() takes them; the second column holds the
        # match of b:银行.
        self.assertEqual(self.marked("tavrin_highlight", "b:银行", 2, 1, "<b>", "</b>"), "<b>银行</b>")
        self.assertEqual(self.marked("highlight", "b:银行", 2, 1, "<b>", "</b>"), "<b>银行</b>")
        for function in ("tavrin_highlight", "tavrin_snippet"):
            with self.subTest(function):
                with self.assertRaisesRegex(sqlite3.OperationalError, "wrong number of arguments"):
                    self.marked(function, "银行", 2, 0, "[")

    def test_snippet_windows(self):
        table = [
            # A window of positions; text cut off shows as the ellipsis.
            ("centred on the match", "iota", 4, -1, 3, "…theta [iota] kappa…"),
            ("from the sentence's start when the match fits", "epsilon", 4, -1, 5,
             "alpha beta gamma delta [epsilon]…"),
            ("the end of the text", "pi", 4, -1, 3, "…xi omicron [pi]"),
            ("a window that holds the whole text", "系统", 1, -1, 64, "我们的供電[系統]很穩定。"),
            ("column -1 picks the column of the match", "rho", 4, -1, 5, "[rho]"),
            ("the column asked for", "银行", 2, 0, 64, "中国人民[银行]发布公告，下调存款准备金率。"),
            ("the window with the most phrases", "alpha OR pi OR xi", 4, 0, 3, "…xi omicron pi"
             .replace("xi", "[xi]").replace("pi", "[pi]")),
        ]
        for name, match, row, column, size, expected in table:
            with self.subTest(name, match=match):
                self.assertEqual(self.marked("tavrin_snippet", match, row, column, "[", "]", "…", size),
                                 expected)

    def test_interleaved_queries_keep_their_own_tokens(self):
        # The query's tokens are what the tokenizer read for it; another query read in between
        # (a second statement, or a second cursor of the same table in one join) does not mix in.
        first = self.db.execute("SELECT tavrin_highlight(t, 0, '[', ']') FROM t WHERE t MATCH '银行' "
                                "ORDER BY rowid")
        self.assertEqual(first.fetchone()[0], "中国人民[银行]发布公告，下调存款准备金率。")
        other = self.db.execute("SELECT tavrin_highlight(t, 0, '[', ']') FROM t WHERE t MATCH '系统'")
        self.assertEqual(other.fetchall(), [("我们的供電[系統]很穩定。",)])
        self.assertEqual(first.fetchone()[0],
                         "人民[银行]昨日发布消息，市场反应平稳。[银行]发布新规，[银行]很忙。")
        joined = self.db.execute(
            "SELECT tavrin_highlight(x.t, 0, '[', ']'), tavrin_highlight(y.t, 0, '[', ']') "
            "FROM t AS x, t AS y WHERE x.t MATCH '系统' AND y.t MATCH '共和国'").fetchall()
        self.assertEqual(joined, [("我们的供電[系統]很穩定。", "中华人民[共和国]成立以后，城市建设加快。")])


class TypedQueries(unittest.TestCase):
    """tavrin_query(): what a user types, as an FTS5 query that ranks well with bm25() and is never a
    syntax error."""

    @classmethod
    def setUpClass(cls):
        cls.db = connect()
        cls.db.execute(f"CREATE VIRTUAL TABLE t USING fts5(title, body, {tokenize_option(DIC)})")
        cls.db.executemany("INSERT INTO t(rowid, title, body) VALUES (?, ?, ?)", [
            (1, "公告", "中国人民银行发布公告，下调存款准备金率。"),
            (2, "", "学习C++和C语言的人越来越多。"),
            (3, "", "中美贸易谈判取得进展。"),
            (4, "", "圆周率约等于3.14，常用于计算。"),
            (5, "", "他说NEAR和AND OR NOT都是英文词。"),
            (6, "", "title:x 不是列名。"),
            (7, "", "他说\"你好\"然后走了。"),
            (8, "", "北京大学的图书馆今天开放。"),
            (9, "", "中华人民共和国国歌是义勇军进行曲。"),
            (10, "", "他是一名虔诚的佛教信众。"),
        ])

    def rows(self, typed, rule=None):
        (query,) = self.db.execute("SELECT tavrin_query(?, ?, ?)", (typed, DIC, rule)).fetchone()
        return query, {r[0] for r in self.db.execute("SELECT rowid FROM t WHERE t MATCH ?", (query,))}

    def test_typed_text_finds_its_rows(self):
        table = [
            # (name, typed, rule, rows)
            ("Han words and a comma", "人民银行,发布", "all", {1}),
            ("a run typed without spaces", "人民银行发布", "all", {1}),
            ("the words of a run in another order", "发布人民银行", "all", {1}),
            ("words apart in the row", "北京大学图书馆开放", None, {8}),
            ("words apart in the row, all of them", "北京大学图书馆开放", "all", {8}),
            ("words inside a longer word of the row", "中华国歌", None, {9}),
            ("words inside a longer word of the row, all of them", "中华国歌", "all", {9}),
            ("a word inside the query's word", "佛教徒", None, {10}),
            ("a quoted phrase is exact", '"发布人民银行"', None, set()),
            ("a quoted phrase is found", '"人民银行发布"', None, {1}),
            ("C++", "C++", None, {2}),
            ("a hyphen between Han words", "中美-贸易", "all", {3}),
            ("a number", "3.14", None, {4}),
            ("operators are words", "NEAR AND OR NOT", "all", {5}),
            ("NEAR( is not a group", "NEAR(AND OR)", "all", {5}),
            ("a column filter is two words", "title:x", "all", {6}),
            ("quotes", '"你好"', None, {7}),
            ("an unbalanced quote", '"你好', None, {7}),
            ("a star and a caret", "^人民银行*", "all", {1}),
            ("traditional text", "人民銀行", "all", {1}),
            ("punctuation only", "，。、-+*", None, set()),
            ("nothing", "", None, set()),
            ("any word of a question", "公告有什么作用？", None, {1}),
        ]
        for name, typed, rule, expected in table:
            with self.subTest(name, typed=typed, rule=rule):
                query, got = self.rows(typed, rule)
                self.assertEqual(got, expected, query)

    def test_query_text(self):
        table = [
            ("人民银行,发布", None, '"人民银行" OR "人民" OR "银行" OR "发布"'),
            ("人民银行,发布", "all", '("人民银行" OR ("人民" AND "银行")) AND "发布"'),
            ("书签有什么作用？", None, '"书签有" OR "书签" OR "签有" OR "什么" OR "作用"'),
            ("道同是谁", None, '"道" OR "同" OR "道同" OR "是" OR "同是" OR "谁" OR "是谁"'),
            ("道同是谁", "all", '"道" AND "同" AND "是" AND "谁" AND ("道" OR "道同" OR "同是" OR "是谁")'),
            ("zhoujie", None, '"zhoujie"*'),
            ("zhou jie", None, '"zhou" OR "jie"*'),
            ("zhoujie ", None, '"zhoujie"'),
            ("iphone", None, '"iphone"'),
            ('"北京大学" 图书馆', "and", '"北京大学" AND ("图书馆" OR ("图书" AND "书馆"))'),
            ("C++", None, '"C"'),
            ('a"b', None, '"a" OR "b"'),
            ("", None, '""'),
        ]
        for typed, rule, expected in table:
            with self.subTest(typed=typed, rule=rule):
                self.assertEqual(self.rows(typed, rule)[0], expected)
        self.assertIsNone(self.db.execute("SELECT tavrin_query(NULL)").fetchone()[0])
        with self.assertRaisesRegex(sqlite3.OperationalError, "missing"):
            self.db.execute("SELECT tavrin_query('x', '/nonexistent/missing')").fetchone()
        with self.assertRaisesRegex(sqlite3.OperationalError, "'any'.*'all'"):
            self.db.execute("SELECT tavrin_query('x', NULL, 'most')").fetchone()


class TypedQueryRanking(unittest.TestCase):
    """The row that holds what was typed ranks first by bm25(), above rows that hold only its common
    characters or a part of it."""

    def test_first_row(self):
        table = [
            # (name, rows, typed, the first row)
            ("a name the dictionary lacks",
             ["道理相同，同道中人。", "他说同样的道理。", "道同是一位画家。"], "道同是谁", 3),
            ("a word inside the query's word",
             ["天主教的信徒很多。", "他研究佛教多年。", "佛像和徒弟。"], "佛教徒", 2),
        ]
        for name, rows, typed, first in table:
            with self.subTest(name):
                db = connect()
                db.execute(f"CREATE VIRTUAL TABLE t USING fts5(body, {tokenize_option(DIC)})")
                db.executemany("INSERT INTO t(rowid, body) VALUES (?, ?)",
                               list(enumerate(rows, start=1)))
                ranked = [r for (r,) in db.execute(
                    "SELECT rowid FROM t WHERE t MATCH tavrin_query(?, ?) ORDER BY bm25(t)",
                    (typed, DIC))]
                self.assertEqual(ranked[:1], [first], ranked)


def quoted(path):
    return "'" + str(path).replace("'", "''") + "'"


class TokenizerOptions(unittest.TestCase):
    """Key and value options (dic, user, stopwords, pinyin, character_model), their errors, and
    tavrin_reload()."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = pathlib.Path(self.tmp.name)
        self.stop = self.dir / "stop.txt"
        self.stop.write_text("的\n了\n")
        self.db = connect()

    def tearDown(self):
        self.db.close()
        self.tmp.cleanup()

    def table(self, name, options):
        self.db.execute(f'CREATE VIRTUAL TABLE {name} USING fts5(body, tokenize = "tavrin {options}")')
        self.db.execute(f"CREATE VIRTUAL TABLE {name}_terms USING fts5vocab({name}, 'row')")

    def terms(self, name):
        return {r[0] for r in self.db.execute(f"SELECT term FROM {name}_terms")}

    def rows(self, name, match):
        return {r[0] for r in self.db.execute(f"SELECT rowid FROM {name} WHERE {name} MATCH ?",
                                              (match,))}

    def test_options_give_their_tokens(self):
        text = "周杰伦的新歌发布了，我叫李小福"
        table = [
            # (options, terms that must be there, terms that must not)
            (f"dic {quoted(DIC)}", {"周杰伦", "的", "了"}, {"zjl"}),
            (f"dic {quoted(DIC)} stopwords {quoted(self.stop)}", {"周杰伦", "新歌"}, {"的", "了"}),
            (f"dic {quoted(DIC)} pinyin 1", {"周杰伦", "zjl", "zhoujielun", "的"}, set()),
            (f"pinyin 0 dic {quoted(DIC)}", {"周杰伦"}, {"zjl"}),
            (f"stopwords {quoted(self.stop)} pinyin 1", {"zjl"}, {"的"}),
            (f"dic {quoted(DIC)} character_model 1", {"周杰伦", "李小福"}, set()),
            (f"dic {quoted(DIC)} character_model 0", {"周杰伦"}, {"李小福"}),
        ]
        for n, (options, present, absent) in enumerate(table):
            with self.subTest(options):
                self.table(f"t{n}", options)
                self.db.execute(f"INSERT INTO t{n}(rowid, body) VALUES (1, ?)", (text,))
                terms = self.terms(f"t{n}")
                self.assertTrue(present <= terms, terms)
                self.assertFalse(absent & terms, terms)
        # Pinyin finds the Han text; a phrase meets across the dropped stop word.
        self.assertEqual(self.rows("t2", "zjl"), {1})
        self.assertEqual(self.rows("t1", '"周杰伦新歌"'), {1})
        self.assertEqual(self.rows("t1", '"周杰伦的新歌"'), {1})
        # Search as you type: the last pinyin word of tavrin_query is a prefix.
        self.assertEqual(self.rows("t2", self.db.execute("SELECT tavrin_query('zhoujie')").fetchone()[0]), {1})
        self.assertEqual(self.rows("t2", "zhoujie"), set())

    def test_bad_options_are_refused_by_name(self):
        table = [
            ("colour 1", "unknown option 'colour'; the keys are dic, user, stopwords, pinyin and character_model"),
            (f"dic {quoted(DIC)} pinyin", "'key value' pairs, got 3 arguments"),
            ("pinyin yes", "'pinyin' takes 0 or 1, not 'yes'"),
            ("pinyin 1 pinyin 0", "'pinyin' is given twice"),
            ("character_model on", "'character_model' takes 0 or 1, not 'on'"),
            (f"stopwords {quoted(self.dir / 'none.txt')}", "none.txt: cannot read the stop-word list"),
            (f"dic {quoted(self.dir / 'nodic')}", "nodic"),
            (f"user {quoted(self.dir / 'nowords.txt')}", "nowords.txt"),
        ]
        for options, message in table:
            with self.subTest(options):
                with self.assertRaisesRegex(sqlite3.OperationalError, "tokenizer"):
                    self.table("bad", options)
                # The same arguments to tavrin_dictionary() raise the loader's own message.
                args = ", ".join(quoted(a) for a in shlex_split(options))
                with self.assertRaises(sqlite3.OperationalError) as raised:
                    self.db.execute(f"SELECT tavrin_dictionary({args})").fetchone()
                self.assertIn(message, str(raised.exception))

    def test_user_word_lists_add_words_and_reload(self):
        words = self.dir / "words.txt"
        more = self.dir / "more.txt"
        words.write_text("栗咕噜 100\n")
        more.write_text("")
        self.table("u", f"dic {quoted(DIC)} user {quoted(words)} user {quoted(more)}")
        self.db.execute("INSERT INTO u(rowid, body) VALUES (1, '栗咕噜和蛋炒饭侠')")
        self.assertIn("栗咕噜", self.terms("u"))
        self.assertNotIn("蛋炒饭侠", self.terms("u"))
        more.write_text("蛋炒饭侠\n")
        self.db.execute("SELECT tavrin_reload()").fetchone()
        self.db.execute("INSERT INTO u(u) VALUES ('rebuild')")
        self.assertTrue({"栗咕噜", "蛋炒饭侠"} <= self.terms("u"))
        self.assertEqual(self.rows("u", "蛋炒饭侠"), {1})
        # A list that went bad: the reload names its line, and the words stay as they were.
        more.write_bytes(b"\xff\xfe\xfd x y z\n")
        with self.assertRaisesRegex(sqlite3.OperationalError, "more.txt"):
            self.db.execute("SELECT tavrin_reload()").fetchone()
        self.db.execute("INSERT INTO u(rowid, body) VALUES (2, '蛋炒饭侠')")
        self.assertEqual(self.rows("u", "蛋炒饭侠"), {1, 2})

    def test_reload_sees_a_changed_word_list_and_stop_words(self):
        dic = self.dir / "dic"
        shutil.copytree(DIC, dic)
        (dic / "dic.txt").write_text("")
        self.table("t", f"dic {quoted(dic)} stopwords {quoted(self.stop)}")
        other = connect()  # another connection of the same process, already open
        other.execute(f"CREATE VIRTUAL TABLE o USING fts5(body, tokenize = \"tavrin dic {quoted(dic)} "
                      f"stopwords {quoted(self.stop)}\")")
        self.db.execute("INSERT INTO t(rowid, body) VALUES (1, '栗咕噜的秘密')")
        self.assertNotIn("栗咕噜", self.terms("t"))
        (dic / "dic.txt").write_text("栗咕噜\n")
        self.stop.write_text("的\n秘密\n")
        self.assertGreaterEqual(self.db.execute("SELECT tavrin_reload()").fetchone()[0], 1)
        self.db.execute("INSERT INTO t(rowid, body) VALUES (2, '栗咕噜的秘密')")
        self.assertIn("栗咕噜", self.terms("t"))
        # Rows keep the tokens they were written with, until the table is rebuilt.
        self.assertEqual(self.rows("t", "栗咕噜"), {2})
        self.assertIn("秘密", self.terms("t"))  # row 1's; a query of it, now a stop word, has no token
        self.db.execute("INSERT INTO t(t) VALUES ('rebuild')")
        self.assertEqual(self.rows("t", "栗咕噜"), {1, 2})
        self.assertNotIn("秘密", self.terms("t"))
        other.execute("INSERT INTO o(rowid, body) VALUES (1, '栗咕噜')")
        self.assertEqual(other.execute("SELECT count(*) FROM o WHERE o MATCH '栗咕噜'").fetchone()[0], 1)
        other.close()

        # A list that cannot be read: the reload fails naming it, and what was loaded stays.
        self.stop.unlink()
        with self.assertRaisesRegex(sqlite3.OperationalError, "stop.txt: cannot read"):
            self.db.execute("SELECT tavrin_reload()").fetchone()
        self.db.execute("INSERT INTO t(rowid, body) VALUES (3, '栗咕噜的秘密')")
        self.assertNotIn("秘密", self.terms("t"))
        self.assertEqual(self.rows("t", "栗咕噜"), {1, 2, 3})


def shlex_split(options):
    import shlex
    return shlex.split(options)


class DefaultDictionary(unittest.TestCase):
    """A table that names no folder: the extension finds one from its own file, or $TAVRIN_DIC."""

    def folder_found(self, extension, environment=None, cwd="/"):
        """tavrin_dictionary() in a fresh process that loads `extension`, from folder `cwd`."""
        env = {k: v for k, v in os.environ.items() if k != "TAVRIN_DIC"}
        if environment is not None:
            env["TAVRIN_DIC"] = environment
        script = ("import sqlite3, sys\n"
                  "db = sqlite3.connect(':memory:')\n"
                  "db.enable_load_extension(True)\n"
                  "db.load_extension(sys.argv[1])\n"
                  "print(db.execute('SELECT tavrin_dictionary()').fetchone()[0])\n"
                  "db.execute(\"CREATE VIRTUAL TABLE t USING fts5(body, tokenize = 'tavrin')\")\n"
                  "db.execute(\"INSERT INTO t VALUES ('中国人民银行')\")\n"
                  "assert db.execute(\"SELECT count(*) FROM t WHERE t MATCH '银行'\").fetchone()[0] == 1\n")
        done = subprocess.run(["/usr/bin/python3", "-c", script, extension], env=env, cwd=cwd,
                              capture_output=True, text=True, timeout=120)
        return done.stdout.strip(), done.stderr

    def test_folders_beside_the_extension_then_tavrin_dic(self):
        with tempfile.TemporaryDirectory() as tmp:
            # An installed layout: PREFIX/lib/libtavrin_sqlite.so, PREFIX/share/tavrin/dic.
            prefix = pathlib.Path(tmp) / "prefix"
            (prefix / "lib").mkdir(parents=True)
            installed = shutil.copy(EXTENSION, prefix / "lib")
            shutil.copytree(DIC, prefix / "share" / "tavrin" / "dic")
            other = pathlib.Path(tmp) / "other-dic"
            shutil.copytree(DIC, other)
            table = [
                ("the build tree's extension finds build/bin/dic", EXTENSION, None,
                 os.path.realpath(DIC)),
                ("an installed extension finds PREFIX/share/tavrin/dic", str(installed), None,
                 str(prefix / "share" / "tavrin" / "dic")),
                ("TAVRIN_DIC comes first", str(installed), str(other), str(other)),
            ]
            for name, extension, environment, expected in table:
                with self.subTest(name):
                    found, err = self.folder_found(extension, environment)
                    self.assertEqual(os.path.realpath(found), os.path.realpath(expected), err)

            # Without a dictionary anywhere the extension would look, the message names them all.
            shutil.rmtree(prefix / "share")
            found, err = self.folder_found(str(installed))
            self.assertEqual(found, "")
            self.assertIn("none of these folders holds m.dat: " +
                          str(prefix / "share" / "tavrin" / "dic") + ", " +
                          str(prefix / "bin" / "dic"), err)
            self.assertIn("TAVRIN_DIC", err)


class Sqlite3Shell(unittest.TestCase):
    """The same queries typed into the sqlite3 shell, with `.load`."""

    def test_queries_through_the_shell(self):
        script = [".load " + os.path.splitext(EXTENSION)[0],
                  f"CREATE VIRTUAL TABLE docs USING fts5(body, {tokenize_option(DIC)});",
                  "BEGIN;"]
        script += [f"INSERT INTO docs(rowid, body) VALUES ({i}, {sql_text(t)});"
                   for i, t in cases.documents()]
        script.append("COMMIT;")
        wanted = {}
        for n, (name, text, how, expected, engines) in enumerate(cases.QUERIES):
            if "sqlite" in engines:
                wanted[str(n)] = (name, expected)
                script.append(f"SELECT {n}, (SELECT group_concat(rowid) FROM (SELECT rowid FROM docs "
                              f"WHERE docs MATCH {sql_text(match_string(text, how))} ORDER BY rowid));")
        script.append("SELECT 'highlight', highlight(docs, 0, '<b>', '</b>') FROM docs "
                      "WHERE docs MATCH '电脑';")
        done = subprocess.run(["sqlite3", "-batch", ":memory:"], input="\n".join(script),
                              capture_output=True, text=True, timeout=120)
        self.assertEqual(done.stderr, "")
        answers = dict(line.split("|", 1) for line in done.stdout.splitlines())
        for key, (name, expected) in wanted.items():
            with self.subTest(name):
                got = {int(x) for x in answers[key].split(",")} if answers[key] else set()
                self.assertEqual(got, expected)
        self.assertEqual(answers["highlight"], "臺灣的<b>電腦</b>市場今年成長迅速。")


if __name__ == "__main__":
    unittest.main()
