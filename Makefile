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

.PHONY: all deps configure build test run clean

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

clean:
	rm -rf build build-san build-fuzz
