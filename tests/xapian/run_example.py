#!/usr/bin/python3
"""Runs a docs example program in a scratch folder and checks its output against the expected file,
and that the page showing it holds the same code in a fenced block of the given language.

Usage: run_example.py PROGRAM... --expect OUT --page PAGE.md --source FILE --lang LANG"""

import argparse
import pathlib
import re
import subprocess
import sys
import tempfile

parser = argparse.ArgumentParser()
parser.add_argument("program", nargs="+")
parser.add_argument("--expect", required=True)
parser.add_argument("--page", required=True)
parser.add_argument("--source", required=True)
parser.add_argument("--lang", required=True)
args = parser.parse_args()

page = pathlib.Path(args.page).read_text(encoding="utf-8")
blocks = re.findall(rf"^```{re.escape(args.lang)}\n(.*?)^```$", page, flags=re.M | re.S)
source = pathlib.Path(args.source).read_text(encoding="utf-8")
if source not in blocks:
    sys.exit(f"{args.page}: no ```{args.lang} block holds {args.source} as it is; copy it there")

with tempfile.TemporaryDirectory() as tmp:
    run = subprocess.run(args.program, cwd=tmp, capture_output=True, text=True, timeout=120)
if run.returncode != 0:
    sys.exit(f"{args.program[0]} failed ({run.returncode}):\n{run.stderr}")
expected = pathlib.Path(args.expect).read_text(encoding="utf-8")
if run.stdout != expected:
    sys.exit(f"{args.program[0]} wrote:\n{run.stdout}\nnot what {args.expect} holds:\n{expected}")
