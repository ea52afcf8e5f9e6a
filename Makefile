# The two commands: `make run` and `make test`; `make install` and `make package` for a desktop.
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: run test deps build build-test bench install package clean fuzz soak

# How long each fuzz target runs, and where what it finds is kept.
FUZZ_SECONDS ?= 60
FUZZ_FINDINGS ?= fuzz-findings

deps:
	@bash scripts/deps.sh

# The editor needs only itself, the resource archive and the tool that packs it.
build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j$(JOBS) --target mission-editor mission-tool

# The editor ends with status 1 on every way out, a normal quit included.
run: build
	mkdir -p missions
	cd missions && ../build/mission-editor || [ $$? -eq 1 ]

build-test: deps
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON
	cmake --build build-test -j$(JOBS)

test: build-test
	cd build-test && ctest --output-on-failure -j$(JOBS)

# Every fuzz target in turn under libFuzzer (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer), each for FUZZ_SECONDS.
fuzz:
	@bash scripts/deps.sh --fuzz
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON -DFUZZ=ON
	cmake --build build-fuzz -j$(JOBS) --target fuzz-targets
	bash scripts/fuzz.sh build-fuzz $(FUZZ_SECONDS) $(FUZZ_FINDINGS)

# The main loop under a million passes of seeded random input, in the sanitizer build.
SOAK_SEED ?= 1
SOAK_PASSES ?= 1000000
soak: build-test
	./build-test/soak --seed $(SOAK_SEED) --passes $(SOAK_PASSES)

# The release build into PREFIX: bin/, share/mission-editor/, the menu entry, icons and manual pages.
install: build
	cmake --install build --prefix "$(PREFIX)"

# build/mission-editor_VERSION_ARCH.deb, its dependencies read from the binaries.
package: build
	cd build && cpack -G DEB

# The editor's passes, then presenting a frame on both ways to the window
# (under a virtual X server of its own).
bench: build
	cmake --build build -j$(JOBS) --target editor-bench present-bench
	./build/editor-bench
	bash bench/present_probe.sh build

clean:
	rm -rf build build-test build-fuzz
