# Entry points: `make run` (sample flight converted to .xml, .ods and .kml), `make test`,
# `make bench`. Each installs what is missing first.
BUILD ?= build
JOBS ?= 2
OUT ?= out

.PHONY: deps build run test bench clean

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@bash scripts/run-sample.sh $(BUILD) $(OUT)

test: build
	@cd $(BUILD) && ctest -j $(JOBS) --output-on-failure --timeout 900

bench: build
	@bash bench/run.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(OUT)
