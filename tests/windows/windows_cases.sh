#!/usr/bin/env bash
# The cases only Windows has, with tabwerk-convert.exe under Wine: paths
# with "\" and a drive letter (the target folder with and without a
# trailing "\"), a relative path, file names outside Windows-1252 as input
# and target, a read-only target and a target folder that does not exist.
# A workbook written under Wine must be the Linux build's byte for byte.
#
# Usage: tests/windows/windows_cases.sh WINE EXE LINUX_CONVERT
set -euo pipefail
wine=$1 exe=$2 linux_convert=$3
project=$(cd "$(dirname "$0")/../.." && pwd)
export LANG=de_DE.UTF-8
unset LC_ALL LC_TIME

work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FEHLER: $*" >&2
  failures=$((failures + 1))
}

# The Windows form of a path of this machine: Wine's drive Z: is "/".
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# Runs the .exe with the arguments given; its exit status in $status and
# both streams in $work/streams.txt.
run_exe() {
  status=0
  "$wine" "$exe" "$@" >"$work/streams.txt" 2>&1 </dev/null || status=$?
}

# expect_same_workbook CASE WINDOWS_FILE INPUT: the file the .exe wrote is
# the one the Linux build makes of INPUT.
expect_same_workbook() {
  local linux_out=$work/linux/$1
  mkdir -p "$linux_out"
  "$linux_convert" -o "$linux_out" "$3" >/dev/null
  local name
  name=$(basename "${3%.*}").xls
  if [ ! -f "$2" ]; then
    fail "$1: $2 fehlt ($(cat "$work/streams.txt"))"
  elif ! cmp -s "$2" "$linux_out/$name"; then
    fail "$1: $2 ist nicht die Arbeitsmappe der Linux-Fassung"
  fi
}

# Unicode file names: "Ω" is outside Windows-1252, "ß" inside.
unicode=$work/Messung_Ω_Außen.csv
cp "$project/examples/beispiel.csv" "$unicode"
mkdir "$work/unicode"
run_exe -o "$(windows_path "$work/unicode")" "$(windows_path "$unicode")"
[ "$status" -eq 0 ] || fail "Unicode-Name: Exit-Status $status"
expect_same_workbook unicode "$work/unicode/Messung_Ω_Außen.xls" "$unicode"

# Drive letter and "\", the target folder with a trailing "\".
mkdir "$work/laufwerk"
run_exe -o "$(windows_path "$work/laufwerk")\\" "$(windows_path "$project/examples/beispiel.csv")"
[ "$status" -eq 0 ] || fail "Laufwerk: Exit-Status $status"
expect_same_workbook laufwerk "$work/laufwerk/beispiel.xls" "$project/examples/beispiel.csv"

# A relative path with "\" from the current folder.
mkdir -p "$work/relativ/quelle" "$work/relativ/ziel"
cp "$project/examples/beispiel.csv" "$work/relativ/quelle/"
(cd "$work/relativ" && run_exe -o ziel 'quelle\beispiel.csv' && exit "$status") ||
  fail "relativer Pfad: Exit-Status $?"
expect_same_workbook relativ "$work/relativ/ziel/beispiel.xls" "$project/examples/beispiel.csv"

# A read-only target is refused and stays as it was, with nothing beside it.
target=$work/laufwerk/beispiel.xls
cp "$target" "$work/vorher.xls"
chmod a-w "$target"
run_exe -o "$(windows_path "$work/laufwerk")" "$(windows_path "$project/examples/messung.csv")" \
  "$(windows_path "$project/examples/beispiel.csv")"
[ "$status" -eq 1 ] || fail "schreibgeschützt: Exit-Status $status statt 1"
grep -q "^xls-Datei nicht gespeichert" "$work/streams.txt" ||
  fail "schreibgeschützt: nicht als ungespeichert gemeldet ($(cat "$work/streams.txt"))"
cmp -s "$target" "$work/vorher.xls" || fail "schreibgeschützt: die Arbeitsmappe hat sich geändert"
left=$(cd "$work/laufwerk" && ls -A | sort | tr '\n' ' ')
[ "$left" = "beispiel.xls messung.xls " ] || fail "schreibgeschützt: im Ziel liegen: $left"

# A target folder that does not exist: not saved, nothing made.
run_exe -o "$(windows_path "$work/fehlt")" "$(windows_path "$project/examples/beispiel.csv")"
[ "$status" -eq 1 ] || fail "fehlendes Ziel: Exit-Status $status statt 1"
[ ! -e "$work/fehlt" ] || fail "fehlendes Ziel: der Ordner wurde angelegt"

if [ "$failures" -ne 0 ]; then
  echo "$failures Windows-Fälle fehlgeschlagen" >&2
  exit 1
fi
echo "Windows-Fälle unter Wine: alle bestanden"
