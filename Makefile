# Front door for people; the CMake presets do the work underneath.
.PHONY: all deps run exe linux test clean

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

test: linux exe
	ctest --preset linux
	ctest --preset windows

clean:
	rm -rf build
