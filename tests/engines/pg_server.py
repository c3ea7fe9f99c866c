"""A private PostgreSQL server for the tests and benchmarks, with the tavrin extension installed
into a scratch copy of the PostgreSQL installation, never into the system's folders (or, for the
test of the Debian packages, the system's installation as the package left it).

PostgreSQL 15 reads extension control files from its own share folder only (it has
dynamic_library_path for the library, but no setting for control files), and it finds that folder,
and $libdir, relative to the `postgres` program it runs. So scratch_installation() installs the
PGXS build with `make install DESTDIR=<scratch>` (giving <scratch>/usr/share/postgresql/15/... and
<scratch>/usr/lib/postgresql/15/lib/tavrin.so), copies the `postgres` program beside them and links
every other file of the system's share and lib folders in; a server started from that copy finds
the scratch extension and the system's own files.

The server: initdb in a temporary folder, a Unix socket in that folder and no TCP. Run as root, it
runs as the unprivileged user `nobody` (PostgreSQL refuses root); otherwise as the caller. The
tavrin dictionary folder given is copied in and named by tavrin.dic. stop() removes everything."""

import os
import pathlib
import pwd
import shutil
import signal
import subprocess
import tempfile


def _pg_config(option):
    return pathlib.Path(subprocess.run(["pg_config", option], capture_output=True, text=True,
                                       check=True).stdout.strip())


PG_BIN = _pg_config("--bindir")
SERVER_USER = "nobody" if os.geteuid() == 0 else None


def _link_missing(source, target):
    """Links each entry of the folder `source` into `target` that `target` does not hold yet."""
    target.mkdir(parents=True, exist_ok=True)
    for entry in source.iterdir():
        if not (target / entry.name).exists():
            (target / entry.name).symlink_to(entry)


def scratch_installation(make_command, build_folder, into):
    """Installs the PGXS build under the folder `into` (see the module's text) and returns the
    `postgres` program to start the server with."""
    into = pathlib.Path(into)
    subprocess.run([*make_command, "install", f"DESTDIR={into}"], cwd=build_folder, check=True)
    share, lib = _pg_config("--sharedir"), _pg_config("--pkglibdir")
    scratch_share = into / share.relative_to("/")
    _link_missing(share / "extension", scratch_share / "extension")
    _link_missing(share, scratch_share)
    _link_missing(lib, into / lib.relative_to("/"))
    program = into / PG_BIN.relative_to("/") / "postgres"
    program.parent.mkdir(parents=True, exist_ok=True)
    # A copy, not a link: PostgreSQL follows links to the program before it looks for its folders.
    shutil.copy2(PG_BIN / "postgres", program)
    return program


class Server:
    def __init__(self, dictionary, make_command, build_folder, settings=()):
        """A server whose installation holds the PGXS build in `build_folder`, installed with
        `make_command` (the command line that built it). With make_command None the server runs
        the system's own installation as it is (the extension installed by its package), and with
        dictionary None tavrin.dic is not set (the extension finds its default folder)."""
        self.dir = pathlib.Path(tempfile.mkdtemp(prefix="tavrin-pg-"))
        self.settings = list(settings)
        self.started = False
        self.has_dictionary = dictionary is not None
        os.chmod(self.dir, 0o755)
        if self.has_dictionary:
            shutil.copytree(dictionary, self.dir / "dic")
        if SERVER_USER:
            account = pwd.getpwnam(SERVER_USER)
            for path in [self.dir, *self.dir.rglob("*")]:
                os.chown(path, account.pw_uid, account.pw_gid)
        if make_command is None:
            self.postgres = PG_BIN / "postgres"
        else:
            # Owned by the caller, read by the server.
            self.postgres = scratch_installation(make_command, build_folder, self.dir / "install")

    def as_user(self, *command, timeout=120, **kw):
        prefix = ["runuser", "-u", SERVER_USER, "--"] if SERVER_USER else []
        return subprocess.run([*prefix, *map(str, command)], capture_output=True, text=True,
                              timeout=timeout, **kw)

    def start(self):
        done = self.as_user(PG_BIN / "initdb", "-D", self.dir / "data", "-E", "UTF8",
                            "--locale=C.UTF-8", "-A", "trust", "-U", "postgres")
        if done.returncode:
            raise RuntimeError("initdb failed:\n" + done.stdout + done.stderr)
        dictionary = [f"-c tavrin.dic={self.dir / 'dic'}"] if self.has_dictionary else []
        options = " ".join([f"-c listen_addresses='' -k {self.dir}", *dictionary] +
                           [f"-c {s}" for s in self.settings])
        done = self.as_user(PG_BIN / "pg_ctl", "-D", self.dir / "data", "-l", self.dir / "log",
                            "-p", self.postgres, "-w", "-o", options, "start")
        self.started = done.returncode == 0
        if not self.started:
            log = self.dir / "log"
            raise RuntimeError("pg_ctl start failed:\n" + done.stdout + done.stderr +
                               (log.read_text(errors="replace") if log.exists() else ""))

    def stop(self):
        """Stops the server if it runs (even when start() failed half-way), then removes it all."""
        pid_file = self.dir / "data" / "postmaster.pid"
        if pid_file.exists():
            pid = int(pid_file.read_text().split()[0])
            done = self.as_user(PG_BIN / "pg_ctl", "-D", self.dir / "data", "-m", "immediate",
                                "-w", "stop")
            if done.returncode and self._is_our_postmaster(pid):
                # pg_ctl could not stop it: end the postmaster this server started, by its id.
                os.kill(pid, signal.SIGKILL)
        self.started = False
        shutil.rmtree(self.dir, ignore_errors=True)

    def _is_our_postmaster(self, pid):
        try:
            command = pathlib.Path(f"/proc/{pid}/cmdline").read_bytes().split(b"\0")
        except OSError:
            return False
        return str(self.dir / "data").encode() in command

    def psql(self, sql, check=True, timeout=120, database="postgres"):
        """Runs sql in one session; returns its rows as lists of fields (or the finished run)."""
        done = self.as_user(PG_BIN / "psql", "-h", self.dir, "-U", "postgres", "-d", database,
                            "-X", "-q", "-A", "-t", "-F", "\t", "-v", "ON_ERROR_STOP=1",
                            input=sql, timeout=timeout)
        if not check:
            return done
        if done.returncode:
            raise AssertionError("psql failed:\n" + done.stderr)
        return [line.split("\t") for line in done.stdout.splitlines()]
