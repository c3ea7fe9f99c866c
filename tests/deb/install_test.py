#!/usr/bin/python3
"""Installs the Debian packages that `make deb` built into the system, checks that what they
installed works without naming a dictionary anywhere, and purges them again, whatever happened.

    tests/deb/install_test.py [DEB_DIR]      (as root; DEB_DIR defaults to build-deb)

Checked: the command line (segment, lookup) finds /usr/share/tavrin/dic; /etc/tavrin/dic.txt is a
conffile, a word added to it is found, and a reinstall keeps the edit; each installed man page
formats with `man -l`; the sqlite3 shell loads the tokenizer by its installed path and searches with
tokenize='tavrin'; a scratch PostgreSQL server of the system's installation runs CREATE EXTENSION
tavrin without tavrin.dic; Debian's python3 imports the module from dist-packages and loads the
system dictionary; a program built with pkg-config against libtavrin-dev runs on libtavrin.so.

It changes the system's folders, so nothing else that uses them (the system's PostgreSQL extension
folder, /usr/share/tavrin) may run at the same time. Packages it did not build stay untouched."""

import os
import pathlib
import re
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "engines"))

from pg_server import Server  # noqa: E402

DIC = pathlib.Path("/usr/share/tavrin/dic")
CONFFILE = pathlib.Path("/etc/tavrin/dic.txt")
# A word that the shipped dictionary does not hold, added to the user's list by the test.
ADDED_WORD = "雪王奶茶"
SAMPLE = "中国人民银行发布公告"

failures = []


def check(condition, what, detail=""):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)
        if detail:
            print("     " + detail.rstrip().replace("\n", "\n     "))


def run(*command, **kw):
    """Runs a command without TAVRIN_DIC (the installed defaults are what is tested), from a folder
    that holds no dictionary."""
    env = {k: v for k, v in os.environ.items() if k != "TAVRIN_DIC"}
    env.update(kw.pop("env", {}))
    return subprocess.run([str(c) for c in command], capture_output=True, text=True, env=env,
                          cwd=kw.pop("cwd", "/"), timeout=kw.pop("timeout", 300), **kw)


def package_name(deb):
    return run("dpkg-deb", "--field", deb, "Package").stdout.strip()


def installed(name):
    done = run("dpkg-query", "-W", "-f=${Status}", name)
    return done.returncode == 0 and done.stdout.strip().endswith("installed")


def purge(names):
    present = [n for n in names if run("dpkg-query", "-W", n).returncode == 0]
    if present:
        done = run("apt-get", "purge", "-y", "-q", *present,
                   env={"DEBIAN_FRONTEND": "noninteractive"})
        if done.returncode:
            print(done.stdout + done.stderr, file=sys.stderr)
        return done.returncode == 0
    return True


def check_command_line():
    done = run("tavrin", "segment", input=SAMPLE + "\n")
    check(done.returncode == 0 and "中国人民银行" in done.stdout,
          "tavrin segment without --dic uses the installed dictionary",
          done.stdout + done.stderr)
    done = run("tavrin", "lookup", "中国")
    check(done.returncode == 0, "tavrin lookup 中国 finds the word", done.stdout + done.stderr)


def check_conffile(debs):
    conffiles = run("dpkg-query", "-W", "-f=${Conffiles}", "tavrin-dic").stdout
    check(str(CONFFILE) in conffiles.split(), f"{CONFFILE} is a conffile of tavrin-dic", conffiles)
    link = DIC / "dic.txt"
    check(link.is_symlink() and os.readlink(link) == str(CONFFILE),
          f"{link} links to {CONFFILE}")

    before = run("tavrin", "lookup", ADDED_WORD)
    check(before.returncode == 1, f"{ADDED_WORD} is not in the shipped dictionary",
          before.stdout + before.stderr)
    # The shipped list is UTF-8 (with the byte order mark): a word goes in as an editor writes it.
    shipped = CONFFILE.read_bytes()
    check(shipped.startswith(b"\xef\xbb\xbf"), f"{CONFFILE} is UTF-8 with the byte order mark")
    with open(CONFFILE, "ab") as f:
        f.write(("" if shipped.endswith(b"\n") or not shipped else "\n").encode() +
                (ADDED_WORD + "\n").encode("utf-8"))
    after = run("tavrin", "lookup", ADDED_WORD)
    check(after.returncode == 0, f"{ADDED_WORD} added to {CONFFILE} is found",
          after.stdout + after.stderr)

    # Installing the package again (as an upgrade to the same version does) keeps the edited file.
    dic_deb = next(d for d in debs if package_name(d) == "tavrin-dic")
    done = run("dpkg", "-i", dic_deb)
    check(done.returncode == 0, "tavrin-dic installs again over itself", done.stdout + done.stderr)
    kept = run("tavrin", "lookup", ADDED_WORD)
    check(kept.returncode == 0 and ADDED_WORD.encode("utf-8") in CONFFILE.read_bytes(),
          f"reinstalling tavrin-dic keeps the word added to {CONFFILE}",
          kept.stdout + kept.stderr)


def check_man_pages(names):
    pages = []
    for name in names:
        listed = run("dpkg-query", "-L", name).stdout.splitlines()
        pages += [p for p in listed if re.search(r"^/usr/share/man/man\d/.+\.\d\w*(\.gz)?$", p)]
    if not pages:
        print("skip man -l: the packages install no man page yet")
        return
    for page in sorted(pages):
        done = run("man", "-l", page, env={"MANWIDTH": "80", "MAN_KEEP_FORMATTING": "",
                                           "PAGER": "cat", "MANPAGER": "cat"})
        check(done.returncode == 0 and done.stdout.strip() != "", f"man -l {page}",
              done.stdout[-400:] + done.stderr)


