# Two set-up commands matter: `make demo` and `make test`. Everything else is a helper.
JOBS ?= $(shell nproc)
BUILD ?= build/default

.PHONY: all bootstrap build test test-asan test-windows windows demo bench bench-windows fuzz clean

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

# The Windows API cases cross-built for Windows and run under Wine, then set beside the
# stand-in's results of the same cases (the parity test, build/windows/parity-table.txt).
# The stand-in's record is made afresh first; `make test` judges those runs, so their failures
# do not stop the comparison here. The comparison runs even when cases failed under Wine.
# The Wine server that cmake/wine-run keeps up between programs; a new one starts inside the
# test run's display.
STOP_WINESERVER = WINEPREFIX=$(CURDIR)/build/windows/wineprefix wineserver -k 2>/dev/null || true

# A cross build: the tools it runs at build time (the image generator, the resource-script
# writers) come from the Linux build, whose tools/ folder the windows preset names.
windows: bootstrap $(BUILD)/build.ninja
	cmake --build --preset default -j $(JOBS) --target vantrel-host-tools
	cmake --preset windows -DVANTREL_HOST_TOOLS=$(CURDIR)/$(BUILD)/tools
	cmake --build --preset windows -j $(JOBS)

test-windows: build windows
	rm -rf $(BUILD)/tests/parity build/windows/tests/conformance/windows/parity
	-$(BUILD)/tests/test_win32 --gtest_brief=1
	-$(BUILD)/tests/test_afx-core --gtest_brief=1
	$(STOP_WINESERVER)
	xvfb-run -a ctest --preset windows -j $(JOBS) -E '^parity_with_standin$$'; cases=$$?; \
	  $(STOP_WINESERVER); \
	  ctest --preset windows -R '^parity_with_standin$$' --fixture-exclude-setup '.*' && exit $$cases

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

# The Windows build's whole-process benchmarks under Wine, against minimal Win32 programs of
# ours (bench/wine_process.py), inside a display of their own.
bench-windows: windows
	xvfb-run -a python3 bench/wine_process.py build/windows

clean:
	rm -rf build
