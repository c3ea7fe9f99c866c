#!/usr/bin/python3
"""Runs the PostgreSQL examples of README.md and docs/*.md in a private server of their own.

A fenced block whose info string is `sql postgresql` is run with psql, alone, in a fresh UTF8
database of a scratch server (tests/engines/pg_server.py: the build installed into a copy of the
PostgreSQL installation, a Unix socket in a temporary folder, as `nobody` when run as root). It
must run without an error, and the lines that the block shows as results, comments of the form
`--  text` after a statement, must be among the rows it prints, in that order.

Needs TAVRIN_PG_BUILD, TAVRIN_PG_MAKE and TAVRIN_DIC, as tests/postgres/pg_test.py does; exits
with 77 (skipped) when the machine has no PostgreSQL server programs.
"""

import os
import pathlib
import shlex
import signal
import sys
import unittest

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "engines"))
sys.path.insert(0, str(HERE))
import examples_test  # noqa: E402
from pg_server import PG_BIN, Server  # noqa: E402

SKIP = 77  # ctest's SKIP_RETURN_CODE for this test


def postgres_blocks():
    return [b for path in examples_test.markdown_files() for b in examples_test.read_blocks(path)
            if b.language == "sql" and "postgresql" in b.words]


def shown_results(block):
    return [line.strip()[2:].strip() for line in block.text.splitlines()
            if line.strip().startswith("--  ")]


def in_order(wanted, rows):
    """Whether every wanted line is among rows, in the same order."""
    it = iter(rows)
    return all(any(row == line for row in it) for line in wanted)


class PostgresExamples(unittest.TestCase):
    server = None

    def test_every_example_runs_and_shows_its_results(self):
        blocks = postgres_blocks()
        self.assertTrue(blocks, "no PostgreSQL example found")
        for number, block in enumerate(blocks):
            with self.subTest(block.name()):
                database = f"example_{number}"
                self.server.psql(f"CREATE DATABASE {database} ENCODING 'UTF8' TEMPLATE template0;")
                done = self.server.psql(block.text, check=False, database=database)
                self.assertEqual(done.returncode, 0, f"{block.name()}:\n{block.text}{done.stderr}")
                rows = done.stdout.splitlines()
                wanted = shown_results(block)
                self.assertTrue(in_order(wanted, rows),
                                f"{block.name()} shows {wanted}, but printed {rows}")


class ShownResults(unittest.TestCase):
    def test_results_are_taken_from_comments_in_order(self):
        block = examples_test.Block(pathlib.Path("x.md"), 1, "sql", ["postgresql"],
                                    "SELECT 1;\n--  1\nSELECT 'a';  -- not a result\n--  a\n")
        self.assertEqual(shown_results(block), ["1", "a"])
        self.assertTrue(in_order(["1", "a"], ["1", "b", "a"]))
        self.assertFalse(in_order(["a", "1"], ["1", "a"]))


def main():
    if not (PG_BIN / "initdb").exists():
        print(f"SKIPPED: no PostgreSQL server programs in {PG_BIN} (scripts/install-deps)")
        return SKIP
    server = Server(os.environ["TAVRIN_DIC"], shlex.split(os.environ["TAVRIN_PG_MAKE"]),
                    os.environ["TAVRIN_PG_BUILD"], ["fsync=off"])
    # A ctest timeout sends SIGTERM: stop the server then too.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    try:
        server.start()
        PostgresExamples.server = server
        result = unittest.main(argv=sys.argv[:1], exit=False, verbosity=2).result
        return 0 if result.wasSuccessful() else 1
    finally:
        server.stop()


if __name__ == "__main__":
    sys.exit(main())
