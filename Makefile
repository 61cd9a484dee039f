# Two set-up commands matter: `make demo` and `make test`. Everything else is a helper.
JOBS ?= $(shell nproc)
BUILD ?= build/default

.PHONY: all bootstrap build test test-asan demo bench fuzz clean

all: build

bootstrap:
	@bash scripts/bootstrap

$(BUILD)/build.ninja: | bootstrap
	cmake --preset default

build: bootstrap $(BUILD)/build.ninja
	cmake --build --preset default -j $(JOBS)

test: build
	ctest --preset default -j $(JOBS)

test-asan: bootstrap
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# The demo runs only the two programs and the machine tool (the resource generator draws the
# programs' icons), so it builds only those, not the test suite.
DEMO_TARGETS = Uninstaller Vantrel vantrel-machine vantrel-resgen

demo: bootstrap $(BUILD)/build.ninja
	cmake --build --preset default -j $(JOBS) --target $(DEMO_TARGETS)
	bash scripts/demo

bench: bootstrap
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	bash bench/run

clean:
	rm -rf build
