#!/usr/bin/env bash
# A conversion from ZARN_Tabwerk.exe's window ("Konvert" clicked) beside
# tabwerk-convert.exe on the same export, both under Wine: the typical
# export (8 series x 5,000 time points) and large ones (250 x 10,000 and
# 250 x 65,000, .xls), all latest first (the exports of
# bench/conversion/export_generator.h). The window may take at most 1.25x
# the converter, whose process start counts, as in build/bin/bench_window.
#
# bench_window_windows.exe (bench/window/bench_window_windows.cpp) holds the
# real window and starts the converter as its child, one after the other in
# each round, so that the machine's state weighs on both alike; the figures
# are the medians of the rounds. The converter's start under Wine, the
# median of converting the README's small example, is printed apart, with
# the ratio against the converter without it. The window shows on the
# display of Wine's session (tests/windows/wine_session.sh, Xvfb).
# Wine is not Windows: how the window and a process's start cost on Windows
# only Windows can show.
#
# Usage: bench/window_under_wine.sh [ROUNDS]     (5 by default)
# Builds what is missing in build/ and build-windows/; the exports (about
# 550 MB) and workbooks go to a temporary folder that is removed at the end.
# Exit status 1 when a ratio exceeds 1.25.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}

. tools/packages.sh
ensure_packages "${WINDOWS_PACKAGES[@]}"
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target bench_write_export >/dev/null
cmake --preset windows >/dev/null
cmake --build --preset windows --target bench_window_windows >/dev/null
bench=$PWD/build-windows/bin/bench_window_windows.exe

# Wine's session with its own display, both ended at the exit.
. tests/windows/wine_session.sh
work=$(mktemp -d)
trap 'end_wine_session; rm -rf "$work"' EXIT

cp examples/beispiel.csv "$work/"
exports=(export-8x5000-neu.csv export-250x10000-neu.csv export-250x65000-neu.csv)
for name in "${exports[@]}"; do
  shape=${name#export-}
  shape=${shape%-neu.csv}
  build/bin/bench_write_export "${shape%x*}" "${shape#*x}" neu "$work/$name"
done
cd "$work"
# The programs run for a German user.
printf 'Lastmittel vorher: %s\n' "$(cut -d' ' -f1 /proc/loadavg)"
status=0
env -u LC_ALL LANG=de_DE.UTF-8 "$wine" "$bench" --rounds "$rounds" --start beispiel.csv "${exports[@]}" ||
  status=$?
printf 'Lastmittel nachher: %s\n' "$(cut -d' ' -f1 /proc/loadavg)"
exit "$status"
