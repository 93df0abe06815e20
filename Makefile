# The two commands of the README: `make run` and `make test`.
JOBS        ?= $(shell nproc)
RUN_BUILD   ?= build/release
TEST_BUILD  ?= build/test
BENCH_BUILD ?= build/bench
FUZZ_BUILD  ?= build/fuzz
DEMO_DIR    ?= $(CURDIR)/demo

.PHONY: all deps run test bench kill-long fuzz clean

all: deps
	cmake -S . -B $(RUN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_TESTS=OFF
	cmake --build $(RUN_BUILD) -j $(JOBS)

deps:
	@sh tools/install-deps.sh

# Builds the suite, makes the demo companies when they are not there yet
# (in demo/ of the working tree) and starts the launcher on them.
run: all
	HTA_HOME=$(DEMO_DIR) $(RUN_BUILD)/bin/hta --make-demo-if-absent

test: deps
	cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSUITE_SANITIZE=ON -DSUITE_WERROR=ON
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest -j $(JOBS) --output-on-failure --timeout 600

bench: deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUITE_TESTS=OFF -DSUITE_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@for b in $(BENCH_BUILD)/bench/*_bench; do [ -x "$$b" ] && "$$b" || exit 1; done

# The payment cycle's writers (update, void, journal create, period close)
# killed at every one of their writes and run again: the long run of the
# crash tests, kept out of `make test`.
kill-long: deps
	cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSUITE_SANITIZE=ON -DSUITE_WERROR=ON
	cmake --build $(TEST_BUILD) -j $(JOBS) --target apkill_e2e_test hta menu_program apduty2 standin_program standin_links
	cd $(TEST_BUILD) && SUITE_KILL_EVERY=1 ./tests/apkill_e2e_test

fuzz:
	@sh tools/install-deps.sh --fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_TESTS=OFF -DSUITE_FUZZ=ON -DSUITE_SANITIZE=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@for f in $(FUZZ_BUILD)/fuzz/*; do [ -x "$$f" ] && "$$f" -max_total_time=60 || exit 1; done

clean:
	rm -rf build
