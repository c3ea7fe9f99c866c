# The two commands of the README: `make run` and `make test`. Each installs what is missing first.
BUILD_DIR ?= build
ASAN_DIR ?= build-asan
TSAN_DIR ?= build-tsan
FUZZ_DIR ?= build-fuzz
DEB_DIR ?= build-deb
# make fuzz: seconds per target and parallel workers; make test: the fixed-seed runs per target.
FUZZ_SECONDS ?= 600
FUZZ_WORKERS ?= 4
FUZZ_RUNS ?= 3000
JOBS ?= $(shell nproc)

.PHONY: deps build build-asan build-tsan build-fuzz test test-fast test-tsan test-fuzz fuzz run \
  bench format clean deb test-deb

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The same tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
build-asan: deps
	@cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVRIN_SANITIZE=ON \
	  -DTAVRIN_BENCH=OFF > /dev/null
	cmake --build $(ASAN_DIR) -j $(JOBS)

# The library's concurrency test under ThreadSanitizer: only what it needs is built.
build-tsan: deps
	@cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIN_TSAN=ON \
	  -DTAVRIN_GUI=OFF -DTAVRIN_BENCH=OFF -DTAVRIN_INSTALL=OFF > /dev/null
	cmake --build $(TSAN_DIR) -j $(JOBS) --target library_tests tavrin_dic

test-tsan: build-tsan
	cd $(TSAN_DIR) && TSAN_OPTIONS=halt_on_error=1 ./bin/library_tests --gtest_filter='*Thread*'

# The fuzz targets (clang, libFuzzer): `make fuzz` explores with each for FUZZ_SECONDS; `make test`
# replays every committed input and a fixed-seed run of FUZZ_RUNS inputs, the same every time.
build-fuzz: deps
	@cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIN_FUZZ=ON \
	  -DCMAKE_CXX_COMPILER=clang++ -DTAVRIN_GUI=OFF -DTAVRIN_TESTS=OFF -DTAVRIN_BENCH=OFF \
	  -DTAVRIN_INSTALL=OFF > /dev/null
	cmake --build $(FUZZ_DIR) -j $(JOBS)

test-fuzz: build-fuzz
	ASAN_OPTIONS=detect_leaks=1 fuzz/replay $(FUZZ_DIR) $(FUZZ_RUNS)

fuzz: build-fuzz
	ASAN_OPTIONS=detect_leaks=1 fuzz/run $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_WORKERS)

test-fast: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

test: test-fast build-asan test-tsan test-fuzz
	cd $(ASAN_DIR) && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

# The Debian packages (debian/), built by dpkg-buildpackage into $(DEB_DIR) and checked by lintian.
deb: deps
	@scripts/install-deb-deps
	scripts/build-deb $(DEB_DIR) $(JOBS)

# The installed packages, as root; `make test` never runs it. It builds the packages itself, from a
# release tarball of the tree (git archive: no .git), installs them into this system, runs their
# autopkgtest checks (debian/tests) and purges them again. It changes the system's PostgreSQL
# extension folder, so it runs after every other test and never beside them.
test-deb: deps
	@scripts/install-deb-deps
	tests/deb/release-build $(DEB_DIR) $(JOBS)
	tests/deb/install_test.py $(DEB_DIR)

run: build
	@scripts/run

bench: build
	@scripts/run-benchmarks $(BUILD_DIR)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(TSAN_DIR) $(FUZZ_DIR) $(DEB_DIR)
