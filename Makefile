# Thin front door: dependencies, builds, the main job, tests and benchmarks.
# The two commands a newcomer needs: `make run` and `make test`.

JOBS ?= $(shell nproc)
CMAKE_GEN := -G Ninja

.PHONY: deps build run test format-check qml-lint test-main test-sanitize fuzz bench package portable clean

deps:
	@scripts/deps.sh

build: deps
	@cmake -S . -B build $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build -j $(JOBS)

# The application with its window and tray. Without a display (no X11 or Wayland session) it says so
# and lists the sample subscription's servers through tessaroctl instead.
run: build
	@if [ -n "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}" ]; then \
	    exec build/bin/tessaro; \
	else \
	    echo "make run: no display (DISPLAY and WAYLAND_DISPLAY are unset), so the window cannot open;" \
	         "listing the sample subscription with tessaroctl instead." >&2; \
	    build/bin/tessaroctl servers samples/subscription.txt; \
	fi

test: format-check test-main test-sanitize fuzz

# Every C++ source formatted as .clang-format says (first: it takes seconds).
format-check: deps
	scripts/format-check.sh

# Every QML file as qmllint sees it against the build's modules, failing on any warning. A developer
# command, not part of `test`: the views do not pass it yet.
qml-lint: build
	scripts/qml-lint.sh build

test-main: build
	ctest --test-dir build --output-on-failure -j $(JOBS)

test-sanitize: deps
	@cmake -S . -B build-sanitize $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DTESSARO_SANITIZE=ON >/dev/null
	@cmake --build build-sanitize -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	    LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	    ctest --test-dir build-sanitize --output-on-failure -j $(JOBS)

fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARO_FUZZ=ON >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	scripts/fuzz.sh build-fuzz 12

bench: build
	scripts/bench.sh build

# The Debian package and the self-contained folder with its update archive, in build/.
# TESSARO_CORES_DIR (a folder with xray, sing-box, tgws and the geo files) adds the cores.
package: build
	scripts/package.sh build

portable: build
	scripts/portable.sh build

clean:
	rm -rf build build-sanitize build-fuzz
