#!/usr/bin/env bash
# Screenshots of the Windows window under Wine, for the developer's eye; no
# test looks at them. On an X display of its own (tests/windows/wine_session.sh)
# ZARN_Tabwerk.exe of the Windows build starts on a big export (250 series x
# 65,000 time points earliest first, written by the Linux build's
# bench_write_export), set to save .xlsx with a chart, the longest of its
# runs (about two seconds under Wine); "Konvert" is clicked, and the
# pictures show
#   hauptfenster_lauf.png    the main window during the run: the log, the
#                            status line with its progress bar, "Datei" and
#                            "Konvert" disabled (a warning says so when the
#                            run had ended before the picture was taken)
#   hauptfenster_fertig.png  the main window once the run has ended
#   optionen.png             the options dialog
# The window is found, clicked and closed by tests/windows/window_probe.exe;
# the pictures are cut out of the display's (xwd, ImageMagick's convert,
# installed when missing). The program runs from a copy in a temporary
# folder, which takes its settings file and the workbook and is removed at
# the end.
#
# Usage: tools/windows_screenshots.sh [FOLDER]   (build-windows/screenshots by default)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build-windows/screenshots}")

. tools/packages.sh
ensure_packages "${WINDOWS_PACKAGES[@]}" "${SCREENSHOT_PACKAGES[@]}"
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target bench_write_export >/dev/null
cmake --preset windows -Wno-dev >/dev/null
cmake --build --preset windows >/dev/null
probe_exe=$PWD/build-windows/bin/window_probe.exe

. tests/windows/wine_session.sh
work=$(mktemp -d)
trap 'end_wine_session; rm -rf "$work"' EXIT
cp build-windows/bin/ZARN_Tabwerk.exe "$work/"
build/bin/bench_write_export 250 65000 alt "$work/gross.csv"
printf '[Allgemein]\r\nDateiformat=xlsx\r\nDiagramm=1\r\n' >"$work/ZARN_Tabwerk.ini"
mkdir -p "$out"

export LANG=de_DE.UTF-8
unset LC_ALL
probe() { "$wine" "$probe_exe" "$@" </dev/null; }
# shot NAME PROBE_OUTPUT: the window whose place the probe printed (its
# second line), as NAME.png.
shot() {
  local left top width height
  read -r left top width height < <(sed -n 2p <<<"$2" | tr -d '\r')
  xwd -root -silent | convert xwd:- -crop "${width}x${height}+${left}+${top}" +repage \
    "$out/$1.png"
  echo "$out/$1.png"
}

(cd "$work" && exec "$wine" ZARN_Tabwerk.exe gross.csv </dev/null >/dev/null 2>&1) &
window=$!

# "Konvert" (103) clicked; once it is disabled the run is under way, and a
# moment later the log and the progress bar have moved.
main=$(probe TfrmZarnKonv "ZARN_Tabwerk (Version " 120 click:103 disabled:103)
sleep 0.7
shot hauptfenster_lauf "$main"
probe TfrmZarnKonv "ZARN_Tabwerk" 0 disabled:103 >/dev/null 2>&1 ||
  echo "Warnung: der Lauf war schon zu Ende, hauptfenster_lauf.png zeigt sein Ende" >&2
probe TfrmZarnKonv "ZARN_Tabwerk" 600 enabled:103 >/dev/null
sleep 0.5
shot hauptfenster_fertig "$main"

# "Optionen" (104), the dialog shot and closed as by its close box, then
# the main window closed.
probe TfrmZarnKonv "ZARN_Tabwerk" 10 click:104 >/dev/null
options=$(probe '#32770' Optionen 30)
sleep 0.5
shot optionen "$options"
probe '#32770' Optionen 10 close >/dev/null
probe TfrmZarnKonv "ZARN_Tabwerk" 10 close >/dev/null
wait "$window"
