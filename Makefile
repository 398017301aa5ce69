# Thin wrapper around CMake: `make test` and `make run` are all a new user needs.
BUILD   ?= build
JOBS    ?= $(shell nproc)
CMAKE_FLAGS ?=

ifeq ($(SANITIZE),1)
  BUILD := build-san
  CMAKE_FLAGS += -DVELDRIN_SANITIZE=ON
endif
ifdef CI
  CMAKE_FLAGS += -DVELDRIN_WERROR=ON
endif

.PHONY: all deps configure build test run fuzz-smoke clean windows test-windows

all: build

deps:
	@scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The bundled example as a kernel user names it, backslashes doubled in the string.
EXAMPLE := Z:$(subst /,\\,$(CURDIR)/examples/cars.sas7bdat)

run: build
	$(BUILD)/minikernel -e 'Veldrin["$(EXAMPLE)"]' -- $(BUILD)/veldrin

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The fuzz targets need clang's libFuzzer; only they are built with it.
fuzz-smoke: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DVELDRIN_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS) --target mathlink_decoder_fuzz fuzz_sas_reader
	scripts/fuzz-smoke build-fuzz

# The program for Windows (mingw-w64), run under Wine: docs/windows.md.
WINDOWS_BUILD ?= build-windows
WINDOWS_CMAKE_FLAGS ?=
ifdef CI
  WINDOWS_CMAKE_FLAGS += -DVELDRIN_WERROR=ON
endif

windows:
	@scripts/install-windows-deps
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake $(WINDOWS_CMAKE_FLAGS)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	scripts/windows-prefix $(WINDOWS_BUILD)

# The end-to-end tests under Wine, driven by the native minikernel; the prefix's
# wineserver is stopped after them, pass or fail.
test-windows: build windows
	VELDRIN_WINDOWS_BUILD=$(CURDIR)/$(WINDOWS_BUILD) $(BUILD)/windows_end_to_end_tests; \
	  status=$$?; WINEPREFIX=$(CURDIR)/$(WINDOWS_BUILD)/prefix wineserver -k 2>/dev/null; exit $$status

clean:
	rm -rf build build-san build-fuzz $(WINDOWS_BUILD)
