# make       builds an optimised klvchart in build/release
# make test  installs what is missing, builds the checked (sanitized) tree
#            and runs the whole test suite
# make bench builds the benchmarks in the optimised tree and runs them
# make demo  builds the release tree and writes example charts into out/:
#            the column chart of samples/sales.txt as sales.swf (animated),
#            sales-static.swf, sales.png, sales.svg (animated),
#            sales-static.svg and sales.pdf; one chart of every bundled
#            style samples/<kind>.kcs, drawn from its sample data, as
#            <kind>.swf and <kind>.png; and annotations.swf from the
#            bundled samples/annotations.kcs
# make gallery  remakes the README's pictures docs/gallery/<kind>.png (an
#            animated <kind>.svg for the animation styles) with the program
#            installed into build/gallery-home; a picture whose pixels did
#            not change is left as it is
# make install  installs the program, klvchart.ini, the bundled styles and
#            the fallback font into PREFIX (default /opt/klvchart; a
#            directory name with spaces is fine)
# make fuzz  builds the fuzz targets with clang in build/fuzz and runs each
#            for FUZZ_SECONDS seconds (default 60), several at a time
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Arguments for the benchmark program, e.g. BENCH_ARGS=--benchmark_filter=Program
BENCH_ARGS ?=
FUZZ_SECONDS ?= 60
PREFIX ?= /opt/klvchart

# A text as one shell word: in single quotes, each single quote of it
# written '\''. Every path a recipe passes on goes through it, so that
# PREFIX="$HOME/my charts" or a checkout below a directory with spaces works.
quote = '$(subst ','\'',$(1))'

.PHONY: all release test setup bench demo gallery install fuzz clean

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

KLVCHART_RUN = KELVO_CHART_HOME=$(call quote,$(CURDIR)/$(dir $(KLVCHART_RELEASE))) $(KLVCHART_RELEASE)
KLVCHART_DEMO = $(KLVCHART_RUN) $(DEMO_OPTIONS)

# The bundled styles samples/<kind>.kcs, and the texts, options and sample
# data each is drawn with: one per chart kind, then the styles that show
# value labels, chart events, error bars with a trend line, and the
# animation kinds.
CHART_KINDS = column column-stacked column-percent bar bar-stacked bar-percent line area area-percent \
              combination pie ring xy bubble stock \
              column-labels line-events column-error-bars $(ANIMATION_KINDS)
ANIMATION_KINDS = column-appear column-grow-reversed column-horizontal-grow column-slide \
                  line-draw line-vertical-scale line-from-bottom pie-rotate pie-fan pie-scale
SALES = -t "Sales by region" --subtitle "Units sold per month"
SALES_COLUMNS = $(SALES) --haxis-title Month --vaxis-title Units samples/sales.txt
# Bars run along the horizontal axis: the axis titles change places.
SALES_BARS = $(SALES) --haxis-title Units --vaxis-title Month samples/sales.txt
CHART_column = $(SALES_COLUMNS)
CHART_column-stacked = $(SALES_COLUMNS)
CHART_column-percent = $(SALES_COLUMNS)
CHART_bar = $(SALES_BARS)
CHART_bar-stacked = $(SALES_BARS)
CHART_bar-percent = $(SALES_BARS)
CHART_line = $(SALES_COLUMNS)
CHART_area = $(SALES_COLUMNS)
CHART_area-percent = $(SALES_COLUMNS)
CHART_combination = $(SALES_COLUMNS)
CHART_pie = -t "Units sold by product" samples/pie.txt
CHART_ring = -t "Units sold by product" samples/pie.txt
CHART_xy = -sc -t "Ice cream sales" --haxis-title "Temperature (C)" --vaxis-title "Sales" samples/xy.txt
CHART_bubble = -sc -t "Sales by advertising" --subtitle "Bubble size: stores" \
               --haxis-title "Advertising" --vaxis-title "Sales" samples/bubble.txt
CHART_stock = -sc -t "Share price" --subtitle "Open, high, low and close" samples/stock.txt
QUARTERS = -t "Sales by region" --subtitle "Units sold per quarter" --haxis-title Quarter --vaxis-title Units
CHART_column-labels = $(QUARTERS) samples/quarters.txt
CHART_line-events = $(QUARTERS) samples/quarters.txt
CHART_column-error-bars = -t "Sales by region" --subtitle "Error bars of 10%% and the trend of North" \
                          --haxis-title Quarter --vaxis-title Units samples/quarters.txt
