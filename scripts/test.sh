#!/usr/bin/env bash
# Installs what is needed, builds Hourvane and its tests twice (plain, and with
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test in both.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

# CMAKE_BUILD_PARALLEL_LEVEL, when set, limits the builds (cmake reads it itself).
parallel=()
[ -n "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ] || parallel=(--parallel "$(nproc)")
# run.sh shares build/ and configures it without tests: switch them on here.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHV_BUILD_TESTS=ON >/dev/null
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DHV_SANITIZE=ON -DHV_BUILD_TESTS=ON >/dev/null
cmake --build build "${parallel[@]}"
cmake --build build-asan "${parallel[@]}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

status=0
for dir in build build-asan; do
  echo "== tests in $dir"
  # A build that runs no test fails.
  ctest --test-dir "$dir" --output-on-failure --no-tests=error --parallel "$(nproc)" --timeout 300 || status=1
done
exit $status
