# Thin wrapper over the CMake presets.
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: setup configure build test test-all docs-test asan tsan fuzz bench instructions fit install clean windows windows-test web web-test web-bench

# Each target installs its own packages (scripts/setup.sh keeps one list per
# target; `scripts/setup.sh --list TARGET` prints one).
setup:
	@bash scripts/setup.sh test

configure: setup
	cmake --preset default

build: configure
	cmake --build --preset default -j $(JOBS)

# Every test but the slow packaging ones (label "slow": the pip install and
# wheel builds, which compile the library again); `make test-all` runs those too.
test: build
	ctest --preset default -LE slow

test-all: build
	ctest --preset default

# The docs' shell, Python and JSON blocks, run as written.
docs-test: build
	ctest --preset default -L docs

asan:
	@bash scripts/setup.sh asan
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

tsan:
	@bash scripts/setup.sh asan
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan

fuzz:
	@bash scripts/setup.sh asan
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)

# Windows x64: kelvra.dll (with kelvra.lib and kelvra.def), kelvra-fit.exe,
# kelvra-pack.exe and kelvra.dat in build/windows, cross-built with MinGW-w64.
windows:
	@bash scripts/setup.sh windows
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS)

# The Windows build's tests under Wine, and kelvra-fit's output compared with
# the Linux build's.
windows-test: windows build
	tests/windows/run_under_wine.sh build/windows build/default

# The packages fitting needs, the library, kelvra-fit and the data file in
# build/fit (no tests, no Python), and the prescription of an example client
# with its SPLogram.
FIT_EXAMPLE ?= examples/adult-sloping-bte.json
fit:
	@bash scripts/setup.sh fit
	cmake --preset fit
	cmake --build --preset fit -j $(JOBS)
	./build/fit/bin/kelvra-fit $(FIT_EXAMPLE) --plot build/splogram.svg
	@echo "SPLogram written to build/splogram.svg"

# The fitting page in build/web/ (index.html, kelvra.js, kelvra.wasm,
# kelvra.dat): the library, the client layer and the binding in WebAssembly,
# with the data file the native build packs. The wasm preset sets NODE_PATH
# so that emcc finds Debian's acorn.
web:
	@bash scripts/setup.sh web
	$(MAKE) build
	cmake --preset wasm
	cmake --build --preset wasm -j $(JOBS)
	@echo "The page is in build/web/. Serve the folder and open it, e.g.:"
	@echo "  python3 -m http.server --bind 127.0.0.1 --directory build/web 8000"
	@echo "  then open http://127.0.0.1:8000/"

# The page's tests: the module's numbers against kelvra-fit (Node), and the
# page in headless Chromium.
web-test: web
	ctest --preset wasm

# The page's refit time in headless Chromium: median, quartiles and range,
# with the machine's load average (absolute times).
web-bench: web
	node web/bench/refit.mjs build/web

install: build
	cmake --install build/default --prefix $(PREFIX)

# Benchmarks (optimised build): every benchmark BENCH_REPS times, its JSON, and
# the ratios that matter (medians, with the spread of the repetitions).
# BENCH_ARGS passes more options, e.g. BENCH_ARGS=--benchmark_filter=Batch.
BENCH_REPS ?= 5
BENCH_ARGS ?=
bench:
	@bash scripts/setup.sh bench
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS) --target kelvra_bench kelvra_batch_rss kelvra_profile kelvra_alloc_count
	bench/instruction_check.sh build/bench
	python3 bench/profile_table.py build/bench 15
	./build/bench/bench/kelvra_alloc_count
	./build/bench/bench/kelvra_bench --benchmark_repetitions=$(BENCH_REPS) \
	  --benchmark_enable_random_interleaving=true \
	  --benchmark_out=build/bench/bench.json --benchmark_out_format=json $(BENCH_ARGS)
	python3 bench/ratios.py build/bench/bench.json
	bench/batch_memory.sh build/bench

# Instructions per complete fitting (callgrind) against the recorded figure in
# bench/fitting_instructions.txt; fails more than 3 % above it. CI runs it.
instructions:
	@bash scripts/setup.sh bench
	cmake --preset bench >/dev/null
	cmake --build --preset bench -j $(JOBS) --target kelvra_profile >/dev/null
	bench/instruction_check.sh build/bench

clean:
	rm -rf build
