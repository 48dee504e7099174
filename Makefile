# The entry points of a fresh machine: `make play` and `make test`; `make` alone lists them all.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc)
FRAMES ?= 600
FUZZ_SECONDS ?= 60
MAKEFLAGS += --no-print-directory

# Sanitizer runs stop at the first fault, with a stack.
SANITIZER_ENV = ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1 \
                UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

.DEFAULT_GOAL := help
.PHONY: help play test build sanitize fuzz deps clean

help:
	@echo "make play       build and run the game (headless without a display; FRAMES=600, ARGS=...)"
	@echo "make test       build everything and run every test (what CI runs)"
	@echo "make build      build the game, the tests and the measurements under $(BUILD)/"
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

# Builds and runs the game; with no display it plays headless and prints what happened. The build says
# nothing unless it fails.
play: deps
	@mkdir -p $(BUILD) && test -f $(BUILD)/CMakeCache.txt || \
	  cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DREDOUBT_WERROR=ON >$(BUILD)/configure.log 2>&1 || \
	  { cat $(BUILD)/configure.log; exit 1; }
	@cmake --build $(BUILD) -j $(JOBS) --target redoubt >$(BUILD)/play-build.log 2>&1 || \
	  { cat $(BUILD)/play-build.log; exit 1; }
	@$(BUILD)/app/redoubt --frames $(FRAMES) $(ARGS)

# Builds everything and runs every test.
test: build
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure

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
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
