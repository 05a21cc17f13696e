# Sourced by ./run and ./test: installs the Debian packages that are missing.

# ensure_packages PACKAGE...
ensure_packages() {
  local missing=()
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installiere fehlende Pakete: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
}

# The packages every build needs.
# qt6-translations-l10n gives Qt's own dialogs their German texts; fonts-liberation2
# stands in, with the same metrics, for the fonts the window asks for; zlib1g-dev
# deflates the .xlsx container, and unzip is one of the readers that test it.
BUILD_PACKAGES=(cmake ninja-build g++ libgtest-dev libbenchmark-dev
                qt6-base-dev qt6-translations-l10n fonts-liberation2 zlib1g-dev unzip)

# What tools/fuzz.sh needs beyond a build: clang and its libFuzzer and
# sanitizer runtimes.
FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)

# What ./test needs to read the .xlsx workbooks back: openpyxl (Debian's Python),
# and poppler-utils for the text of LibreOffice's PDF of a chart sheet.
XLSX_TEST_PACKAGES=(python3-openpyxl poppler-utils)

# What the benchmarks need beyond a build: libxlsxwriter, the yardstick the
# .xlsx writer is measured against (bench/bench_xlsx_writer.cpp); never
# linked into the programs.
BENCH_PACKAGES=(libxlsxwriter-dev)

# ensure_locale NAME: generates the locale NAME (say de_DE.UTF-8) where the
# system lacks it, so that the tests of the user's language see the texts a
# German user sees.
ensure_locale() {
  local name=$1
  local normalized
  normalized=$(echo "$name" | sed 's/UTF-8$/utf8/')
  locale -a 2>/dev/null | grep -qx "$normalized" && return 0
  ensure_packages locales
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" localedef -i "${name%%.*}" -f UTF-8 "$name"
}

# What the Windows build and its tests under Wine need: MinGW-w64 with the
# POSIX thread model and its zlib, GoogleTest's sources (googletest) for the
# unit tests, Debian's 64-bit Wine, and the locale sources from which the
# tests make the user locales Wine reads; pefile reads the program file's
# resources back; Xvfb is the X display of the run's windows.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest wine64 locales
                  python3-pefile xvfb)
# What tools/windows_screenshots.sh needs beyond the Windows tests: xwd
# (x11-apps) takes the display's picture, ImageMagick cuts out a window.
SCREENSHOT_PACKAGES=(x11-apps imagemagick)
