# The two commands a user needs: `make run` and `make test`. Each installs what is missing
# for it: `make run` what building and running the program take, `make test` the rest.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# cmake's build is a make under this one; its changes of folder are no news.
MAKEFLAGS += --no-print-directory

CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

.PHONY: run test bench clean

# The program alone; a build folder that has the tests keeps them.
run:
	@scripts/install-deps build run
	@$(CONFIGURE) $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DORV_TESTS=OFF) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target orv
	$(BUILD)/orv

test:
	@scripts/install-deps build run test
	@$(CONFIGURE) -DORV_TESTS=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@cd $(BUILD) && ctest --output-on-failure --progress -j $(JOBS)

bench:
	@scripts/install-deps
	@cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DORV_BENCH=ON -DORV_TESTS=OFF >/dev/null
	@cmake --build $(BUILD)-bench -j $(JOBS)
	@scripts/run-bench $(BUILD)-bench

clean:
	rm -rf $(BUILD) $(BUILD)-bench
