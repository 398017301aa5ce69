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

.PHONY: all deps configure build test run fuzz-smoke clean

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
	cmake --build build-fuzz -j $(JOBS) --target mathlink_decoder_fuzz fuzz_sas_reader minikernel_reader_fuzz \
	  fuzz_sas_rle_decode fuzz_sas_rdc_decode fuzz_sas_rle_round_trip
	scripts/fuzz-smoke build-fuzz

clean:
	rm -rf build build-san build-fuzz
