# Thin wrapper around CMake: `make run` and `make test` are all a new user needs.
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

# Build output goes to the log; a step that fails shows it.
LOG   = $(BUILD)/build.log
QUIET = scripts/quiet-build $(LOG)

.PHONY: all deps deps-program configure build program run test fuzz-smoke clean

all: build

deps:
	@scripts/install-deps

deps-program:
	@scripts/install-deps program

configure: deps
	@mkdir -p $(BUILD) && : > $(LOG)
	@echo "building everything in $(BUILD)/ (log: $(LOG))"
	@$(QUIET) cmake -S . -B $(BUILD) -DVELDRIN_TESTS=ON $(CMAKE_FLAGS)

build: configure
	@$(QUIET) cmake --build $(BUILD) -j $(JOBS)

# Only the program, the minikernel and what they need. A new tree is configured without
# the tests, whose packages the program does not need; a tree that has them keeps them.
program: deps-program
	@mkdir -p $(BUILD) && : > $(LOG)
	@echo "building veldrin and minikernel in $(BUILD)/ (log: $(LOG))"
	@if [ ! -f $(BUILD)/CMakeCache.txt ]; then \
	    $(QUIET) cmake -S . -B $(BUILD) -DVELDRIN_TESTS=OFF $(CMAKE_FLAGS); \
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
	cmake --build build-fuzz -j $(JOBS) --target mathlink_decoder_fuzz fuzz_sas_reader minikernel_reader_fuzz \
	  fuzz_sas_rle_decode fuzz_sas_rdc_decode fuzz_sas_rle_round_trip
	scripts/fuzz-smoke build-fuzz

clean:
	rm -rf build build-san build-fuzz