CHART_column-appear = $(SALES_COLUMNS)
CHART_column-grow-reversed = $(SALES_COLUMNS)
CHART_column-horizontal-grow = $(SALES_COLUMNS)
CHART_column-slide = $(SALES_COLUMNS)
CHART_line-draw = $(SALES_COLUMNS)
CHART_line-vertical-scale = $(SALES_COLUMNS)
CHART_line-from-bottom = $(SALES_COLUMNS)
CHART_pie-rotate = $(CHART_pie)
CHART_pie-fan = $(CHART_pie)
CHART_pie-scale = $(CHART_pie)

demo: release
	mkdir -p out
	$(KLVCHART_DEMO) -o out/sales.swf samples/sales.txt
	$(KLVCHART_DEMO) --animate false -o out/sales-static.swf samples/sales.txt
	$(KLVCHART_DEMO) -o out/sales.png samples/sales.txt
	$(KLVCHART_DEMO) -o out/sales.svg samples/sales.txt
	$(KLVCHART_DEMO) --animate false -o out/sales-static.svg samples/sales.txt
	$(KLVCHART_DEMO) -o out/sales.pdf samples/sales.txt
	$(foreach kind,$(CHART_KINDS),$(foreach format,swf png,\
	    $(KLVCHART_RUN) --width 640 --height 480 -s samples/$(kind).kcs -o out/$(kind).$(format) $(CHART_$(kind))$(NEWLINE)))
	$(KLVCHART_RUN) -s samples/annotations.kcs -t "Annotation shapes" -n "" -o out/annotations.swf
	@echo "Wrote out/sales.swf, out/sales-static.swf, out/sales.png, out/sales.svg," \
	      "out/sales-static.svg, out/sales.pdf, out/annotations.swf and a .swf and a .png of" \
	      "every bundled style: $(CHART_KINDS)"

# The README's gallery: the program as installed, each kind's style found
# by its name in the installation's styles directory. The animation styles
# are pictured by their animated SVG documents, the others by PNG pictures.
# Each is made in build/gallery-new and replaces the picture in docs/gallery
# only when it shows something else: a PNG whose pixels are the same (an
# encoder or zlib that packs them otherwise) or an SVG of the same bytes
# leaves the file as it was.
GALLERY_HOME = build/gallery-home
GALLERY_NEW = build/gallery-new
gallery_format = $(if $(filter $(1),$(ANIMATION_KINDS)),svg,png)
gallery: release
	cmake --install build/release --prefix $(GALLERY_HOME)
	mkdir -p docs/gallery $(GALLERY_NEW)
	$(foreach kind,$(CHART_KINDS),$(call gallery_picture,$(kind),$(call gallery_format,$(kind)))$(NEWLINE))

# The commands of one gallery picture: kind, format.
define gallery_picture
$(GALLERY_HOME)/klvchart -s $(1) --width 480 --height 360 $(if $(filter png,$(2)),--png-comp-level 9) \
	    -o $(GALLERY_NEW)/$(1).$(2) $(CHART_$(1))
	@if $(if $(filter png,$(2)),/usr/bin/python3 scripts/same_png_pixels.py,cmp -s) \
	        $(GALLERY_NEW)/$(1).$(2) docs/gallery/$(1).$(2); then \
	    echo "docs/gallery/$(1).$(2) unchanged"; \
	else cp $(GALLERY_NEW)/$(1).$(2) docs/gallery/$(1).$(2); echo "docs/gallery/$(1).$(2) remade"; fi
endef

install: release
	cmake --install build/release --prefix $(call quote,$(PREFIX))

# A line break inside $(foreach): each command of the loop on its own line.
define NEWLINE


endef

fuzz:
	@sh scripts/setup.sh fuzz
	cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=Debug -DKLV_FUZZ=ON \
	      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build build/fuzz -j $(JOBS)
	sh scripts/run_fuzzers.sh build/fuzz $(FUZZ_SECONDS) $(JOBS)

clean:
	rm -rf build out
