#!/usr/bin/env bash
# tools/fuzz.sh [SECONDS] [LIBFUZZER-OPTION...]
# Builds the conversion fuzzer with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/ and runs it for SECONDS (60 by
# default) from the seed corpus in fuzz/corpus; what it learns stays in
# build-fuzz/corpus. libFuzzer reports executions and coverage (cov, ft,
# exec/s) as it goes and at the end. The exit status is non-zero when it
# finds a crash, a leak, undefined behaviour or a failed check of a
# conversion (the checks of structure_checks/); the input that did it is
# then in build-fuzz/findings/.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
. "$here/tools/packages.sh"
ensure_packages "${BUILD_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"

seconds="${1:-60}"
if [ $# -gt 0 ]; then shift; fi
build="$here/build-fuzz"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DTABWERK_FUZZ=ON \
  -DTABWERK_BUILD_TESTS=OFF -DTABWERK_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target conversion_fuzzer
mkdir -p "$build/corpus" "$build/findings"

# The conversions' files go to shared memory, into a folder of this run.
work="$(mktemp -d /dev/shm/tabwerk-fuzz.XXXXXX 2>/dev/null || mktemp -d)"
trap 'rm -rf "$work"' EXIT

echo "Fuzzing ${seconds} s ..."
cd "$build"  # parallel runs (-jobs) write their logs here
TABWERK_FUZZ_DIR="$work" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  "$build/bin/conversion_fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
  -max_len=4096 -timeout=20 -dict="$here/fuzz/tabwerk.dict" \
  -artifact_prefix="$build/findings/" "$@" "$build/corpus" "$here/fuzz/corpus"
