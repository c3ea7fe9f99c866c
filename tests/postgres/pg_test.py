"""The PostgreSQL extension tavrin in a real server of its own.

The test leaves the system's PostgreSQL folders alone: it installs the PGXS build into a scratch
copy of the installation inside the server's temporary folder (`make install DESTDIR=...`, the
`postgres` program copied beside it; tests/engines/pg_server.py says why PostgreSQL 15 needs the
copy), starts a private server from that copy (initdb in the temporary folder, a Unix socket
there, no TCP; as the user `nobody` when run as root), runs CREATE EXTENSION tavrin and the query
table of tests/engines/cases.py against a GIN index, then stops the server and removes the folder
whatever happened.

Needs TAVRIN_PG_BUILD (the folder of the PGXS build), TAVRIN_PG_MAKE (the make command line that
built it, to which `install DESTDIR=...` is added) and TAVRIN_DIC (the build's dictionary folder)."""

import os
import pathlib
import shlex
import signal
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "engines"))
import cases  # noqa: E402
from pg_server import PG_BIN, Server  # noqa: E402

SKIP = 77  # ctest's SKIP_RETURN_CODE for this test


def sql_text(s):
    return "'" + s.replace("'", "''") + "'"


def ts_query(text, how):
    """What the user typed as a tsquery: a phrase, or the start of a word being typed."""
    if how == "prefix":
        return f"tavrin_prefix_tsquery({sql_text(text)})"
    return f"phraseto_tsquery('tavrin', {sql_text(text)})"


