#!/usr/bin/env bash
# tabwerk-convert.exe under Wine beside the Linux build's tabwerk-convert, on
# the two largest sheets of bench_convert: .xls, 250 series x 65,000 time
# points, and the full .xlsx sheet, 16 series x 1,048,554 time points, both
# latest first (the exports of bench/conversion/export_generator.h).
#
# Each round runs the Linux program and then the Windows one on each export,
# so that the machine's state weighs on both alike; the figures are the
# medians of the rounds. Wine's own start (its loading of the program and
# of the system DLLs, and its end) is measured apart, as the median of
# converting the README's small example, and taken off the Windows runs.
# Under Wine about 2x is Wine's own cost; Windows itself can only be
# measured on Windows.
#
# Usage: bench/wine_vs_linux.sh [ROUNDS]     (5 by default)
# Builds what is missing in build/ and build-windows/; the exports (about
# 1 GB) and workbooks go to a temporary folder that is removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}

cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target tabwerk-convert bench_write_export >/dev/null
cmake --preset windows >/dev/null
cmake --build --preset windows >/dev/null
. tests/windows/wine_session.sh
linux=$PWD/build/bin/tabwerk-convert
exe=$PWD/build-windows/bin/tabwerk-convert.exe

work=$(mktemp -d)
trap 'rm -rf "$work"; end_wine_session' EXIT
mkdir "$work/out"
cp examples/beispiel.csv "$work/"
build/bin/bench_write_export 250 65000 neu "$work/export-250x65000-neu.csv"
build/bin/bench_write_export 16 1048554 neu "$work/export-16x1048554-neu.csv"
cd "$work"
# The script's own figures with a decimal point; the programs run for a
# German user.
export LC_ALL=C
run() { env -u LC_ALL LANG=de_DE.UTF-8 "$@"; }

# seconds COMMAND...: runs COMMAND, its output dropped, and prints its wall
# time in seconds.
seconds() {
  local start end
  start=$(date +%s%N)
  run "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  awk -v start="$start" -v end="$end" 'BEGIN { printf "%.4f\n", (end - start) / 1e9 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# One run of each before the rounds: the page cache, Wine's first start.
run "$linux" -o out beispiel.csv >/dev/null
run "$wine" "$exe" -o out beispiel.csv >/dev/null

declare -A times
load_before=$(cut -d' ' -f1 /proc/loadavg)
cases=("xls export-250x65000-neu.csv" "xlsx export-16x1048554-neu.csv")
for ((round = 0; round < rounds; round++)); do
  times[start]+="$(seconds "$wine" "$exe" -o out beispiel.csv) "
  times[linux_start]+="$(seconds "$linux" -o out beispiel.csv) "
  for entry in "${cases[@]}"; do
    read -r format input <<<"$entry"
    times[linux:$input]+="$(seconds "$linux" -f "$format" -o out "$input") "
    times[wine:$input]+="$(seconds "$wine" "$exe" -f "$format" -o out "$input") "
  done
done

med() { tr ' ' '\n' <<<"${times[$1]}" | grep . | median; }
start=$(med start)
printf '%d rounds, medians; load average %s before, %s after\n' "$rounds" "$load_before" \
  "$(cut -d' ' -f1 /proc/loadavg)"
printf 'Wine start (beispiel.csv under Wine): %.3f s; the same on Linux: %.3f s\n' \
  "$start" "$(med linux_start)"
printf '%-34s %9s %9s %11s %7s\n' "sheet" "Linux" "Wine" "Wine-start" "ratio"
for entry in "${cases[@]}"; do
  read -r format input <<<"$entry"
  l=$(med "linux:$input")
  w=$(med "wine:$input")
  net=$(awk -v w="$w" -v s="$start" 'BEGIN { print w - s }')
  printf '%-34s %8.3fs %8.3fs %10.3fs %6.2fx\n' ".$format $input" "$l" "$w" "$net" \
    "$(awk -v n="$net" -v l="$l" 'BEGIN { print n / l }')"
done
