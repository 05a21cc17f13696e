#!/usr/bin/env bash
# The cases only Windows has, with tabwerk-convert.exe under Wine: paths
# with "\" and a drive letter (the target folder with and without a
# trailing "\"), a relative path, UNC and long ("\\?\") paths, file names
# outside Windows-1252 as input and target, an export that is its own
# target under another path or in other letter case, device names as
# input, a merge by Windows paths and its usage errors, a read-only
# target, a target another program holds open (held to the end, or only
# for a moment), a folder in the target's place and a target folder that
# does not exist. A workbook written under Wine must be the Linux build's byte for
# byte; log and standard error read as the Linux build's tests (tests/cli)
# expect them, with CR LF read as LF.
#
# The UNC paths lead to the share \\localhost\tabwerk, which Wine takes
# from the link dosdevices/unc/localhost/tabwerk of its prefix: made here
# for the work folder and removed again.
#
# Usage: tests/windows/windows_cases.sh WINE EXE LINUX_CONVERT HOLD_FILE
set -euo pipefail
wine=$1 exe=$2 linux_convert=$3 hold_file=$4
project=$(cd "$(dirname "$0")/../.." && pwd)
export LANG=de_DE.UTF-8
unset LC_ALL LC_TIME

work=$(mktemp -d)
share=$WINEPREFIX/dosdevices/unc/localhost/tabwerk
cleanup() {
  # A hold that a failed case left open ends at its release mark.
  touch "$work/frei"
  wait
  rm -f "$share"
  chmod -R u+w "$work"
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$(dirname "$share")"
ln -sfn "$work" "$share"
failures=0

fail() {
  echo "FEHLER: $*" >&2
  failures=$((failures + 1))
}

# The Windows form of a path of this machine: Wine's drive Z: is "/".
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
# The same path through the share: PATH must lie in $work.
unc_path() {
  local inside=${1#"$work"}
  printf '\\\\localhost\\tabwerk%s' "${inside//\//\\}"
}

# Runs the .exe with the arguments given, for 60 seconds at most; its exit
# status in $status, standard output and error in $work/out.txt and
# $work/err.txt with CR LF as LF. The converter writes a log line or a
# message in every run, so an end with status 1 and both streams empty is
# Wine's, which on a very busy machine now and then fails to start a program
# so: such a start is made once more.
run_exe() {
  local attempt
  for attempt in 1 2; do
    status=0
    timeout 60 "$wine" "$exe" "$@" >"$work/out.raw" 2>"$work/err.raw" </dev/null || status=$?
    [ "$status" -eq 1 ] && [ ! -s "$work/out.raw" ] && [ ! -s "$work/err.raw" ] || break
  done
  tr -d '\r' <"$work/out.raw" >"$work/out.txt"
  tr -d '\r' <"$work/err.raw" >"$work/err.txt"
}
streams() { cat "$work/out.txt" "$work/err.txt"; }

# expect_run CASE STATUS OUT ERR: the last run exited with STATUS and wrote
# exactly OUT and ERR.
expect_run() {
  [ "$status" -eq "$2" ] || fail "$1: Exit-Status $status statt $2"
  printf '%s' "$3" | cmp -s - "$work/out.txt" || fail "$1: Standardausgabe: $(cat "$work/out.txt")"
  printf '%s' "$4" | cmp -s - "$work/err.txt" || fail "$1: Standardfehler: $(cat "$work/err.txt")"
}

# expect_not_saved CASE TARGET REASON: TARGET was not saved for REASON,
# which the log has right before "xls-Datei nicht gespeichert.".
expect_not_saved() {
  local reason="Datei \"$2\" kann nicht gespeichert werden: $3"
  expect_run "$1" 1 $'\nStart ...\n'"$reason"$'\nxls-Datei nicht gespeichert.\nfertig.\n' \
    "$reason"$'\n'
}

# expect_unreadable CASE SOURCE REASON: SOURCE was not read for REASON.
expect_unreadable() {
  local reason="Datei \"$2\" kann nicht gelesen werden: $3"
  expect_run "$1" 1 \
    $'\nStart ...\n'"$reason"$'\nDatenquelle kann nicht gelesen werden. (mit anderem Programm schon auf ?\n' \
    $'Datenquelle kann nicht gelesen werden.\n\nIst sie durch ein anderes Programm schon auf ?\n'"$reason"$'\n'
}

# expect_listing CASE FOLDER NAMES: FOLDER holds exactly NAMES (sorted, each
# followed by a blank), no hidden temporary among them.
expect_listing() {
  local left
  left=$(cd "$2" && ls -A | sort | tr '\n' ' ')
  [ "$left" = "$3" ] || fail "$1: im Ziel liegen: $left"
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
    fail "$1: $2 fehlt ($(streams))"
  elif ! cmp -s "$2" "$linux_out/$name"; then
    fail "$1: $2 ist nicht die Arbeitsmappe der Linux-Fassung"
  fi
}

# hold FILE RELEASE [MILLISECONDS]: hold_file.exe holds FILE open without
# sharing until RELEASE (a Windows path, wildcards allowed) matches, then
# MILLISECONDS more; returns once FILE is held (10 seconds at most).
hold() {
  rm -f "$work/bereit" "$work/frei"
  "$wine" "$hold_file" "$(windows_path "$1")" "$(windows_path "$work/bereit")" "$2" ${3:+"$3"} \
    </dev/null >/dev/null 2>"$work/hold.txt" &
  holder=$!
  for _ in $(seq 100); do
    [ -e "$work/bereit" ] && return 0
    kill -0 "$holder" 2>/dev/null || break
    sleep 0.1
  done
  fail "hold_file hält $1 nicht ($(cat "$work/hold.txt"))"
  return 1
}
# Ends the hold: at once, or by the release the hold waits for.
release() {
  touch "$work/frei"
  wait "$holder" || fail "hold_file: Exit-Status $? ($(cat "$work/hold.txt"))"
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
  fail "relativer Pfad: Exit-Status $? ($(streams))"
expect_same_workbook relativ "$work/relativ/ziel/beispiel.xls" "$project/examples/beispiel.csv"

# A read-only target is refused and stays as it was, with nothing beside it.
target=$work/laufwerk/beispiel.xls
cp "$target" "$work/vorher.xls"
chmod a-w "$target"
run_exe -o "$(windows_path "$work/laufwerk")" "$(windows_path "$project/examples/messung.csv")" \
  "$(windows_path "$project/examples/beispiel.csv")"
[ "$status" -eq 1 ] || fail "schreibgeschützt: Exit-Status $status statt 1"
grep -q "^xls-Datei nicht gespeichert" "$work/out.txt" ||
  fail "schreibgeschützt: nicht als ungespeichert gemeldet ($(streams))"
cmp -s "$target" "$work/vorher.xls" || fail "schreibgeschützt: die Arbeitsmappe hat sich geändert"
expect_listing schreibgeschützt "$work/laufwerk" "beispiel.xls messung.xls "

# UNC and long paths: the export and the target folder through the share,
# and as "\\?\" paths of the drive.
mkdir "$work/unc" "$work/lang"
cp "$project/examples/beispiel.csv" "$work/"
run_exe -o "$(unc_path "$work/unc")" "$(unc_path "$work/beispiel.csv")"
[ "$status" -eq 0 ] || fail "UNC-Pfad: Exit-Status $status ($(streams))"
expect_same_workbook unc "$work/unc/beispiel.xls" "$work/beispiel.csv"
expect_listing unc "$work/unc" "beispiel.xls "
run_exe -o "\\\\?\\$(windows_path "$work/lang")" "\\\\?\\$(windows_path "$work/beispiel.csv")"
[ "$status" -eq 0 ] || fail "langer Pfad: Exit-Status $status ($(streams))"
expect_same_workbook lang "$work/lang/beispiel.xls" "$work/beispiel.csv"

# An export named outside Windows-1252 whose own name is its target, the
# target folder given by other paths than the export's: told by the file's
# identity, and the export stays as it was.
mkdir "$work/selbst"
own=$work/selbst/Ω_m.xls
cp "$project/examples/beispiel.csv" "$own"
for folder in "$(windows_path "$work/selbst")" "z:${work}/selbst" "$(unc_path "$work/selbst")"; do
  run_exe -o "$folder" "$(windows_path "$own")"
  expect_not_saved "Datenquelle selbst in $folder" "$folder\\Ω_m.xls" \
    "sie ist die Datenquelle selbst"
done
cmp -s "$own" "$project/examples/beispiel.csv" || fail "Datenquelle selbst: sie hat sich geändert"
expect_listing "Datenquelle selbst" "$work/selbst" "Ω_m.xls "

# Windows names files without regard to letter case: the target m.xls of
# an export m.XLS is the export itself (on Linux another file beside it).
mkdir "$work/gross"
cp "$project/examples/beispiel.csv" "$work/gross/m.XLS"
run_exe -o "$(windows_path "$work/gross")" "$(windows_path "$work/gross/m.XLS")"
expect_not_saved "Datenquelle in anderer Schreibung" "$(windows_path "$work/gross")\\m.xls" \
  "sie ist die Datenquelle selbst"
cmp -s "$work/gross/m.XLS" "$project/examples/beispiel.csv" ||
  fail "Datenquelle in anderer Schreibung: sie hat sich geändert"
expect_listing "Datenquelle in anderer Schreibung" "$work/gross" "m.XLS "

# Device names are no regular files: refused at once, nothing read.
mkdir "$work/geraete"
for device in NUL CON COM1 AUX "\\\\.\\NUL" "$(windows_path "$work/geraete")\\nul"; do
  run_exe -o "$(windows_path "$work/geraete")" "$device"
  expect_unreadable "Gerät $device" "$device" "sie ist keine gewöhnliche Datei"
done
expect_listing Geräte "$work/geraete" ""

# A workbook another program holds open without sharing, as a spreadsheet
# holds an open one: held to the end, it is not replaced, and nothing is
# left beside it.
mkdir "$work/offen"
held=$work/offen/beispiel.xls
printf 'alte Mappe' >"$held"
if hold "$held" "$(windows_path "$work/frei")"; then
  run_exe -o "$(windows_path "$work/offen")" "$(windows_path "$project/examples/beispiel.csv")"
  release
  expect_not_saved "geöffnet" "$(windows_path "$held")" "sie ist in einem anderen Programm geöffnet"
fi
[ "$(cat "$held")" = "alte Mappe" ] || fail "geöffnet: die Arbeitsmappe hat sich geändert"
expect_listing geöffnet "$work/offen" "beispiel.xls "

# Held only for a moment, as a virus scanner or the indexer holds a file:
# released 100 ms after the new workbook's hidden file appears, the
# replacement is tried again and succeeds.
if hold "$held" "$(windows_path "$work/offen")\\.beispiel.xls.*" 100; then
  run_exe -o "$(windows_path "$work/offen")" "$(windows_path "$project/examples/beispiel.csv")"
  release
  [ "$status" -eq 0 ] || fail "kurz geöffnet: Exit-Status $status ($(streams))"
  expect_same_workbook "kurz geöffnet" "$held" "$project/examples/beispiel.csv"
fi
expect_listing "kurz geöffnet" "$work/offen" "beispiel.xls "

# A folder in the target's place stays with what it holds, and nothing is
# left beside it.
mkdir -p "$work/ordner/beispiel.xls"
touch "$work/ordner/beispiel.xls/darin"
run_exe -o "$(windows_path "$work/ordner")" "$(windows_path "$project/examples/beispiel.csv")"
expect_not_saved "Ordner als Ziel" "$(windows_path "$work/ordner")\\beispiel.xls" "Is a directory"
expect_listing "Ordner als Ziel" "$work/ordner" "beispiel.xls "
expect_listing "Ordner als Ziel" "$work/ordner/beispiel.xls" "darin "

# A target folder that does not exist: not saved, nothing made. The reason
# is the C runtime's text, in English whatever the user's language.
run_exe -o "$(windows_path "$work/fehlt")" "$(windows_path "$project/examples/beispiel.csv")"
expect_not_saved "fehlendes Ziel" "$(windows_path "$work/fehlt")\\beispiel.xls" \
  "No such file or directory"
[ ! -e "$work/fehlt" ] || fail "fehlendes Ziel: der Ordner wurde angelegt"

# A merge of exports given by Windows paths saves the Linux build's
# workbook. One export under a second path (another letter case, "/" for
# "\") is the same file given twice, and a name with a folder in it ("\"
# or a drive) is no name: usage errors, nothing saved.
mkdir -p "$work/merge" "$work/linux"
a=$(windows_path "$project/examples/beispiel.csv") b=$(windows_path "$project/examples/messung.csv")
run_exe --merge gesamt -o "$(windows_path "$work/merge")" "$a" "$b"
"$linux_convert" --merge gesamt -o "$work/linux" "$project/examples/beispiel.csv" \
  "$project/examples/messung.csv" >/dev/null
cmp -s "$work/merge/gesamt.xls" "$work/linux/gesamt.xls" ||
  fail "merge: gesamt.xls ist nicht die Arbeitsmappe der Linux-Fassung ($(streams))"
rm "$work/merge/gesamt.xls"
for args in "gesamt|$a|${a^^}" "gesamt|$a|${a//\\//}" 'ordner\gesamt|'"$a" 'C:gesamt|'"$a"; do
  IFS='|' read -r -a arguments <<<"$args"
  run_exe -o "$(windows_path "$work/merge")" --merge "${arguments[@]}"
  [ "$status" -eq 2 ] || fail "merge ${arguments[*]}: Exit-Status $status statt 2"
  grep -q 'tabwerk-convert --merge NAME' "$work/err.txt" || fail "merge ${arguments[*]}: $(streams)"
done
expect_listing "merge" "$work/merge" ""

if [ "$failures" -ne 0 ]; then
  echo "$failures Windows-Fälle fehlgeschlagen" >&2
  exit 1
fi
echo "Windows-Fälle unter Wine: alle bestanden"
