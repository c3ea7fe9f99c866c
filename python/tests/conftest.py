"""Shared fixtures: the dictionary and the tavrin command line of the build (set by ctest in
TAVRIN_TEST_DIC and TAVRIN_TEST_EXE), and runs of the command line to compare against."""

import os
import subprocess

import pytest

import tavrin


@pytest.fixture(scope="session")
def dic_path():
    return os.environ.get("TAVRIN_TEST_DIC") or tavrin.default_folder()


@pytest.fixture(scope="session")
def tavrin_exe():
    exe = os.environ.get("TAVRIN_TEST_EXE")
    if not exe or not os.access(exe, os.X_OK):
        pytest.skip("TAVRIN_TEST_EXE does not name the built tavrin command line")
    return exe


@pytest.fixture(scope="session")
def segmenter(dic_path):
    return tavrin.Segmenter(tavrin.Dictionary(dic_path))


@pytest.fixture(scope="session")
def run_cli(tavrin_exe, dic_path):
    """run_cli(args..., input=bytes) -> CompletedProcess of `tavrin ARGS --dic DIC`."""

    def run(*args, input=None, check=True):
        return subprocess.run(
            [tavrin_exe, *args, "--dic", dic_path],
            input=input,
            capture_output=True,
            timeout=60,
            check=check,
        )

    return run
