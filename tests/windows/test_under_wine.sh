#!/usr/bin/env bash
# The Windows build under Wine: builds tabwerk-convert.exe, ZARN_Tabwerk.exe
# and the unit tests with the preset "windows", checks what both import, runs
# the unit tests (tests/windows/run_unit_tests.sh) with the window's, whose
# workbooks must equal the Linux build's, and converts with the
# converter beside the Linux build LINUX_CONVERT: every golden case and both
# examples (byte identity, tests/identity/compare_conversions.py), and the
# cases only Windows has; then makes the package and checks it.
#
# Wine runs as tests/windows/wine_session.sh sets it up, before the build.
#
# LINUX_CONVERT's build folder (the one above its bin/) must hold the Linux
# tests too: the version resources are compared with its version blocks.
#
# Usage: tests/windows/test_under_wine.sh LINUX_CONVERT
set -euo pipefail
cd "$(dirname "$0")/../.."
linux_convert=$(realpath "$1")

. tests/windows/wine_session.sh

cmake --preset windows >/dev/null
cmake --build --preset windows
exe=$PWD/build-windows/bin/tabwerk-convert.exe

echo "Windows: Importe prüfen ..."
objdump=x86_64-w64-mingw32-objdump
# Each program may import the system DLLs that it calls, and nothing else:
# platform/ calls kernel32 and shell32, and version.dll for the version
# functions, which only the window's caption reads; the window adds the
# windowing, drawing, common controls and OLE.
check_imports() {
  local program=$1 allowed=$2 headers imports unexpected
  headers=$("$objdump" -p "$program")
  grep -q 'Magic.*PE32+' <<<"$headers" || { echo "$program ist keine 64-Bit-Datei" >&2; exit 1; }
  imports=$(sed -n 's/^\tDLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z' | sort)
  unexpected=$(grep -vxE "$allowed" <<<"$imports" || true)
  if [ -n "$unexpected" ]; then
    echo "$program importiert mehr als System-DLLs: $unexpected" >&2
    exit 1
  fi
}
converter_dlls='kernel32\.dll|msvcrt\.dll|shell32\.dll|version\.dll'
check_imports "$exe" "$converter_dlls"
check_imports build-windows/bin/ZARN_Tabwerk.exe \
  "$converter_dlls|user32\.dll|gdi32\.dll|comctl32\.dll|comdlg32\.dll|ole32\.dll"

echo "Windows: Unit-Tests unter Wine ..."
tests/windows/run_unit_tests.sh "$wine" build-windows
# The window's test kept the workbooks its "Konvert" saved, where the unit
# tests ran.
tests/windows/compare_window_workbooks.py "$linux_convert" \
  build-windows/unit_test_reports/fenster

echo "Windows: Umwandlungen unter Wine mit denen der Linux-Fassung vergleichen ..."
for lang in de_DE.UTF-8 en_US.UTF-8; do
  tests/identity/compare_conversions.py --inputs golden,examples --lang "$lang" \
    --new-wrapper "$wine" --line-ends-alike "$linux_convert" "$exe"
done

echo "Windows: Pfade, Dateinamen und Speicherfehler unter Wine ..."
tests/windows/windows_cases.sh "$wine" "$exe" "$linux_convert" "$PWD/build-windows/bin/hold_file.exe"

# The programs' version resources and icon, beside the Linux build's version
# blocks.
echo "Windows: Versionsressourcen und Symbol unter Wine prüfen ..."
cmake --build --preset windows --target version_resource_checks
diff <("$linux_convert" --version) <("$wine" "$exe" --version | tr -d '\r')
tests/windows/check_version_resources.py --wine "$wine" \
  --probe build-windows/tests/windows/version_probe.exe \
  --program "$exe" build-windows/bin/ZARN_Tabwerk.exe \
  --fixtures build-windows/tests/windows/version_fixtures --icon cli/tabwerk-convert.ico \
  --linux-build "$(dirname "$(dirname "$linux_convert")")"

# The package as users get it: made, unpacked into a fresh folder and run
# from there (tests/windows/check_package.py).
echo "Windows: Paket bauen, entpacken und unter Wine prüfen ..."
cmake --build --preset windows --target package >/dev/null
tests/windows/check_package.py --wine "$wine" --linux-convert "$linux_convert" \
  --build build-windows --probe build-windows/bin/window_probe.exe
