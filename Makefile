# Thin entry points; the work is in scripts/ and CMake.
BUILD ?= build
JOBS ?= 2

.PHONY: all build run test bench fuzz sanitize tsan format format-check clean package screenshots

all: build

build:
	bash scripts/build.sh $(BUILD)

# The demo: reference service with demo data, and the client logged in to it.
run:
	bash scripts/run-demo.sh

# Installs what is missing, configures, builds and runs every test.
test:
	bash scripts/test.sh

# The Debian packages vovuzozo and freightd, into $(BUILD)/packages/.
package:
	bash scripts/build.sh $(BUILD) && bash scripts/package.sh $(BUILD)

# The README's pictures of the windows, rendered offscreen into docs/screenshots/.
screenshots:
	bash scripts/screenshots.sh $(BUILD)

bench:
	bash scripts/build.sh $(BUILD) && bash scripts/bench.sh $(BUILD)

fuzz:
	bash scripts/fuzz.sh

# AddressSanitizer + UndefinedBehaviorSanitizer build of the core libraries' tests (no Qt).
sanitize:
	bash scripts/sanitize.sh address

# ThreadSanitizer build of the core libraries' tests (no Qt).
tsan:
	bash scripts/sanitize.sh thread

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

# Fails when a file is not as `make format` would write it (the test command runs it first).
format-check:
	bash scripts/format-check.sh

clean:
	rm -rf $(BUILD) build-asan build-tsan build-fuzz
