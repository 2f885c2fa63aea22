# Front door: `make run`, `make test`, `make bench`, `make fuzz`, `make tidy`.
# SANITIZE=address,undefined or SANITIZE=thread builds into a separate tree.

SANITIZE ?=
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
ARGS ?=
FUZZ_SECONDS ?= 60

comma := ,
BUILD_DIR := build$(if $(SANITIZE),-$(subst $(comma),-,$(SANITIZE)))
FUZZ_DIR := build-fuzz
TIDY_DIR := build-tidy
# The compiler cache, where installed: looked for when a recipe runs, after bootstrap has installed
# it. It counts the paths below the checkout relative to the build folder and leaves the build
# folder out, so that a second checkout in another folder is served what the first compiled.
CCACHE_LAUNCHER = "env;CCACHE_BASEDIR=$(CURDIR);CCACHE_NOHASHDIR=true;ccache"
LAUNCHER = $(if $(shell command -v ccache),-DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE_LAUNCHER) \
  -DCMAKE_C_COMPILER_LAUNCHER=$(CCACHE_LAUNCHER))

.PHONY: all bootstrap configure build clang run test bench fuzz fuzz-build tidy clean

all: build

bootstrap:
	@scripts/bootstrap

configure: bootstrap
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	  -DTESTSET_SANITIZE=$(SANITIZE) $(LAUNCHER) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The whole tree with Clang instead of GCC, every warning an error there too.
clang: bootstrap
	@CC=clang CXX=clang++ cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	  $(LAUNCHER) >/dev/null
	@cmake --build build-clang -j $(JOBS)

# The program alone: the tests and benchmarks are built by `make test` and `make bench`.
run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target testset
	$(BUILD_DIR)/app/testset $(ARGS)

# One line per test and the output of those that fail: ctest's "Start" line of each test is
# left out.
CTEST_LOG := sed -u '/^ *Start  *[0-9][0-9]*: /d'

# The googletest and script tests have limits of their own per build kind (tests/CMakeLists.txt);
# the checks have this one. Under address,undefined a report ends a program with a status of its
# own rather than 1, which the program gives a refused start: a test that starts the program as a
# child and expects 1 fails on it.
SANITIZER_STATUS := $(if $(findstring address,$(SANITIZE)),ASAN_OPTIONS=exitcode=66 \
  UBSAN_OPTIONS=exitcode=66)
test: SHELL := /bin/bash
test: build $(if $(SANITIZE),,fuzz-build)
	set -o pipefail; $(SANITIZER_STATUS) ctest --test-dir $(BUILD_DIR) -j $(JOBS) \
	  --output-on-failure --timeout 600 | $(CTEST_LOG)
ifeq ($(SANITIZE),)
	@set -o pipefail; if [ -d $(FUZZ_DIR) ]; then \
	  ctest --test-dir $(FUZZ_DIR) -j $(JOBS) --output-on-failure | $(CTEST_LOG); fi
endif

# The benchmark programs, then the long run of the whole-program kill test (bench/README.md).
KILL_DAY_KILLS ?= 100
KILL_DAY_ARGS ?=
bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done
	@/usr/bin/python3 tests/remote/kill_day.py $(BUILD_DIR)/app/testset \
	  $(BUILD_DIR)/tests/saved_results --kills $(KILL_DAY_KILLS) $(KILL_DAY_ARGS)

# Fuzz targets need clang's libFuzzer; without clang they are skipped.
fuzz-build: bootstrap
	@if command -v clang++ >/dev/null; then \
	  CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DTESTSET_FUZZ=ON $(LAUNCHER) >/dev/null && \
	  cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_all; \
	else echo "fuzz: clang not found, fuzz targets skipped"; fi

fuzz: fuzz-build
	@for f in $(FUZZ_DIR)/fuzz/fuzz_*; do \
	  [ -x "$$f" ] || continue; n=$$(basename $$f); mkdir -p $(FUZZ_DIR)/corpus/$$n; \
	  echo "== $$n ($(FUZZ_SECONDS) s)"; \
	  seeds=""; [ -d fuzz/corpus/$$n ] && seeds=fuzz/corpus/$$n; \
	  "$$f" -max_total_time=$(FUZZ_SECONDS) $(FUZZ_DIR)/corpus/$$n $$seeds || exit 1; \
	done

# The checks of .clang-tidy over every source the build compiles, less the generated ones; any
# finding fails. Slow, so not part of `make test`. Its own configuration compiles every source
# alone (no unity batches), so that the compile commands name each source.
tidy: bootstrap
	@cmake -S . -B $(TIDY_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DTESTSET_UNITY_BATCH=0 \
	  >/dev/null
	@python3 -c 'import json, sys; \
	  [print(e["file"]) for e in json.load(open(sys.argv[1])) if not e["file"].startswith(sys.argv[2])]' \
	  $(TIDY_DIR)/compile_commands.json $(abspath $(TIDY_DIR))/ | \
	  xargs -P $(JOBS) -n 1 sh -c \
	    'out=$$(clang-tidy -p $(TIDY_DIR) --quiet "$$0" 2>&1) || { printf "%s\n" "$$out"; exit 1; }'

clean:
	rm -rf build build-* 
