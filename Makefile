# The entry points of a fresh machine: `make play` and `make test`; `make` alone lists them all.
BUILD ?= build
RELEASE_BUILD ?= build-release
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc)
FRAMES ?= 600
# The shipped map whose battle `make test` plays after the tests (1000 to 1005).
BATTLE_MAP ?= 1001
FUZZ_SECONDS ?= 60
MAKEFLAGS += --no-print-directory

# Sanitizer runs stop at the first fault, with a stack.
SANITIZER_ENV = ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1 \
                UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

.DEFAULT_GOAL := help
.PHONY: help play test build release bench sanitize fuzz deps clean

help:
	@echo "make play       build and run the game (headless without a display; FRAMES=600, ARGS=...)"
	@echo "make test       build everything under $(BUILD)/ and $(RELEASE_BUILD)/ and run every test in both"
	@echo "                (what CI runs)"
	@echo "make build      build the game, the tests and the measurements under $(BUILD)/"
	@echo "make release    the same in the Release configuration under $(RELEASE_BUILD)/"
	@echo "make bench      build the measurements in Release and run them all; one JSON report per"
	@echo "                program under $(BUILD)/bench-results/"
	@echo "make sanitize   build and run every test with AddressSanitizer and UndefinedBehaviorSanitizer"
	@echo "                under $(SANITIZE_BUILD)/"
	@echo "make fuzz       build the fuzz targets with clang under $(FUZZ_BUILD)/ and run each for"
	@echo "                FUZZ_SECONDS=$(FUZZ_SECONDS) s (FUZZ_TARGETS=\"name ...\" picks some)"
	@echo "make deps       install the missing Debian packages"
	@echo "make clean      remove the build folders"
	@echo "Every target takes JOBS=n (default: every core)."

deps:
	@./scripts/deps.sh

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DREDOUBT_WERROR=ON

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Release is built with warnings as errors too: the optimiser inlines deeper there and its warnings
# differ from the RelWithDebInfo ones.
$(RELEASE_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DREDOUBT_WERROR=ON

release: deps $(RELEASE_BUILD)/CMakeCache.txt
	cmake --build $(RELEASE_BUILD) -j $(JOBS)

# Builds and runs the game; with no display it plays headless and prints what happened. The build shows
# only its progress; its whole output is kept in $(BUILD)/play-build.log (the one before as
# play-build.previous.log) and printed when it fails.
play: deps
	@echo "make play: building the game under $(BUILD)/ (a cold first build takes a good while, see README.md), then running it $(if $(findstring --battle,$(ARGS)),for one battle,for $(FRAMES) frames)"
	@test -f $(BUILD)/CMakeCache.txt || ./scripts/build-progress.sh $(BUILD)/configure.log \
	  cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DREDOUBT_WERROR=ON
	@./scripts/build-progress.sh $(BUILD)/play-build.log cmake --build $(BUILD) -j $(JOBS) --target redoubt
	@$(BUILD)/app/redoubt $(if $(findstring --battle,$(ARGS)),,--frames $(FRAMES)) $(ARGS)

# Builds everything in both configurations and runs every test in each.
test: build release
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure
	cd $(RELEASE_BUILD) && ctest -j $(JOBS) --output-on-failure
	@echo "make test: a headless battle of map $(BATTLE_MAP) (Release build)"
	rm -rf $(RELEASE_BUILD)/battle-data && $(RELEASE_BUILD)/app/redoubt --battle $(BATTLE_MAP) --data-dir $(RELEASE_BUILD)/battle-data

# Measurements are taken of the Release build (the one `make test` also builds); the reports go to
# $(BUILD)/bench-results/<program>.json.
bench: deps $(RELEASE_BUILD)/CMakeCache.txt
	cmake --build $(RELEASE_BUILD) -j $(JOBS) --target redoubt_benchmarks
	./scripts/bench.sh $(RELEASE_BUILD) $(BUILD)/bench-results

# Warnings are the plain build's business: the instrumentation makes the compiler guess wrong about
# uninitialised values, so they are not errors here.
sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DREDOUBT_WERROR=OFF \
	  -DREDOUBT_SANITIZE=ON -DREDOUBT_BENCH=OFF
	$(SANITIZER_ENV) cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && $(SANITIZER_ENV) ctest -j $(JOBS) --output-on-failure

fuzz: deps
	@command -v clang++ >/dev/null || { echo "make fuzz needs clang (apt-get install clang)"; exit 1; }
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DREDOUBT_FUZZ=ON -DREDOUBT_TESTS=OFF -DREDOUBT_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target redoubt_fuzz_targets
	$(SANITIZER_ENV) ./scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

clean:
	rm -rf $(BUILD) $(RELEASE_BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