def check_sqlite():
    multiarch = run("dpkg-architecture", "-qDEB_HOST_MULTIARCH").stdout.strip()
    extension = pathlib.Path("/usr/lib") / multiarch / "tavrin" / "libtavrin_sqlite.so"
    check(extension.is_file(), f"the SQLite extension is installed as {extension}")
    script = "\n".join([
        f".load {extension.with_suffix('')}",
        "CREATE VIRTUAL TABLE docs USING fts5(body, tokenize='tavrin');",
        "INSERT INTO docs(body) VALUES ('中国人民银行发布公告'), ('臺灣的電腦市場'),"
        " ('人民币汇率保持稳定');",
        "SELECT tavrin_dictionary();",
        "SELECT highlight(docs, 0, '[', ']') FROM docs WHERE docs MATCH '电脑';",
        "SELECT rowid FROM docs WHERE docs MATCH '人民银行';",
    ]) + "\n"
    done = run("sqlite3", "-bail", ":memory:", input=script)
    lines = done.stdout.splitlines()
    check(done.returncode == 0 and lines == [str(DIC), "臺灣的[電腦]市場", "1"],
          "sqlite3 loads the tokenizer and searches with the installed dictionary",
          done.stdout + done.stderr)


def check_postgres():
    server = Server(None, None, None)
    try:
        server.start()
        rows = server.psql("CREATE EXTENSION tavrin;\n"
                           "SHOW tavrin.dic;\n"
                           "SELECT to_tsvector('tavrin', '中国人民银行发布公告') @@ "
                           "phraseto_tsquery('tavrin', '人民银行发布');\n")
        check(rows[-1] == ["t"], "CREATE EXTENSION tavrin without tavrin.dic, a phrase matches",
              repr(rows))
    except Exception as e:  # noqa: BLE001 - every fault here is one failed check, then cleanup
        check(False, "CREATE EXTENSION tavrin on a scratch server", str(e))
    finally:
        server.stop()


def check_python():
    code = ("import tavrin\n"
            "print(tavrin.__file__)\n"
            "print(tavrin.default_folder())\n"
            f"print(' '.join(tavrin.cut({SAMPLE!r})))\n")
    done = run("/usr/bin/python3", "-c", code, env={"PYTHONPATH": "", "PYTHONNOUSERSITE": "1"})
    lines = done.stdout.splitlines()
    check(done.returncode == 0 and len(lines) == 3 and
          lines[0].startswith("/usr/lib/python3/dist-packages/tavrin/") and
          lines[1] == str(DIC) and "中国人民银行" in lines[2].split(),
          "python3 imports tavrin from dist-packages and uses the installed dictionary",
          done.stdout + done.stderr)


def check_library():
    program = ("#include <tavrin/tavrin.h>\n#include <cstdio>\n"
               "int main() {\n"
               "  tavrin::Dictionary d = tavrin::Dictionary::loadDefault();\n"
               "  std::printf(\"%s\\n\", tavrin::Dictionary::defaultFolder().c_str());\n"
               "}\n")
    with tempfile.TemporaryDirectory(prefix="tavrin-deb-") as folder:
        source = pathlib.Path(folder) / "main.cpp"
        source.write_text(program)
        flags = run("pkg-config", "--cflags", "--libs", "tavrin").stdout.split()
        done = run("g++", "-std=c++20", source, "-o", pathlib.Path(folder) / "main", *flags)
        check(done.returncode == 0, "a program builds with pkg-config tavrin", done.stderr)
        if done.returncode == 0:
            linked = run("ldd", pathlib.Path(folder) / "main").stdout
            done = run(pathlib.Path(folder) / "main")
            check("libtavrin.so.0.2 =>" in linked and done.stdout.strip() == str(DIC),
                  "it runs on libtavrin.so.0.2 and finds the installed dictionary",
                  linked + done.stdout + done.stderr)


def main():
    deb_dir = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build-deb").resolve()
    if os.geteuid() != 0:
        print("test-deb: skipped: installing the packages needs root", file=sys.stderr)
        return 0
    debs = sorted(d for d in deb_dir.glob("*.deb") if "-dbgsym_" not in d.name)
    if not debs:
        print(f"test-deb: no packages in {deb_dir}; run `make deb` first", file=sys.stderr)
        return 1
    names = [package_name(d) for d in debs]
    print("test-deb: installing " + " ".join(d.name for d in debs))
    # A run that was stopped may have left them installed; begin from none.
    purge(names)
    try:
        done = run("apt-get", "install", "-y", "-q", "--no-install-recommends",
                   *[f"./{d.relative_to(deb_dir)}" for d in debs], cwd=deb_dir,
                   env={"DEBIAN_FRONTEND": "noninteractive"})
        check(done.returncode == 0 and all(installed(n) for n in names),
              "apt-get installs every package with its dependencies", done.stdout + done.stderr)
        if not failures:
            check_command_line()
            check_conffile(debs)
            check_man_pages(names)
            check_sqlite()
            check_postgres()
            check_python()
            check_library()
    finally:
        purged = purge(names)
        check(purged and not any(run("dpkg-query", "-W", n).returncode == 0 for n in names) and
              not CONFFILE.exists() and not DIC.exists(),
              "the packages are purged, /etc/tavrin/dic.txt and /usr/share/tavrin/dic with them")
    print(f"test-deb: {len(failures)} failed" if failures else "test-deb: all passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
