# Thin wrapper around CMake: `make run` and `make test` are all a new user needs.
BUILD   ?= build
JOBS    ?= $(shell nproc)
CMAKE_FLAGS ?=
# A new tree is built with ninja, whose check of a built tree takes a fraction of a
# second (make's takes seconds); a tree already configured keeps its generator.
CMAKE_GENERATOR ?= Ninja

ifeq ($(SANITIZE),1)
  BUILD := build-san
  CMAKE_FLAGS += -DVELDRIN_SANITIZE=ON
endif
ifdef CI
  CMAKE_FLAGS += -DVELDRIN_WERROR=ON
endif

# Build output goes to the log; a step that fails shows it.
LOG   = $(BUILD)/build.log
QUIET = scripts/quiet-build $(LOG)

.PHONY: all deps deps-program configure build program run test fuzz-smoke clean windows test-windows

all: build

deps:
	@scripts/install-deps

deps-program:
	@scripts/install-deps program

configure: deps
	@mkdir -p $(BUILD) && : > $(LOG)
	@echo "building everything in $(BUILD)/ (log: $(LOG))"
	@CMAKE_GENERATOR="$(CMAKE_GENERATOR)" $(QUIET) cmake -S . -B $(BUILD) -DVELDRIN_TESTS=ON $(CMAKE_FLAGS)

build: configure
	@$(QUIET) cmake --build $(BUILD) -j $(JOBS)

# Only the program, the minikernel and what they need. A new tree is configured without
# the tests, whose packages the program does not need; a tree that has them keeps them.
program: deps-program
	@mkdir -p $(BUILD) && : > $(LOG)
	@echo "building veldrin and minikernel in $(BUILD)/ (log: $(LOG))"
	@if [ ! -f $(BUILD)/CMakeCache.txt ]; then \
	    CMAKE_GENERATOR="$(CMAKE_GENERATOR)" $(QUIET) cmake -S . -B $(BUILD) -DVELDRIN_TESTS=OFF $(CMAKE_FLAGS); \
	elif [ -n "$(strip $(CMAKE_FLAGS))" ]; then \
	    $(QUIET) cmake -S . -B $(BUILD) $(CMAKE_FLAGS); \
	fi
	@$(QUIET) cmake --build $(BUILD) -j $(JOBS) --target veldrin minikernel

# The bundled example as a kernel user names it, backslashes doubled in the string.
EXAMPLE := Z:$(subst /,\\,$(CURDIR)/examples/cars.sas7bdat)

run: program
	$(BUILD)/minikernel -e 'Veldrin["$(EXAMPLE)"]' -- $(BUILD)/veldrin

# Failures with their output, skips with their reason, then one line of counts.
test: build
	@scripts/run-tests $(BUILD) $(JOBS)

# The fuzz targets need clang's libFuzzer; only they are built with it.
fuzz-smoke: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DVELDRIN_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS) --target $$(scripts/fuzz-smoke --targets)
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
