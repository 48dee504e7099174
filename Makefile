# The two entry points of a fresh machine: `make play` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
FRAMES ?= 600

.PHONY: play test build deps clean

deps:
	@./scripts/deps.sh

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DREDOUBT_WERROR=ON

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Builds and runs the game; with no display it plays headless and prints what happened.
play: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target redoubt
	$(BUILD)/app/redoubt --frames $(FRAMES) $(ARGS)

# Builds everything and runs every test.
test: build
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure

clean:
	rm -rf $(BUILD)
