# The two entry points of the project (see README.md):
#   make test   install what is missing, build the debug tree with sanitizers, run every test
#   make run    install what is missing, build the release tree, start design
#   make bench  build optimised and run the benchmarks
#   make nest-bench  the nesting engine on the strip-packing instances, NEST_SECONDS each
#   make nest-curve  nest-bench at 60, 300 and 600 s and the density-against-time picture
#   make fuzz   build the fuzz targets with clang and run each FUZZ_SECONDS (scripts/fuzz.sh)
# All call scripts/deps.sh, the one list of packages.
JOBS ?= $(shell nproc)
TEST_DIR := build/test
TSAN_DIR := build/tsan
RELEASE_DIR := build/release
BENCH_DIR := build/bench
FUZZ_DIR := build/fuzz
FUZZ_SECONDS ?= 60
NEST_SECONDS ?= 60
NEST_SEED ?= 1
NEST_DIR := build/nest-bench

.PHONY: test tsan tsan-build tsan-run run bench nest-bench nest-curve fuzz deps build-test build-release clean

deps:
	bash scripts/deps.sh

build-test: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVESTAMO_SANITIZE=ON -DVESTAMO_WERROR=ON
	cmake --build $(TEST_DIR) -j $(JOBS)

# The time limit only catches a hang: the longest whole-program runs (a queue of real nesting
# jobs) take a few minutes on a two-core machine. The ThreadSanitizer tree is built while the
# tests run, at the lowest priority: the tests leave the processors idle about a fifth of their
# time (they wait for the programs, database servers and X servers they start), and the build
# fills that time without taking processor time from a test. Its output is shown if it fails.
test: build-test
	@mkdir -p $(TSAN_DIR)
	@echo "Building the ThreadSanitizer tree while the tests run ($(TSAN_DIR)/build.log)"
	@nice -n 19 $(MAKE) --no-print-directory tsan-build > $(TSAN_DIR)/build.log 2>&1 & tsan=$$!; \
	  (cd $(TEST_DIR) && ctest --output-on-failure --timeout 600 -j $(JOBS)); tests=$$?; \
	  wait $$tsan; built=$$?; \
	  if [ $$built -ne 0 ]; then cat $(TSAN_DIR)/build.log; echo "The ThreadSanitizer tree did not build"; \
	  else tail -n 1 $(TSAN_DIR)/build.log; fi; \
	  [ $$tests -eq 0 ] && [ $$built -eq 0 ]
	$(MAKE) --no-print-directory tsan-run

# The tablet's reader thread under ThreadSanitizer: only the garments tests are built in this
# tree, and only the serial, assembly and packet cases run.
tsan: deps tsan-build
	$(MAKE) --no-print-directory tsan-run

tsan-build:
	cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVESTAMO_TSAN=ON -DVESTAMO_WERROR=ON
	cmake --build $(TSAN_DIR) -j $(JOBS) --target vestamo_design_garments_tests

tsan-run:
	cd $(TSAN_DIR) && TSAN_OPTIONS=halt_on_error=1 GTEST_FILTER='Tablet*:Packets*:SerialTablet*' \
	  ctest --output-on-failure --timeout 300 -R '^vestamo_design_garments_tests$$'

# The release tree treats warnings as errors: GCC's optimiser warns of what the debug tree does
# not see, and the release build stays free of them.
build-release: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESTAMO_TESTS=OFF -DVESTAMO_WERROR=ON
	cmake --build $(RELEASE_DIR) -j $(JOBS)

run: build-release
	$(RELEASE_DIR)/design/design $(ARGS)

# Benchmarks are built optimised, without sanitizers, and run one after another. Only the
# benchmark executables and what they link are built (the target `benchmarks`), no test.
bench: deps
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BENCH_DIR) -j $(JOBS) --target benchmarks
	for b in $$(find $(BENCH_DIR) -name 'vestamo_*_bench' -type f -perm -u+x | sort); do echo "== $$b"; $$b; done

# The nesting engine through its strip-packing driver (linked to libquarlex2.so, as a host is):
# every instance of ../shared/bench/strip-packing for NEST_SECONDS, the table in
# $(NEST_DIR)/results.md.
nest-bench: deps
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BENCH_DIR) -j $(JOBS) --target quarlex2-strip
	bash scripts/nest_bench.sh $(BENCH_DIR)/tools/quarlex2-strip/quarlex2-strip $(NEST_SECONDS) $(NEST_SEED) $(NEST_DIR)

# Density against time: nest-bench at each of NEST_CURVE_SECONDS, then the picture
# docs/nest-density-time.svg and its table (scripts/nest_curve.py) from the compacted runs.
NEST_CURVE_SECONDS ?= 60 300 600
nest-curve: deps
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BENCH_DIR) -j $(JOBS) --target quarlex2-strip
	for s in $(NEST_CURVE_SECONDS); do \
	  bash scripts/nest_bench.sh $(BENCH_DIR)/tools/quarlex2-strip/quarlex2-strip $$s $(NEST_SEED) $(NEST_DIR)/$$s || exit 1; \
	done
	python3 scripts/nest_curve.py docs/nest-density-time.svg \
	  $(foreach s,$(NEST_CURVE_SECONDS),$(s)=$(NEST_DIR)/$(s)/results_compacted.jsonl)

# Fuzzing: clang and libFuzzer come in only here; every target runs FUZZ_SECONDS with a memory cap
# and a time limit per input, then a table of runs, speed, coverage and findings is printed.
# FUZZ_TARGETS names some of them (e.g. FUZZ_TARGETS="pictures text").
fuzz:
	bash scripts/deps.sh fuzz
	JOBS=$(JOBS) bash scripts/fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

clean:
	rm -rf build
