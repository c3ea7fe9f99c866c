#!/usr/bin/env bash
# Installs the package with pip into a fresh virtual environment, from Debian's packages only, the
# way the README says, and checks that the installed package finds its own dictionary (with its
# stored fast lookup, which the load reads and does not write again) and works
# from elsewhere. The source tree is copied first, so that pip's in-tree build leaves the real one
# alone. Usage: pip_install_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work/src"
tar -C "$source_dir" --exclude=./.git --exclude='./build*' --exclude=./bench/corpus \
  --exclude=./bench/peers --exclude=./python/build --exclude='./python/*.egg-info' -cf - . |
  tar -C "$work/src" -xf -
/usr/bin/python3 -m venv --system-site-packages "$work/venv"
"$work/venv/bin/python" -m pip install -q --no-build-isolation --no-index "$work/src/python"
cd "$work"
"$work/venv/bin/python" - <<'PY'
import os, sys
import tavrin, tavrin.distributed
here = os.path.dirname(tavrin.__file__)
assert here.startswith(sys.prefix), here
assert tavrin.Segmenter().dictionary.path == os.path.join(here, "dic")
assert tavrin.lcut("中国人民银行发布公告") == ["中国人民银行", "发布公告"]
# The stored fast lookup comes with the package and is read, not written again, by the load.
lookup = os.path.join(here, "dic", "lookup.dat")
before = os.stat(lookup)
tavrin.Segmenter(tavrin.Dictionary(os.path.join(here, "dic"))).segment("中国")
assert os.stat(lookup).st_ino == before.st_ino, "lookup.dat was written again"
print("installed in", here)
PY
rm -rf "$work"
