# Entry points: `make run` (sample flight converted to .xml, .ods and .kml), `make test`,
# `make bench`, `make fuzz`. Each installs what is missing first.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= 2
OUT ?= out

.PHONY: deps build build-asan run test test-release test-asan bench fuzz clean

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer. The
# interop tests run only in the release build: there our code is a small part of what runs.
build-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVENTOREL_SANITIZE=ON \
	  -DVENTOREL_BUILD_BENCH=OFF > /dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

run: build
	@bash scripts/run-sample.sh $(BUILD) $(OUT)

test-release: build
	@cd $(BUILD) && ctest -j $(JOBS) --output-on-failure --timeout 900

test-asan: build-asan
	@cd $(ASAN_BUILD) && \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
	  ctest -j $(JOBS) --output-on-failure --timeout 900 -LE interop

test: test-release test-asan

bench: build
	@bash bench/run.sh $(BUILD)

fuzz: deps
	@FUZZ=1 bash scripts/install-deps.sh
	@bash scripts/fuzz.sh $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(OUT)
