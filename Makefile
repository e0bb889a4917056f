# Front door for people; the CMake presets do the work underneath.
.PHONY: all deps run exe linux asan test test-asan fuzz install docs flaky clean

all: linux exe

deps:
	@./tools/install-deps.sh

linux: deps
	cmake --preset linux
	cmake --build --preset linux

exe: deps
	cmake --preset windows
	cmake --build --preset windows

run: linux
	./build/linux/boltomozg

# The Linux build again, with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the fuzz targets.
asan: deps
	cmake --preset linux-asan
	cmake --build --preset linux-asan

# The whole Linux test suite under the sanitizers; each fuzz target a minute.
test-asan: asan
	ctest --preset linux-asan

test: linux exe test-asan
	ctest --preset linux
	ctest --preset windows

# The fuzz targets for longer, all at once: FUZZ_SECONDS each. Then the
# executions that each reached.
FUZZ_SECONDS ?= 900
fuzz: asan
	FUZZ_SECONDS=$(FUZZ_SECONDS) ctest --preset linux-asan -L fuzz --timeout $$(($(FUZZ_SECONDS) + 300))
	@grep -E 'Testing: fuzz_|stat::number_of_executed_units' build/linux-asan/Testing/Temporary/LastTest.log

# PREFIX and DESTDIR as usual: make install PREFIX=/usr DESTDIR=/tmp/stage
PREFIX ?= /usr/local
install: linux
	cmake --install build/linux --prefix $(PREFIX)

# The pictures in docs/: the map of the conversation and the first box on
# Linux and under Wine.
docs: linux exe
	cmake --build --preset linux --target docs
	cmake --build --preset windows --target wine_b01_picture

# Every test N times pinned to two cores, each failure listed: a suite that
# passes here does not flake on a small CI machine.
N ?= 10
flaky: linux exe asan
	./tools/flaky.sh $(N)

clean:
	rm -rf build

# The benchmark against the alternatives (docs/BENCHMARKS.md): release builds
# of both programs and of the yardsticks in bench/, then a table of figures.
.PHONY: bench
bench: linux exe
	cmake -S bench -B build/bench-linux -DCMAKE_BUILD_TYPE=Release
	cmake --build build/bench-linux
	cmake -S bench -B build/bench-windows -DCMAKE_BUILD_TYPE=Release \
	    -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-i686.cmake \
	    -DBOLTOMOZG_BUILD=$(CURDIR)/build/windows
	cmake --build build/bench-windows
	/usr/bin/python3 bench/bench.py --linux build/linux --windows build/windows \
	    --bench-linux build/bench-linux --bench-windows build/bench-windows
