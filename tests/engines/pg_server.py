"""A private PostgreSQL server for the tests and benchmarks: initdb in a temporary folder, a Unix
socket in that folder and no TCP, run as the unprivileged user `nobody` (the caller is root). The
tavrin dictionary folder given is copied in and named by tavrin.dic. stop() removes everything."""

import os
import pathlib
import pwd
import shutil
import signal
import subprocess
import tempfile

PG_BIN = pathlib.Path(subprocess.run(["pg_config", "--bindir"], capture_output=True, text=True,
                                     check=True).stdout.strip())
SERVER_USER = "nobody"


def install_extension(make_command, build_folder):
    """make install of the PGXS build into the server's folders (needs root)."""
    subprocess.run([*make_command, "install"], cwd=build_folder, check=True)


class Server:
    def __init__(self, dictionary, settings=()):
        self.dir = pathlib.Path(tempfile.mkdtemp(prefix="tavrin-pg-"))
        self.settings = list(settings)
        self.started = False
        account = pwd.getpwnam(SERVER_USER)
        os.chmod(self.dir, 0o755)
        shutil.copytree(dictionary, self.dir / "dic")
        for path in [self.dir, *self.dir.rglob("*")]:
            os.chown(path, account.pw_uid, account.pw_gid)

    def as_user(self, *command, timeout=120, **kw):
        return subprocess.run(["runuser", "-u", SERVER_USER, "--", *map(str, command)],
                              capture_output=True, text=True, timeout=timeout, **kw)

    def start(self):
        done = self.as_user(PG_BIN / "initdb", "-D", self.dir / "data", "-E", "UTF8",
                            "--locale=C.UTF-8", "-A", "trust", "-U", "postgres")
        if done.returncode:
            raise RuntimeError("initdb failed:\n" + done.stdout + done.stderr)
        options = " ".join([f"-c listen_addresses='' -k {self.dir}",
                            f"-c tavrin.dic={self.dir / 'dic'}"] +
                           [f"-c {s}" for s in self.settings])
        done = self.as_user(PG_BIN / "pg_ctl", "-D", self.dir / "data", "-l", self.dir / "log",
                            "-w", "-o", options, "start")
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
