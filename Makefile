# `make run` and `make test`, and `make bench` and `make fuzz` (the long fuzz runs). They install what is missing (Debian 12, root),
# configure the MinGW-w64 cross build, build, and run under the build's own Wine prefix.
BUILD   ?= build
PREFIX  := $(abspath $(BUILD))/wineprefix
JOBS    ?= $(shell nproc)
# Optimised with debug information; `make test BUILD_TYPE=Debug` for an unoptimised build.
BUILD_TYPE ?= RelWithDebInfo
# Product code's debug information: line tables (lines, -g1) or everything (full, -g).
DEBUG_INFO ?= lines
# Compiles go through ccache where the machine has it (a developer's speed-up; CI has none).
COMPILER_LAUNCHER := $(if $(shell command -v ccache),-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
PACKAGES := g++-mingw-w64-x86-64 mingw-w64-tools wine64 wine cmake ninja-build googletest lhasa python3 python3-olefile gdb bison lua5.4 libz-mingw-w64-dev \
            unixodbc odbcinst libsqliteodbc sqlite3 xvfb xdotool x11-apps xclip
export WINEPREFIX := $(PREFIX)
export WINEDLLOVERRIDES := mscoree,mshtml=

.PHONY: all setup configure build prefix test run bench fuzz fuzz-native clean

all: build

# Installs the packages named in $(1) that are missing.
define install_missing
	@missing=""; for p in $(1); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing >/dev/null; \
	fi
endef

setup:
	$(call install_missing,$(PACKAGES))

configure: setup
	@[ -f $(BUILD)/build.ninja ] && grep -qx 'CMAKE_BUILD_TYPE:STRING=$(BUILD_TYPE)' $(BUILD)/CMakeCache.txt && \
	  grep -qx 'ELVANE_DEBUG_INFO:STRING=$(DEBUG_INFO)' $(BUILD)/CMakeCache.txt || \
	  cmake -S . -B $(BUILD) -G Ninja \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DELVANE_DEBUG_INFO=$(DEBUG_INFO) $(COMPILER_LAUNCHER)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

prefix: setup
	@sh cmake/wine-prefix.sh $(PREFIX)
	@sh cmake/wine-prefix.sh $(PREFIX)-x11 x11

test: build prefix
	@sh cmake/wine-session.sh start $(PREFIX); status=0; \
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure --timeout 120 || status=$$?; \
	sh cmake/wine-session.sh stop $(PREFIX); exit $$status

run: build prefix
	@sh hosts/viewer/run-viewer.sh $(PREFIX) $(abspath $(BUILD))/bin $(abspath $(BUILD))/examples

bench: build prefix
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@sh cmake/wine-session.sh start $(PREFIX); status=0; \
	sh cmake/run-benchmarks.sh $(BUILD)/bin || status=$$?; \
	sh cmake/wine-session.sh stop $(PREFIX); exit $$status

# The fuzz runs (docs/fuzzing.md): every in-process and native target for FUZZ_SECONDS,
# from a seed taken from the clock unless FUZZ_SEED is given; FUZZ_ONLY picks targets by
# a pattern, FUZZ_SCALE multiplies an in-process run's rounds. The native targets are
# built with clang and the sanitizers in $(BUILD)/native-fuzz, apart from the MinGW build.
FUZZ_PACKAGES := clang libclang-rt-dev
FUZZ_SECONDS ?= 60
FUZZ_SEED ?=
FUZZ_ONLY ?=
FUZZ_SCALE ?= 1
fuzz-native:
	$(call install_missing,$(FUZZ_PACKAGES))
	@[ -f $(BUILD)/native-fuzz/build.ninja ] || \
	  cmake -S fuzz -B $(BUILD)/native-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo $(COMPILER_LAUNCHER)
	cmake --build $(BUILD)/native-fuzz -j $(JOBS)

fuzz: build prefix fuzz-native
	@sh cmake/wine-session.sh start $(PREFIX); status=0; \
	FUZZ_SEED=$(FUZZ_SEED) FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_ONLY='$(FUZZ_ONLY)' ELVANE_FUZZ_SCALE=$(FUZZ_SCALE) \
	  sh cmake/run-fuzz.sh $(BUILD) || status=$$?; \
	sh cmake/wine-session.sh stop $(PREFIX); exit $$status

clean:
	rm -rf $(BUILD)
