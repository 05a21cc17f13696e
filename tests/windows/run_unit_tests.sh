#!/usr/bin/env bash
# The Windows build's unit tests under Wine: every program listed in
# BUILD_DIR/unit_tests.txt (with the LANG its test main pins, which Wine
# turns into the program's user locale) runs once, as one process, all of
# them at the same time. Each is judged by its own XML report
# (--gtest_output), not by its exit status: Wine may fail a program that
# passed at its exit. Nothing is run twice. A program that hangs is ended
# after five minutes, far beyond the seconds each takes, and leaves no
# report.
#
# Runs in the prefix and with the server of tests/windows/test_under_wine.sh.
# Usage: tests/windows/run_unit_tests.sh WINE BUILD_DIR
set -euo pipefail
wine=$1
build_dir=$(realpath "$2")
reports=$build_dir/unit_test_reports
rm -rf "$reports"
mkdir -p "$reports"

pids=()
names=()
while read -r program lang; do
  name=$(basename "$program" .exe)
  names+=("$name")
  # The report goes where the program starts, so that its path is a
  # relative one Windows takes as it is.
  (cd "$reports" && LANG=$lang LC_ALL= exec timeout --kill-after=10s 300s \
    "$wine" "$program" --gtest_output="xml:$name.xml" </dev/null >"$name.log" 2>&1) &
  pids+=($!)
done <"$build_dir/unit_tests.txt"

for pid in "${pids[@]}"; do
  wait "$pid" || true
done

tests/windows/check_test_reports.py "$reports" "${names[@]}"