class TextSearch(unittest.TestCase):
    server = None

    @classmethod
    def setUpClass(cls):
        cls.server.psql("CREATE EXTENSION tavrin;\n"
                        "CREATE TABLE docs (id integer PRIMARY KEY, body text);\n" +
                        "".join(f"INSERT INTO docs VALUES ({i}, {sql_text(t)});\n"
                                for i, t in cases.documents()) +
                        "CREATE INDEX docs_body ON docs USING gin (to_tsvector('tavrin', body));\n"
                        "ANALYZE docs;\n")

    def rows(self, tsquery):
        # Sequential scans off, so the answer comes through the GIN index.
        return self.server.psql(f"SET enable_seqscan = off; SELECT id FROM docs WHERE "
                                f"to_tsvector('tavrin', body) @@ {tsquery} ORDER BY id;")

    def test_extension_comes_from_the_scratch_installation(self):
        # The server's share folder (where CREATE EXTENSION read tavrin.control), its $libdir and
        # the tavrin.so mapped into a backend all lie in the server's own folder.
        scratch = str(self.server.dir / "install") + "/"
        folders = dict(self.server.psql("SELECT name, setting FROM pg_config "
                                        "WHERE name IN ('SHAREDIR', 'PKGLIBDIR');"))
        [[_, maps]] = self.server.psql("SELECT to_tsvector('tavrin', '中国'), "
                                       "replace(pg_read_file('/proc/self/maps'), E'\\n', ' ');")
        loaded = {word for word in maps.split() if word.endswith("/tavrin.so")}
        self.assertTrue(all(f.startswith(scratch) for f in folders.values()), folders)
        self.assertEqual(len(loaded), 1, loaded)
        self.assertTrue(loaded.pop().startswith(scratch))

    def test_queries_find_their_rows_through_the_index(self):
        plan = self.server.psql("SET enable_seqscan = off; EXPLAIN SELECT id FROM docs WHERE "
                                "to_tsvector('tavrin', body) @@ phraseto_tsquery('tavrin', '银行');")
        self.assertIn("docs_body", "\n".join(r[0] for r in plan))
        for name, text, how, expected, engines in cases.QUERIES:
            if "postgres" in engines:
                with self.subTest(name, query=text):
                    got = {int(r[0]) for r in self.rows(ts_query(text, how))}
                    self.assertEqual(got, expected)

    def test_phrase_wants_the_lexemes_of_a_piece_at_one_position(self):
        # The query's piece 人民银行 gives three ANDed lexemes; 13 holds each of them, and 银行
        # just before 发布, but not all three at the position before 发布.
        [[query]] = self.server.psql("SELECT phraseto_tsquery('tavrin', '人民银行发布');")
        self.assertEqual(query, "( '人民银行' & '人民' & '银行' ) <-> '发布'")
        self.assertEqual([int(r[0]) for r in self.rows(ts_query("人民银行发布", "phrase"))], [1])

    def test_vector_keeps_positions_and_repeats(self):
        [[vector]] = self.server.psql("SELECT to_tsvector('tavrin', '銀行 银行，中国人民银行发布公告');")
        self.assertEqual(vector, "'中国':3 '中国人民银行':3 '人民':3 '人民银行':3 '公告':4 "
                                 "'发布':4 '发布公告':4 '国人':3 '银行':1,2,3")

    def test_words_across_pieces_are_found(self):
        # 为了 begins in the piece 成为 and ends in 了, 中文翻译 in 简体中文|翻译: a word that no
        # piece holds, given with the piece where it begins. 生产力 and 图片 are the path's own
        # pieces or inside one; 民银 is no word at all.
        table = [
            ("他成为了英雄", "为了", True),
            ("简体中文翻译", "中文翻译", True),
            ("为生产力的", "生产力", True),
            ("为生产力的", "为生", True),
            ("附图片", "图片", True),
            ("成为英雄，为了人民", "为了", True),
            ("成为英雄", "为了", False),
            ("中国人民银行", "民银", False),
        ]
        for document, word, found in table:
            with self.subTest(document=document, word=word):
                [[got]] = self.server.psql(f"SELECT to_tsvector('tavrin', {sql_text(document)}) "
                                           f"@@ plainto_tsquery('tavrin', {sql_text(word)});")
                self.assertEqual(got, "t" if found else "f")

    def test_words_across_pieces_keep_the_positions(self):
        # A crossing word takes the position of the piece where it begins; the pieces after it
        # keep theirs, so phrases over them hold as before.
        [[vector]] = self.server.psql("SELECT to_tsvector('tavrin', '为生产力的');")
        self.assertEqual(vector, "'为':1 '为生':1 '生产':2 '生产力':2 '的':3")
        table = [
            ("他成为了英雄", "成为了英雄", True),
            ("他成为了英雄", "了英雄", True),
            ("为生产力的", "生产力的", True),
            # The query's own crossing word (为了 in 成为|了) is wanted at 成为's position.
            ("成为英雄，为了人民", "成为了", False),
        ]
        for document, typed, found in table:
            with self.subTest(document=document, typed=typed):
                [[got]] = self.server.psql(f"SELECT to_tsvector('tavrin', {sql_text(document)}) "
                                           f"@@ phraseto_tsquery('tavrin', {sql_text(typed)});")
                self.assertEqual(got, "t" if found else "f")

    def test_lexize_alone_gives_the_words_inside_the_piece(self):
        # Outside a parse there is no next piece: ts_lexize and ts_debug give the piece's own words.
        [[lexemes]] = self.server.psql("SELECT ts_lexize('tavrin', '成为');")
        self.assertEqual(lexemes, "{成为}")
        got = self.server.psql("SELECT token, lexemes FROM ts_debug('tavrin', '成为了');")
        self.assertEqual(got, [["成为", "{成为}"], ["了", "{了}"]])

    def test_rank_puts_more_repeats_first(self):
        order = self.server.psql(
            "SELECT id FROM docs, to_tsquery('tavrin', '熊猫') q "
            "WHERE to_tsvector('tavrin', body) @@ q ORDER BY ts_rank(to_tsvector('tavrin', body), q) DESC;")
        self.assertEqual([int(r[0]) for r in order], [11, 10, 9])

    def test_headline_marks_the_source_text(self):
        table = [
            (3, "电脑", "臺灣的<b>電腦</b>市場今年成長迅速。"),
            (1, "人民银行发布", "中国<b>人民银行</b><b>发布</b>公告，下调存款准备金率。"),
            (5, "linux", "新版<b>Linux</b>内核支持更多硬件。"),
        ]
        for row, query, expected in table:
            with self.subTest(query=query):
                [[got]] = self.server.psql(
                    f"SELECT ts_headline('tavrin', body, {ts_query(query, 'phrase')}) "
                    f"FROM docs WHERE id = {row};")
                self.assertEqual(got, expected)

    def test_headline_marks_the_matched_sub_word(self):
        table = [
            ("a word inside its piece, traditional text", "我们的供電系統很穩定。", "phraseto_tsquery('tavrin', '系统')",
             "我们的供電<b>系統</b>很穩定。"),
            ("a phrase across two pieces", "中国人民银行发布公告。", "phraseto_tsquery('tavrin', '人民银行发布')",
             "中国<b>人民银行</b><b>发布</b>公告。"),
            ("two words in one piece", "中国人民银行发布公告。", "to_tsquery('tavrin', '中国 & 银行')",
             "<b>中国</b>人民<b>银行</b>发布公告。"),
            ("the whole piece when it is the query", "中国人民银行发布公告。", "to_tsquery('tavrin', '中国人民银行')",
             "<b>中国人民银行</b>发布公告。"),
            ("a prefix: the shortest word that begins with it", "中华人民共和国成立。",
             "to_tsquery('tavrin', '共和:*')", "中华人民<b>共和</b>国成立。"),
            ("several matches", "人民银行昨日发布消息，银行很忙。", "to_tsquery('tavrin', '银行')",
             "人民<b>银行</b>昨日发布消息，<b>银行</b>很忙。"),
            ("a word that begins in one piece and ends in the next", "为生产力的。",
             "plainto_tsquery('tavrin', '为生')", "<b>为</b><b>生</b>产力的。"),
            ("a word from inside a piece into the next one", "简体中文翻译好。",
             "plainto_tsquery('tavrin', '中文翻译')", "简体<b>中文</b><b>翻译</b>好。"),
            ("a crossing word and the next piece's own word", "为生产力的。",
             "to_tsquery('tavrin', '为生 & 生产力')", "<b>为</b><b>生产力</b>的。"),
        ]
        for name, text, query, expected in table:
            with self.subTest(name):
                [[got]] = self.server.psql(f"SELECT ts_headline('tavrin', {sql_text(text)}, {query});")
                self.assertEqual(got, expected)

    # Documents where the headline leaves matched pieces out of its window: each part of a split
    # piece that the headline does not show is freed by PostgreSQL, so each must be its own
    # allocation. A backend that crashes ends every session, so the server is asked again after.
    HEADLINE_DOCUMENTS = [
        ("one word, pieces repeated past the window", "repeat('中国人民银行发布公告。', {n})",
         "to_tsquery('tavrin', '人民')", "<b>人民</b>"),
        ("a phrase across two pieces, twice and more", "repeat('中国人民银行发布公告。', {n})",
         "phraseto_tsquery('tavrin', '人民银行发布')", "<b>人民银行</b><b>发布</b>"),
        ("two words of one piece", "repeat('中国人民银行发布公告，', {n})",
         "to_tsquery('tavrin', '中国 & 银行')", "<b>中国</b>"),
        ("a word that begins in one piece and ends in the next", "repeat('为生产力的。', {n})",
         "plainto_tsquery('tavrin', '为生')", "<b>为</b><b>生</b>"),
        ("matches far apart", "'人民银行' || repeat('今天天气很好。', {n}) || '人民银行'",
         "to_tsquery('tavrin', '人民')", "<b>人民</b>"),
    ]

    def test_headline_of_matches_outside_its_window(self):
        for name, text, query, marked in self.HEADLINE_DOCUMENTS:
            for n in (1, 2, 4, 10, 60):
                for options in ("", ", 'MaxWords=5, MinWords=2'", ", 'MaxFragments=2'"):
                    with self.subTest(name, repeats=n, options=options):
                        document = text.format(n=n)
                        done = self.server.psql(
                            f"SELECT ts_headline('tavrin', {document}, {query}{options}), "
                            f"{document};", check=False)
                        self.assertEqual(done.returncode, 0, done.stderr)
                        [[headline, whole]] = [line.split("\t") for line in done.stdout.splitlines()]
                        self.assertIn(marked, headline)
                        shown = headline.replace("<b>", "").replace("</b>", "")
                        for fragment in shown.split(" ... "):
                            self.assertIn(fragment, whole)
        self.assertEqual(self.server.psql("SELECT 1;"), [["1"]])

    def test_headline_of_many_documents_under_load(self):
        # Several clients at once, each making headlines of every document of a generated table.
        pgbench = PG_BIN / "pgbench"
        if not pgbench.exists():
            self.skipTest(f"no pgbench in {PG_BIN}")
        self.server.psql(
            "CREATE TABLE news AS SELECT i AS id, repeat('中国人民银行发布公告。', 1 + i % 9) || "
            "repeat('今天天气很好。', i % 5) || repeat('为生产力的人民银行。', i % 3) AS body "
            "FROM generate_series(1, 200) AS i;")
        script = self.server.dir / "headline.sql"
        script.write_text(
            "SELECT count(ts_headline('tavrin', body, to_tsquery('tavrin', '人民'))) FROM news;\n"
            "SELECT count(ts_headline('tavrin', body, phraseto_tsquery('tavrin', '人民银行发布'), "
            "'MaxWords=6, MinWords=3')) FROM news;\n"
            "SELECT count(ts_headline('tavrin', body, to_tsquery('tavrin', '中国 & 银行'), "
            "'MaxFragments=3')) FROM news;\n")
        os.chmod(script, 0o644)
        done = self.server.as_user(pgbench, "-h", self.server.dir, "-U", "postgres", "-n",
                                   "-c", "8", "-j", "4", "-t", "20", "-f", script, "postgres",
                                   timeout=600)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertIn("number of failed transactions: 0", done.stdout)
        log = (self.server.dir / "log").read_text(errors="replace")
        self.assertNotIn("terminated by signal", log)

    def test_prefix_query_of_an_unfinished_word(self):
        # to_tsquery cannot tell the parser that its text is a prefix: the unfinished word is cut
        # into pieces, which no document holds at consecutive positions.
        table = [
            ("中国人民银", "'中国人民银':*"),
            # Touching Han pieces at the end are the word being typed, as in SQLite.
            ("人民银行发", "'人民银行发':*"),
            ("人民银行 发", "( '人民银行' & '人民' & '银行' ) <-> '发':*"),
            ("人民 银", "'人民' <-> '银':*"),
            ("中國人民銀", "'中国人民银':*"),
            ("linu", "'linu':*"),
        ]
        for typed, expected in table:
            with self.subTest(typed=typed):
                [[got]] = self.server.psql(f"SELECT tavrin_prefix_tsquery({sql_text(typed)});")
                self.assertEqual(got, expected)
        [[plain]] = self.server.psql("SELECT to_tsquery('tavrin', '人民:*');")
        self.assertEqual(plain, "'人民':*")
        self.assertEqual([int(r[0]) for r in self.rows("to_tsquery('tavrin', '人民:*')")], [1, 2, 7, 12, 13])

    def test_typed_query_finds_and_ranks_what_was_typed(self):
        table = [
            # (typed, rule, ids found; None: not checked)
            ("中华共和国", "all", [12]),
            ("人民银行发布", "all", [1, 2, 13]),
            ('"人民银行发布"', "any", [1]),
            ("熊猫吃什么", "any", None),
            ("，。", "any", []),
        ]
        for typed, rule, ids in table:
            with self.subTest(typed=typed, rule=rule):
                query = f"tavrin_tsquery({sql_text(typed)}, {sql_text(rule)})"
                if ids is not None:
                    self.assertEqual([int(r[0]) for r in self.rows(query)], ids)
        # Any word, ranked: the passage with more and rarer of them first.
        ranked = self.server.psql(
            "SELECT id FROM docs WHERE to_tsvector('tavrin', body) @@ tavrin_tsquery('熊猫很好') "
            "ORDER BY ts_rank(to_tsvector('tavrin', body), tavrin_tsquery('熊猫很好')) DESC, id "
            "LIMIT 1;")
        self.assertEqual(ranked, [["11"]])
        [[text]] = self.server.psql("SELECT tavrin_tsquery('道同', 'all');")
        self.assertIn("'道'", text)
        with self.assertRaises(Exception):
            self.server.psql("SELECT tavrin_tsquery('x', 'most');")

    def test_parser_tokens_cover_the_text(self):
        # Characters that no word covers are single pieces, as the most probable path gives them.
        got = self.server.psql("SELECT alias, token FROM ts_debug('tavrin', '我和你, mp3 3.14 人民币');")
        self.assertEqual(got, [["char", "我"], ["char", "和"], ["char", "你"], ["blank", ", "],
                               ["latin", "mp3"],
                               ["blank", " "], ["number", "3.14"], ["blank", " "], ["word", "人民币"]])

    def test_long_blank_is_kept(self):
        # 3000 bytes of commas between two words: indexed without a notice, and the headline
        # keeps them all.
        done = self.server.psql(
            "SELECT to_tsvector('tavrin', '中国' || repeat('，', 1000) || '银行'), "
            "ts_headline('tavrin', '中国' || repeat('，', 1000) || '銀行', to_tsquery('tavrin', '银行'), "
            "'HighlightAll=true') = '中国' || repeat('，', 1000) || '<b>銀行</b>';", check=False)
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        self.assertEqual(done.stdout, "'中国':1 '银行':2\tt\n")

    # A long generated document, made at run time (random() * 0 keeps the planner from making it
    # while planning), in a subquery of its own; its `repeats` parts are 33 bytes each.
    @staticmethod
    def long_document(repeats, also=""):
        return (f"(SELECT repeat('中国人民银行发布公告，', {repeats} + (random() * 0)::int) AS t{also} "
                "OFFSET 0) AS document")

    def test_tokenising_stops_at_a_cancel(self):
        # The backend cancels itself just before the statement's tokenising starts; the sequence
        # read after the tokenising shows whether the cancel stopped it (nothing after it runs)
        # or came only once the whole document was done.
        table = [
            ("to_tsvector", "length(to_tsvector('tavrin', t))"),
            ("ts_headline", "length(ts_headline('tavrin', t, to_tsquery('tavrin', '银行')))"),
            ("ts_parse", "(SELECT count(*) FROM ts_parse('tavrin', t))"),
        ]
        for name, call in table:
            with self.subTest(name):
                done = self.server.psql(
                    f"CREATE SEQUENCE after_{name};\n"
                    f"SELECT cancelled, {call}, nextval('after_{name}') FROM "
                    f"{self.long_document(100000, ', pg_cancel_backend(pg_backend_pid()) AS cancelled')};",
                    check=False)
                self.assertIn("canceling statement due to user request", done.stderr)
                self.assertEqual(self.server.psql(f"SELECT is_called FROM after_{name};"), [["f"]])

    def test_statement_timeout_stops_a_long_document(self):
        # 66 MB to tokenise: far more than 100 ms of work on any machine. The sequence shows that
        # the timeout stopped the tokenising, not a check of PostgreSQL's after it.
        done = self.server.psql(
            "CREATE SEQUENCE after_timeout; SET statement_timeout = '100ms';\n"
            "SELECT length(to_tsvector('tavrin', t)), nextval('after_timeout') "
            f"FROM {self.long_document(2000000)};", check=False)
        self.assertIn("canceling statement due to statement timeout", done.stderr)
        self.assertEqual(self.server.psql("SELECT is_called FROM after_timeout;"), [["f"]])

    def test_interrupt_without_error_leaves_the_tokens_whole(self):
        # Asking the backend to log its memory interrupts the tokenising, which then goes on.
        [[expected]] = self.server.psql(
            f"SELECT md5(to_tsvector('tavrin', t)::text) FROM {self.long_document(20000)};")
        [[logged, got]] = self.server.psql(
            "SELECT logged, md5(to_tsvector('tavrin', t)::text) FROM "
            f"{self.long_document(20000, ', pg_log_backend_memory_contexts(pg_backend_pid()) AS logged')};")
        self.assertEqual((logged, got), ("t", expected))

    def test_needs_a_utf8_database(self):
        self.server.psql("CREATE DATABASE ascii TEMPLATE template0 ENCODING 'SQL_ASCII' LC_COLLATE 'C' LC_CTYPE 'C';")
        done = self.server.psql("CREATE EXTENSION tavrin; SELECT to_tsvector('tavrin', 'abc');",
                                check=False, database="ascii")
        self.assertIn("needs a UTF8 database", done.stderr)

    def test_damaged_dictionary_names_its_fault(self):
        bad = self.server.dir / "bad"
        self.server.as_user("cp", "-r", self.server.dir / "dic", bad)
        self.server.as_user("truncate", "-s", "100", bad / "key.dat")
        for folder, message in [(bad, "key.dat"), (self.server.dir / "missing", "does not exist")]:
            with self.subTest(folder=str(folder)):
                done = self.server.psql(f"SET tavrin.dic = {sql_text(str(folder))}; "
                                        "SELECT to_tsvector('tavrin', '中国');", check=False)
                self.assertNotEqual(done.returncode, 0)
                self.assertIn(message, done.stderr)
        # The session that failed is gone; a new one reads the configured folder again.
        self.assertEqual(self.server.psql("SELECT to_tsvector('tavrin', '中国');"), [["'中国':1"]])


