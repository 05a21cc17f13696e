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
# the ratio against the converter without it. Wine needs a display for the
# window: an Xvfb of the script's own, ended at the end with Wine's server.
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
ensure_packages "${WINDOWS_PACKAGES[@]}" "${WINDOW_BENCH_PACKAGES[@]}"
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target bench_write_export >/dev/null
cmake --preset windows >/dev/null
cmake --build --preset windows --target bench_window_windows >/dev/null
bench=$PWD/build-windows/bin/bench_window_windows.exe

work=$(mktemp -d)
xvfb=
cleanup() {
  "${wineserver:-/usr/lib/wine/wineserver}" -k </dev/null >/dev/null 2>&1 || true
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# A display of its own: Xvfb picks a free number and writes it to fd 3.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" </dev/null \
  >/dev/null 2>&1 &
xvfb=$!
for ((try = 0; try < 100; try++)); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb startet nicht" >&2; exit 1; }
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb gibt keine Anzeige an" >&2; exit 1; }
export DISPLAY=:$(tr -d '\n' <"$work/display")

# Wine's session starts on this display; its server goes in cleanup.
. tests/windows/wine_session.sh
trap cleanup EXIT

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
