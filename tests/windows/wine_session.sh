# Sourced by the scripts that run the Windows build under Wine (from the
# repository's top folder): Wine in a prefix of its own in
# build-windows/wine/, with one persistent server until the script ends.
# Its background processes start here with their streams on /dev/null, so
# that none holds a pipe of a later command open. The user locales come
# from build-windows/wine/locale, since Wine takes the user's locale from
# LANG only where that locale exists; tests/windows/wine.sh ($wine) starts
# each program with them.
wine_dir=$PWD/build-windows/wine
export WINEPREFIX=$wine_dir/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export TABWERK_WINE_LOCPATH=$wine_dir/locale
wine=$PWD/tests/windows/wine.sh
wineserver=/usr/lib/wine/wineserver

mkdir -p "$TABWERK_WINE_LOCPATH" "$WINEPREFIX"
for locale in de_DE en_US; do
  [ -d "$TABWERK_WINE_LOCPATH/$locale.UTF-8" ] ||
    localedef -i "$locale" -f UTF-8 "$TABWERK_WINE_LOCPATH/$locale.UTF-8"
done

"$wineserver" -p </dev/null >/dev/null 2>&1
trap '"$wineserver" -k </dev/null >/dev/null 2>&1 || true' EXIT
"$wine" wineboot -i </dev/null >/dev/null 2>&1
