# Sourced by the scripts that run the Windows build under Wine (from the
# repository's top folder): Wine in a prefix of its own in
# build-windows/wine/, with one persistent server until the script ends,
# and an X display of its own (Xvfb) for the windows the programs show, so
# that neither the user's desktop nor another run's windows take part.
# Its background processes start here with their streams on /dev/null, so
# that none holds a pipe of a later command open, and end at the script's
# exit, whatever ended it: the server first, then the display, by its
# process id (end_wine_session; a script with an EXIT trap of its own calls
# it there). The display is a child of the script, so a script waits for
# its own children by their ids: a bare `wait` would wait for it too.
# The user locales come from build-windows/wine/locale, since Wine takes
# the user's locale from LANG only where that locale exists;
# tests/windows/wine.sh ($wine) starts each program with them.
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

xvfb_pid=
end_wine_session() {
  "$wineserver" -k </dev/null >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
  fi
}
trap end_wine_session EXIT
# A signal ends the script through its exit, and so through the cleanup.
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# Xvfb picks a free display itself and writes its number once it takes
# clients (-displayfd).
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" </dev/null \
  >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$display_file" ] || ! kill -0 "$xvfb_pid" 2>/dev/null && break
  sleep 0.1
done
display=$(cat "$display_file")
rm -f "$display_file"
if [ -z "$display" ]; then
  echo "Xvfb hat kein Display geöffnet" >&2
  exit 1
fi
export DISPLAY=:$display

"$wineserver" -p </dev/null >/dev/null 2>&1
"$wine" wineboot -i </dev/null >/dev/null 2>&1
# No window manager runs on the display: Wine places its windows itself
# (unmanaged) instead of waiting up to a second at every hide for a manager
# that never answers.
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
