# Front door for people; the CMake presets do the work underneath. Each
# target installs the Debian packages it needs (tools/install-deps.sh).
.PHONY: all run linux exe install test tested fuzz docs flaky clean web run-web

DEPS = ./tools/install-deps.sh
# The programs' builds for people say one line, and all they wrote where
# they fail; the builds of the tests say everything.
QUIETLY = ./tools/quietly
MAKEFLAGS += --no-print-directory

all: linux exe

# The programs alone, each that of the preset $(1), built quietly. A first
# configure leaves the test stack out; a build folder that `make test`
# configured keeps its tests.
define build_program
	@echo "Building build/$(1) (its log: build/$(1)/build.log)"
	@test -f build/$(1)/CMakeCache.txt || \
	    $(QUIETLY) build/$(1)/build.log cmake --preset $(1) -DBUILD_TESTING=OFF
	@$(QUIETLY) build/$(1)/build.log cmake --build --preset $(1)
endef

linux:
	@$(DEPS) run
	$(call build_program,linux)

exe:
	@$(DEPS) exe
	$(call build_program,windows)

run: linux
	@./build/linux/boltomozg

# The program in the browser: build/web holds the page, a folder of static
# files that any web server can host. run-web installs the page's files
# alone into build/run-web and serves that on this machine, printing the address.
web:
	@$(DEPS) web
	$(call build_program,web)

PORT ?= 8000
run-web: web
	./tools/serve-page build/web build/run-web $(PORT)

# The builds with their tests: clang under AddressSanitizer and
# UndefinedBehaviorSanitizer with the fuzz targets, native, Windows, and the
# browser's.
PRESETS = linux-asan linux windows web
tested:
	@$(DEPS) run exe test dist web webtest
	for preset in $(PRESETS); do \
	    cmake --preset $$preset && cmake --build --preset $$preset || exit 1; \
	done

# Every test; each fuzz target runs a minute.
test: tested
	for preset in $(PRESETS); do ctest --preset $$preset || exit 1; done

# The fuzz targets for longer, all at once: FUZZ_SECONDS each. Then the
# executions that each reached.
FUZZ_SECONDS ?= 900
fuzz: tested
	FUZZ_SECONDS=$(FUZZ_SECONDS) ctest --preset linux-asan -L fuzz --timeout $$(($(FUZZ_SECONDS) + 300))
	@grep -E 'Testing: fuzz_|stat::number_of_executed_units' build/linux-asan/Testing/Temporary/LastTest.log

# PREFIX and DESTDIR as usual: make install PREFIX=/usr DESTDIR=/tmp/stage
PREFIX ?= /usr/local
install: linux
	cmake --install build/linux --prefix $(PREFIX)

# The release files in build/dist/: the Debian package of the Linux program,
# built from a clean copy of the tree, the Windows program's zip, the page's
# zip for web hosts, SHA256SUMS.
.PHONY: dist
dist: exe web
	@$(DEPS) run dist
	rm -rf build/web-page
	cmake --install build/web --component page --prefix build/web-page
	./tools/dist.py --exe build/windows/Boltomozg.exe --page build/web-page --out build/dist

# The pictures in docs/: the map of the conversation and the first box on
# Linux (X and Wayland), under Wine and in the browser.
docs: tested
	@$(DEPS) docs
	for preset in linux windows web; do cmake --build --preset $$preset --target docs || exit 1; done

# Every test N times pinned to two cores, each failure listed, beside LOAD
# busy loops on the same cores: a suite that passes here does not flake on a
# small CI machine with neighbours.
N ?= 10
LOAD ?= 0
flaky: tested
	PRESETS="$(PRESETS)" LOAD="$(LOAD)" ./tools/flaky.sh $(N)

clean:
	rm -rf build

# The benchmark against the alternatives (docs/BENCHMARKS.md): release builds
# of both programs and of the yardsticks in bench/, then a table of figures.
# Its Wine prefixes and browser profiles go in build/bench-tmp, not /tmp.
# The Windows build with its tests, for the Wine session's boxwatch.exe. The
# yardsticks' presets are read where their source is, in bench/.
.PHONY: bench
bench: linux
	@$(DEPS) exe test bench
	cmake --preset windows
	cmake --build --preset windows --target boltomozg boxwatch
	cd bench && cmake --preset bench-linux && cmake --build --preset bench-linux
	cd bench && cmake --preset bench-windows && cmake --build --preset bench-windows
	mkdir -p build/bench-tmp
	TMPDIR=$(CURDIR)/build/bench-tmp ./tools/run-python bench/bench.py \
	    --linux build/linux --windows build/windows \
	    --bench-linux build/bench-linux --bench-windows build/bench-windows
	$(MAKE) bench-web

# The page's bytes and times in headless Chromium beside a minimal emscripten
# page built from bench/web, and Lighthouse's scores of the installed page,
# which go into docs/BENCHMARKS.md. Lighthouse comes from npm as
# bench/web's lock pins it, into build/bench-web.
.PHONY: bench-web
bench-web: web
	@$(DEPS) webtest
	rm -rf build/bench-web/page
	mkdir -p build/bench-web/npm
	cp bench/web/package.json bench/web/package-lock.json build/bench-web/npm/
	cd build/bench-web/npm && npm ci --no-audit --no-fund --cache $(CURDIR)/build/bench-web/npm/cache
	cmake --install build/web --component page --prefix build/bench-web/page
	mkdir -p build/bench-tmp
	TMPDIR=$(CURDIR)/build/bench-tmp ./tools/run-python bench/webbench.py \
	    --web build/web --out build/bench-web \
	    --lighthouse build/bench-web/npm/node_modules --page build/bench-web/page
