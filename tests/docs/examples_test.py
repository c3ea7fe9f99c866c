#!/usr/bin/python3
"""Runs the examples of README.md and docs/*.md as a reader would, against the build.

Every fenced block whose info string starts with `sh` or `python` runs (bash with -e and pipefail,
or /usr/bin/python3), each in a fresh copy of docs/examples/ as its working folder, with the
build's programs first on PATH, the built Python package on PYTHONPATH, the Node package on
NODE_PATH, TAVRIN_DIC naming the build's dictionary and TAVRIN_SQLITE the SQLite extension.
A `c` or `cpp` block that holds a whole program (a `main`) is compiled against the build's headers
and shared library and run the same way. A block followed by an `output` block must print
exactly that (trailing spaces and blank lines aside). A block whose info string has `no-run` after
the language (```sh no-run), and every other info string, is left alone; one with `needs-node`
(```sh needs-node) runs only once the Node package is built (node/build/tavrin.node, which the
node_tests test builds).

Environment (set by CMake): TAVRIN_SOURCE_DIR, TAVRIN_BUILD_DIR, TAVRIN_DIC, TAVRIN_PYTHON_PATH,
TAVRIN_SQLITE. Arguments, optional: Markdown files to check instead of all of them.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from dataclasses import dataclass
from pathlib import Path

SOURCE = Path(os.environ.get("TAVRIN_SOURCE_DIR", Path(__file__).resolve().parents[2]))
BUILD = Path(os.environ.get("TAVRIN_BUILD_DIR", SOURCE / "build"))
RUN_LANGUAGES = {"sh", "python", "c", "cpp"}
FENCE = re.compile(r"^(\s*)(`{3,}|~{3,})\s*(.*)$")
# A block's own limit, so that a hung example names itself instead of stopping the whole test.
BLOCK_SECONDS = 300


@dataclass
class Block:
    path: Path
    line: int  # of the opening fence, from 1
    language: str
    words: list
    text: str
    output: str = None  # what it must print, from an `output` block right after it

    def name(self):
        return f"{self.path.relative_to(SOURCE)}:{self.line} ({self.language})"


def read_blocks(path):
    """The fenced blocks of a Markdown file, in order, with indentation (list items) taken off."""
    blocks = []
    lines = path.read_text(encoding="utf-8").split("\n")
    i = 0
    last_end = None  # index of the line after the previous block's closing fence
    while i < len(lines):
        m = FENCE.match(lines[i])
        if not m:
            i += 1
            continue
        indent, fence, info = m.group(1), m.group(2), m.group(3).strip()
        start = i
        body = []
        i += 1
        while i < len(lines):
            closing = FENCE.match(lines[i])
            if closing and closing.group(2).startswith(fence[0] * len(fence)) and not closing.group(3):
                break
            line = lines[i]
            body.append(line[len(indent):] if line.startswith(indent) else line.lstrip())
            i += 1
        words = info.split()
        language = words[0] if words else ""
        text = "\n".join(body) + "\n"
        follows_block = last_end is not None and all(not l.strip() for l in lines[last_end:start])
        if language == "output" and follows_block and blocks and blocks[-1].output is None:
            blocks[-1].output = text
        else:
            blocks.append(Block(path, start + 1, language, words[1:], text))
        i += 1
        last_end = i
    return blocks


def is_run(block):
    if block.language not in RUN_LANGUAGES or "no-run" in block.words:
        return False
    if block.language in ("c", "cpp"):
        return re.search(r"^\s*int\s+main\s*\(", block.text, re.M) is not None
    return True


def environment(work):
    env = dict(os.environ)
    node_path = work.parent / "node_modules"
    node_path.mkdir(exist_ok=True)
    (node_path / "tavrin").symlink_to(SOURCE / "node")
    env.update({
        "PATH": f"{BUILD / 'bin'}{os.pathsep}{env.get('PATH', '/usr/bin:/bin')}",
        "PYTHONPATH": os.environ.get("TAVRIN_PYTHON_PATH", str(BUILD / "python")),
        "NODE_PATH": str(node_path),
        "TAVRIN_DIC": os.environ.get("TAVRIN_DIC", str(BUILD / "bin" / "dic")),
        "TAVRIN_SQLITE": os.environ.get("TAVRIN_SQLITE", str(BUILD / "lib" / "libtavrin_sqlite.so")),
        "PYTHONDONTWRITEBYTECODE": "1",
        "LC_ALL": "C.UTF-8",
    })
    return env


def compile_program(block, work, env):
    """Builds a C or C++ example against the build's headers and shared library."""
    source = work / ("example.c" if block.language == "c" else "example.cpp")
    source.write_text(block.text, encoding="utf-8")
    compiler = ["cc", "-std=c99"] if block.language == "c" else ["c++", "-std=c++20"]
    lib = BUILD
    command = compiler + [str(source), f"-I{SOURCE / 'include'}", f"-L{lib}", "-ltavrin",
                          f"-Wl,-rpath,{lib}", "-o", str(work / "example")]
    # An example of the Xapian header links Xapian itself, as its readers' programs do.
    if "<tavrin/xapian.h>" in block.text:
        flags = subprocess.run(["pkg-config", "--cflags", "--libs", "xapian-core"],
                               capture_output=True, text=True, check=True).stdout.split()
        command[-2:-2] = flags
    built = subprocess.run(command, cwd=work, env=env, capture_output=True, text=True)
    if built.returncode != 0:
        raise AssertionError(f"{block.name()} does not compile:\n{' '.join(command)}\n{built.stderr}")
    return [str(work / "example")]


