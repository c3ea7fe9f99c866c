#!/usr/bin/python3
"""Installs the Debian packages that `make deb` built into the system, runs their own checks
(debian/tests, with autopkgtest on this system) against them, checks what only a package install
shows, and purges them again, whatever happened.

    tests/deb/install_test.py [DEB_DIR]      (as root; DEB_DIR defaults to build-deb)

debian/tests checks the installed programs and modules without naming a dictionary anywhere: the
command line and the man pages, the user's word list /etc/tavrin/dic.txt, the sqlite3 shell with
the tokenizer, CREATE EXTENSION tavrin on a scratch server of each installed PostgreSQL version,
Debian's python3, C and C++ programs built with pkg-config, the window's desktop entry. Here: apt
installs every package with its dependencies, a reinstall of tavrin-dic keeps an edit of the
conffile, and a purge leaves neither /etc/tavrin/dic.txt nor /usr/share/tavrin/dic behind.

It changes the system's folders, so nothing else that uses them (the system's PostgreSQL extension
folder, /usr/share/tavrin) may run at the same time. Packages it did not build stay untouched."""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
DIC = pathlib.Path("/usr/share/tavrin/dic")
CONFFILE = pathlib.Path("/etc/tavrin/dic.txt")
# A word that the shipped dictionary does not hold, added to the user's list by the test.
ADDED_WORD = "雪王奶茶"

failures = []
passes = []


def check(condition, what, detail=""):
    print(("ok   " if condition else "FAIL ") + what)
    (passes if condition else failures).append(what)
    if not condition and detail:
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


def check_conffile_kept(debs):
    """Installing tavrin-dic again (as an upgrade to the same version does) keeps an edit of the
    user's word list."""
    shipped = CONFFILE.read_bytes()
    try:
        with open(CONFFILE, "ab") as f:
            f.write(("" if shipped.endswith(b"\n") or not shipped else "\n").encode() +
                    (ADDED_WORD + "\n").encode("utf-8"))
        dic_deb = next(d for d in debs if package_name(d) == "tavrin-dic")
        done = run("dpkg", "-i", dic_deb)
        check(done.returncode == 0, "tavrin-dic installs again over itself",
              done.stdout + done.stderr)
        kept = run("tavrin", "lookup", ADDED_WORD)
        check(kept.returncode == 0 and ADDED_WORD.encode("utf-8") in CONFFILE.read_bytes(),
              f"reinstalling tavrin-dic keeps the word added to {CONFFILE}",
              kept.stdout + kept.stderr)
    finally:
        CONFFILE.write_bytes(shipped)


def check_autopkgtest(debs, deb_dir):
    """Runs the packages' own checks (debian/tests) with autopkgtest on this system (the `null`
    testbed), against the built packages. The source tree it is given is a copy of debian/ alone:
    the tests need nothing else, and autopkgtest copies the tree it is given."""
    with tempfile.TemporaryDirectory(prefix="tavrin-autopkgtest-") as folder:
        tree = pathlib.Path(folder) / "tavrin"
        shutil.copytree(ROOT / "debian", tree / "debian", symlinks=True)
        output = deb_dir / "autopkgtest"
        shutil.rmtree(output, ignore_errors=True)
        done = run("autopkgtest", "--output-dir", output, *debs, f"{tree}/", "--", "null",
                   env={"DEBIAN_FRONTEND": "noninteractive"}, timeout=1800)
        summary = output / "summary"
        text = summary.read_text() if summary.exists() else ""
        print("autopkgtest summary:\n  " + text.strip().replace("\n", "\n  "))
        failed = [line.split()[0] for line in text.splitlines() if " PASS" not in line]
        detail = "".join(f"--- {name}:\n" + "".join(
            (output / f"{name}-{stream}").read_text()[-2000:]
            for stream in ("stdout", "stderr") if (output / f"{name}-{stream}").exists())
            for name in failed) or done.stdout[-3000:] + done.stderr[-3000:]
        check(done.returncode == 0 and text.strip() != "" and not failed,
              "autopkgtest: every test of debian/tests/control passes", detail)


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
            check_autopkgtest(debs, deb_dir)
            check_conffile_kept(debs)
    finally:
        purged = purge(names)
        check(purged and not any(run("dpkg-query", "-W", n).returncode == 0 for n in names) and
              not CONFFILE.exists() and not DIC.exists(),
              "the packages are purged, /etc/tavrin/dic.txt and /usr/share/tavrin/dic with them")
    print(f"test-deb: {len(passes)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