class WordListSettings(unittest.TestCase):
    """tavrin.user_dicts and tavrin.stop_words: set by a superuser, read again when a setting or a
    file changes, without a restart; a bad list is refused by name and changes nothing."""

    server = None

    def write(self, name, text):
        path = self.server.dir / name
        path.write_text(text)
        os.chmod(path, 0o644)
        return str(path)

    def test_settings_add_words_and_drop_stop_words(self):
        words = self.write("words.txt", "栗咕噜 100\n")
        stop = self.write("stop.txt", "的\n")
        [[plain]] = self.server.psql("SELECT to_tsvector('tavrin', '栗咕噜的秘密');")
        self.assertEqual(plain, "'咕噜':2 '栗':1 '的':3 '秘密':4")
        table = [
            (f"SET tavrin.user_dicts = {sql_text(words)};", "'咕噜':1 '栗咕噜':1 '的':2 '秘密':3"),
            (f"SET tavrin.stop_words = {sql_text(stop)};", "'咕噜':2 '栗':1 '秘密':3"),
            (f"SET tavrin.user_dicts = {sql_text(words)}; SET tavrin.stop_words = {sql_text(stop)};",
             "'咕噜':1 '栗咕噜':1 '秘密':2"),
        ]
        for settings, expected in table:
            with self.subTest(settings):
                [[got]] = self.server.psql(settings + "SELECT to_tsvector('tavrin', '栗咕噜的秘密');")
                self.assertEqual(got, expected)
        # A phrase meets across the dropped stop word, from either side.
        rows = self.server.psql(
            f"SET tavrin.stop_words = {sql_text(stop)};"
            "SELECT to_tsvector('tavrin', '熊猫的竹子') @@ phraseto_tsquery('tavrin', '熊猫竹子'),"
            "       to_tsvector('tavrin', '熊猫竹子') @@ phraseto_tsquery('tavrin', '熊猫的竹子');")
        self.assertEqual(rows, [["t", "t"]])

    def test_a_changed_list_is_read_at_the_next_statement(self):
        # The list is written by the server itself (COPY ... TO) between two statements of one
        # session: no new session, no restart.
        words = str(self.server.dir / "live-words.txt")
        done = self.server.psql(
            "\\set ON_ERROR_STOP 0\n"
            f"COPY (SELECT '栗咕噜') TO {sql_text(words)};"
            f"SET tavrin.user_dicts = {sql_text(words)};"
            "SELECT to_tsvector('tavrin', '蛋炒饭侠');"
            f"COPY (SELECT '栗咕噜' UNION ALL SELECT '蛋炒饭侠') TO {sql_text(words)};"
            "SELECT to_tsvector('tavrin', '蛋炒饭侠');"
            # A list that went bad: a warning, and the words loaded before stay.
            f"COPY (SELECT '蛋炒饭侠 many') TO {sql_text(words)};"
            "SELECT to_tsvector('tavrin', '蛋炒饭侠');"
            # Asked for, the reload fails naming the file, and still nothing changes.
            "SELECT tavrin_reload();"
            "SELECT to_tsvector('tavrin', '蛋炒饭侠');", check=False)
        lines = done.stdout.splitlines()
        self.assertEqual(len(lines), 4, done.stdout + done.stderr)
        self.assertNotIn("'蛋炒饭侠'", lines[0])
        self.assertTrue(all("'蛋炒饭侠':1" in line for line in lines[1:]), lines)
        self.assertIn("WARNING:  " + words + ": line 1 is not `word [frequency] [tag]`", done.stderr)
        self.assertIn("The word lists loaded before stay in use", done.stderr)
        self.assertIn("ERROR:  " + words + ": line 1", done.stderr)

    def test_a_new_session_reads_the_database_setting(self):
        stop = self.write("db-stop.txt", "秘密\n")
        self.server.psql("CREATE DATABASE lists;")
        self.server.psql("CREATE EXTENSION tavrin;", database="lists")
        [[before]] = self.server.psql("SELECT to_tsvector('tavrin', '栗咕噜的秘密');", database="lists")
        self.server.psql(f"ALTER DATABASE lists SET tavrin.stop_words = {sql_text(stop)};")
        [[after]] = self.server.psql("SELECT to_tsvector('tavrin', '栗咕噜的秘密');", database="lists")
        self.assertIn("'秘密'", before)
        self.assertNotIn("'秘密'", after)

    def test_a_new_session_goes_on_when_a_configured_list_goes_bad(self):
        brand = self.write("session-brand.txt", "栗咕噜 100\n")
        more = self.write("session-more.txt", "蛋炒饭侠\n")
        self.server.psql("CREATE DATABASE lists_gone_bad;")
        self.server.psql("CREATE EXTENSION tavrin;", database="lists_gone_bad")
        self.server.psql(f"ALTER DATABASE lists_gone_bad SET tavrin.user_dicts = "
                         f"{sql_text(brand + ', ' + more)};")
        query = "SELECT to_tsvector('tavrin', '栗咕噜和蛋炒饭侠');"
        table = [
            # (the second list's lines, lexemes a new session must give, a warning it must give)
            ("蛋炒饭侠\n", ["'栗咕噜'", "'蛋炒饭侠'"], None),
            ("蛋炒饭侠\n好 many\n", ["'栗咕噜'"], f"WARNING:  {more}: line 2 is not `word [frequency] [tag]`"),
            ("蛋炒饭侠\n", ["'栗咕噜'", "'蛋炒饭侠'"], None),
        ]
        for lines, lexemes, warning in table:
            with self.subTest(lines=lines):
                self.write("session-more.txt", lines)
                done = self.server.psql(query, check=False, database="lists_gone_bad")
                self.assertEqual(done.returncode, 0, done.stderr)
                for lexeme in lexemes:
                    self.assertIn(lexeme, done.stdout)
                if warning is None:
                    self.assertEqual(done.stderr, "")
                    continue
                self.assertNotIn("'蛋炒饭侠'", done.stdout)
                self.assertIn(warning, done.stderr)
                self.assertIn("goes on without the words of that list", done.stderr)

    def test_bad_settings_are_refused_and_change_nothing(self):
        good = self.write("good-stop.txt", "的\n")
        locked = self.write("locked.txt", "的\n")
        os.chmod(locked, 0)
        missing = str(self.server.dir / "missing.txt")
        table = [
            ("tavrin.stop_words", missing, "missing.txt\" cannot be read"),
            ("tavrin.user_dicts", f"{good}, {missing}", "missing.txt\" cannot be read"),
            ("tavrin.stop_words", locked, "locked.txt\" cannot be read"),
        ]
        for name, value, detail in table:
            with self.subTest(name, value=value):
                # Loaded first, so that a setting is checked when it is set.
                done = self.server.psql(
                    "\\set ON_ERROR_STOP 0\n"
                    "LOAD 'tavrin';"
                    f"SET tavrin.stop_words = {sql_text(good)}; SET tavrin.user_dicts = '';"
                    f"SET {name} = {sql_text(value)};"
                    "SELECT current_setting('tavrin.stop_words'), current_setting('tavrin.user_dicts'),"
                    "       to_tsvector('tavrin', '中国的银行');", check=False)
                self.assertIn(f"invalid value for parameter \"{name}\"", done.stderr)
                self.assertIn(detail, done.stderr)
                self.assertEqual(done.stdout, f"{good}\t\t'中国':1 '银行':2\n")
        # Only a superuser names files the server reads.
        done = self.server.psql("LOAD 'tavrin'; CREATE ROLE reader; SET ROLE reader;"
                                f"SET tavrin.stop_words = {sql_text(good)};", check=False)
        self.assertIn("permission denied to set parameter \"tavrin.stop_words\"", done.stderr)


def main():
    if not (PG_BIN / "initdb").exists():
        print(f"SKIPPED: no PostgreSQL server programs in {PG_BIN} (scripts/install-deps)")
        return SKIP
    server = Server(os.environ["TAVRIN_DIC"], shlex.split(os.environ["TAVRIN_PG_MAKE"]),
                    os.environ["TAVRIN_PG_BUILD"], ["fsync=off"])
    print(f"tavrin installed into the scratch installation {server.dir / 'install'}; "
          "the system's PostgreSQL folders are not written", flush=True)
    # A ctest timeout sends SIGTERM: stop the server then too.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    try:
        server.start()
        TextSearch.server = server
        WordListSettings.server = server
        result = unittest.main(exit=False).result
        return 0 if result.wasSuccessful() else 1
    finally:
        server.stop()


if __name__ == "__main__":
    sys.exit(main())
