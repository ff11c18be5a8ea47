# make       builds an optimised klvchart in build/release
# make test  installs what is missing, builds the checked (sanitized) tree
#            and runs the whole test suite
# make bench builds the benchmarks in the optimised tree and runs them
# make demo  builds the release tree and writes example charts of
#            samples/sales.txt into out/: sales.swf (animated),
#            sales-static.swf, sales.png, sales.svg (animated),
#            sales-static.svg and sales.pdf; bar, line and area charts
#            (sales-bar/line/area.swf and .png) from the bundled styles
#            samples/bar.kcs, line.kcs and area.kcs; and annotations.swf
#            from the bundled samples/annotations.kcs
# make fuzz  builds the fuzz targets with clang in build/fuzz and runs each
#            for FUZZ_SECONDS seconds (default 60), several at a time
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Arguments for the benchmark program, e.g. BENCH_ARGS=--benchmark_filter=Program
BENCH_ARGS ?=
FUZZ_SECONDS ?= 60

.PHONY: all release test setup bench demo fuzz clean

all: release

setup:
	@sh scripts/setup.sh

release: setup
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DKLV_TESTS=OFF
	cmake --build build/release -j $(JOBS) --target klvchart

test: setup
	cmake -S . -B build/check -DCMAKE_BUILD_TYPE=Debug -DKLV_SANITIZE=ON
	cmake --build build/check -j $(JOBS)
	cd build/check && ctest --output-on-failure -j $(JOBS)

bench: setup
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DKLV_TESTS=OFF -DKLV_BENCH=ON
	cmake --build build/release -j $(JOBS) --target chart_bench
	build/release/bench/chart_bench $(BENCH_ARGS)

# The release program finds its fonts in the ttf directory beside it.
KLVCHART_RELEASE = build/release/src/app/klvchart
DEMO_OPTIONS = --width 640 --height 480 -t "Sales by region" --subtitle "Units sold per month" \
               --haxis-title Month --vaxis-title Units

KLVCHART_RUN = KELVO_CHART_HOME=$(CURDIR)/$(dir $(KLVCHART_RELEASE)) $(KLVCHART_RELEASE)
KLVCHART_DEMO = $(KLVCHART_RUN) $(DEMO_OPTIONS)
KLVCHART_BAR_DEMO = $(KLVCHART_RUN) --width 640 --height 480 -t "Sales by region" \
                    --subtitle "Units sold per month" --haxis-title Units --vaxis-title Month

demo: release
	mkdir -p out
	$(KLVCHART_DEMO) -o out/sales.swf samples/sales.txt
	$(KLVCHART_DEMO) --animate false -o out/sales-static.swf samples/sales.txt
	$(KLVCHART_DEMO) -o out/sales.png samples/sales.txt
	$(KLVCHART_DEMO) -o out/sales.svg samples/sales.txt
	$(KLVCHART_DEMO) --animate false -o out/sales-static.svg samples/sales.txt
	$(KLVCHART_DEMO) -o out/sales.pdf samples/sales.txt
	for kind in line area; do \
	    $(KLVCHART_DEMO) -s samples/$$kind.kcs -o out/sales-$$kind.swf samples/sales.txt && \
	    $(KLVCHART_DEMO) -s samples/$$kind.kcs -o out/sales-$$kind.png samples/sales.txt || exit 1; \
	done
	# Bars run along the horizontal axis: the axis titles change places.
	for format in swf png; do \
	    $(KLVCHART_BAR_DEMO) -s samples/bar.kcs -o out/sales-bar.$$format samples/sales.txt || exit 1; \
	done
	$(KLVCHART_RUN) -s samples/annotations.kcs -t "Annotation shapes" -n "" -o out/annotations.swf
	@echo "Wrote out/sales.swf, out/sales-static.swf, out/sales.png, out/sales.svg," \
	      "out/sales-static.svg, out/sales.pdf, out/sales-bar.swf, out/sales-bar.png," \
	      "out/sales-line.swf, out/sales-line.png, out/sales-area.swf, out/sales-area.png" \
	      "and out/annotations.swf"

fuzz:
	@sh scripts/setup.sh fuzz
	cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=Debug -DKLV_FUZZ=ON \
	      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build build/fuzz -j $(JOBS)
	sh scripts/run_fuzzers.sh build/fuzz $(FUZZ_SECONDS) $(JOBS)

clean:
	rm -rf build out
