#!/usr/bin/env bash
# The Windows build's unit tests under Wine: every program listed in
# BUILD_DIR/unit_tests.txt (with the LANG its test main pins, which Wine
# turns into the program's user locale) runs once, as one process, all of
# them at the same time, but for those marked "windows": they show windows
# on the one display, where Wine has one foreground window for all, so they
# run one after another, beside the others. Each is judged by its own XML
# report (--gtest_output), not by its exit status: Wine may fail a program
# that passed at its exit. Nothing is run twice. A program that hangs is
# ended after five minutes, far beyond the seconds each takes, and leaves
# no report.
#
# Runs in the prefix, with the server and on the display of
# tests/windows/test_under_wine.sh.
# Usage: tests/windows/run_unit_tests.sh WINE BUILD_DIR
set -euo pipefail
wine=$1
build_dir=$(realpath "$2")
reports=$build_dir/unit_test_reports
rm -rf "$reports"
mkdir -p "$reports"

# run PROGRAM LANG: one program, its report and output NAME.xml and NAME.log.
run() {
  local name
  name=$(basename "$1" .exe)
  # The report goes where the program starts, so that its path is a
  # relative one Windows takes as it is.
  (cd "$reports" && LANG=$2 LC_ALL= exec timeout --kill-after=10s 300s \
    "$wine" "$1" --gtest_output="xml:$name.xml" </dev/null >"$name.log" 2>&1) || true
}

pids=()
names=()
window_programs=()
while read -r program lang shows; do
  names+=("$(basename "$program" .exe)")
  if [ "$shows" = windows ]; then
    window_programs+=("$program" "$lang")
  else
    run "$program" "$lang" &
    pids+=($!)
  fi
done <"$build_dir/unit_tests.txt"
(
  set -- "${window_programs[@]}"
  while [ $# -gt 0 ]; do
    run "$1" "$2"
    shift 2
  done
) &
pids+=($!)

for pid in "${pids[@]}"; do
  wait "$pid" || true
done

tests/windows/check_test_reports.py "$reports" "${names[@]}"
