# make       builds an optimised klvchart in build/release
# make test  installs what is missing, builds the checked (sanitized) tree
#            and runs the whole test suite
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all release test setup clean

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

clean:
	rm -rf build
