# Front door for people; the CMake presets do the work underneath.
.PHONY: all deps run exe linux test install docs clean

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

# PREFIX and DESTDIR as usual: make install PREFIX=/usr DESTDIR=/tmp/stage
PREFIX ?= /usr/local
install: linux
	cmake --install build/linux --prefix $(PREFIX)

# The pictures in docs/: the map of the conversation and the first box on
# Linux and under Wine.
docs: linux exe
	cmake --build --preset linux --target docs
	cmake --build --preset windows --target wine_b01_picture

clean:
	rm -rf build
