# Entry points: `make run` (a sample flight converted to every format, and its summary), `make test`,
# `make bench`, `make fuzz`, `make package` (the Debian package). Each installs what it needs
# first, and only that.
BUILD ?= build
ASAN_BUILD ?= build-asan
PACKAGE_BUILD ?= build-package
JOBS ?= 2
OUT ?= out
# What `make run` builds: the three programs, their manual pages and the changelog, nothing else.
PROGRAMS = ventorel ventorel-export ventorel-flightgen ventorel_manpages ventorel_changelog

.PHONY: programs build build-asan run test test-release test-asan bench fuzz package clean

# The programs alone, without the tests and benchmarks (and the packages those need).
programs:
	@bash scripts/install-deps.sh run
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVENTOREL_BUILD_TESTS=OFF \
	  -DVENTOREL_BUILD_BENCH=OFF > /dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS)

# Everything: programs, tests and benchmarks.
build:
	@bash scripts/install-deps.sh run test bench
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVENTOREL_BUILD_TESTS=ON \
	  -DVENTOREL_BUILD_BENCH=ON > /dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer. The
# interop tests run only in the release build: there our code is a small part of what runs. So do
# the package tests: a package of instrumented programs is not the one users get.
build-asan:
	@bash scripts/install-deps.sh run test
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVENTOREL_SANITIZE=ON \
	  -DVENTOREL_BUILD_TESTS=ON -DVENTOREL_BUILD_BENCH=OFF > /dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

run: programs
	@bash scripts/run-sample.sh $(BUILD) $(OUT)

test-release: build
	@cd $(BUILD) && ctest -j $(JOBS) --output-on-failure --timeout 900

test-asan: build-asan
	@cd $(ASAN_BUILD) && \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
	  ctest -j $(JOBS) --output-on-failure --timeout 900 -LE 'interop|package'

test: test-release test-asan

bench: build
	@bash bench/run.sh $(BUILD)

# The Debian package, $(PACKAGE_BUILD)/ventorel_VERSION_ARCH.deb: a release build of the programs
# alone (as `make run` builds them) in a folder of its own, then cpack.
package:
	@bash scripts/install-deps.sh run
	@cmake -S . -B $(PACKAGE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVENTOREL_BUILD_TESTS=OFF \
	  -DVENTOREL_BUILD_BENCH=OFF > /dev/null
	@cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	@rm -f $(PACKAGE_BUILD)/ventorel_*.deb
	@cd $(PACKAGE_BUILD) && cpack

fuzz:
	@bash scripts/install-deps.sh fuzz
	@bash scripts/fuzz.sh $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(PACKAGE_BUILD) $(OUT)