def node_package_built():
    return (SOURCE / "node" / "build" / "tavrin.node").exists()


def run_block(block):
    with tempfile.TemporaryDirectory(prefix="tavrin-docs-") as scratch:
        work = Path(scratch) / "examples"
        shutil.copytree(SOURCE / "docs" / "examples", work, symlinks=True)
        env = environment(work)
        if block.language == "sh":
            command = ["bash", "-e", "-o", "pipefail", "-c", block.text]
        elif block.language == "python":
            (work / "example.py").write_text(block.text, encoding="utf-8")
            command = ["/usr/bin/python3", str(work / "example.py")]
        else:
            command = compile_program(block, work, env)
        try:
            done = subprocess.run(command, cwd=work, env=env, capture_output=True, text=True,
                                  timeout=BLOCK_SECONDS)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"{block.name()} ran for more than {BLOCK_SECONDS} s")
        report = f"\n--- {block.name()}\n{block.text}--- stdout\n{done.stdout}--- stderr\n{done.stderr}"
        if done.returncode != 0:
            raise AssertionError(f"exit status {done.returncode}{report}")
        if block.output is not None:
            want = normalise(block.output)
            got = normalise(done.stdout)
            if want != got:
                raise AssertionError(f"printed something else; expected:\n{want}{report}")


def normalise(text):
    lines = [line.rstrip() for line in text.split("\n")]
    while lines and not lines[-1]:
        lines.pop()
    return "\n".join(lines) + "\n"


def markdown_files():
    if len(sys.argv) > 1:
        return [Path(p).resolve() for p in sys.argv[1:]]
    return [SOURCE / "README.md"] + sorted((SOURCE / "docs").glob("*.md"))


class DocumentationExamples(unittest.TestCase):
    def test_every_example_runs_as_written(self):
        blocks = [b for path in markdown_files() for b in read_blocks(path) if is_run(b)]
        self.assertTrue(blocks, "no runnable example found")
        for block in blocks:
            with self.subTest(block.name()):
                if "needs-node" in block.words and not node_package_built():
                    self.skipTest("the Node package is not built (npm ci in node/)")
                run_block(block)


LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")


def slug(heading):
    """The anchor GitHub gives a heading: lower case, punctuation dropped, spaces as hyphens."""
    text = re.sub(r"[`*_]", "", heading.strip().lower())
    return re.sub(r"[^\w\- ]", "", text).replace(" ", "-")


def anchors(path):
    text = path.read_text(encoding="utf-8")
    text = re.sub(r"^```.*?^```", "", text, flags=re.M | re.S)
    return {slug(m.group(1)) for m in re.finditer(r"^#+\s+(.*)$", text, re.M)}


class Links(unittest.TestCase):
    def test_relative_links_reach_their_file_and_heading(self):
        for path in markdown_files():
            text = re.sub(r"^```.*?^```", "", path.read_text(encoding="utf-8"), flags=re.M | re.S)
            for target in LINK.findall(text):
                if re.match(r"[a-z]+:", target):
                    continue
                with self.subTest(f"{path.relative_to(SOURCE)}: {target}"):
                    file, _, anchor = target.partition("#")
                    linked = (path.parent / file).resolve() if file else path
                    self.assertTrue(linked.exists(), f"{linked} does not exist")
                    if anchor:
                        self.assertIn(anchor, anchors(linked))


class BlockReading(unittest.TestCase):
    """The reader itself: which blocks run, and which output belongs to which block."""

    def test_blocks_and_outputs(self):
        text = "\n".join([
            "```sh", "echo a", "```", "", "```output", "a", "```",
            "- item", "  ```python", "  print(1)", "  ```",
            "```sh no-run", "rm -rf /", "```",
            "```text", "x", "```", "```output", "not taken", "```",
            "```c", "int f(void);", "```",
            "```c", "int main(void) { return 0; }", "```", ""])
        with tempfile.TemporaryDirectory() as scratch:
            path = Path(scratch) / "page.md"
            path.write_text(text, encoding="utf-8")
            blocks = read_blocks(path)
        summary = [(b.language, b.text, b.output, is_run(b)) for b in blocks]
        self.assertEqual(summary, [
            ("sh", "echo a\n", "a\n", True),
            ("python", "print(1)\n", None, True),
            ("sh", "rm -rf /\n", None, False),
            ("text", "x\n", "not taken\n", False),
            ("c", "int f(void);\n", None, False),
            ("c", "int main(void) { return 0; }\n", None, True),
        ])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
