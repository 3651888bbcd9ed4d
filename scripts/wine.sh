# Sourced: runs Windows programs under Wine in a fresh prefix of their own, removed on exit.
#   wine_run PROGRAM.exe ARGUMENTS...   (its exit status is wine_run's)
# The prefix is made once per sourcing script; Wine's own messages are off (WINEDEBUG=-all) and it does
# not offer to install Mono or Gecko.
KAROM_WINE=$(command -v wine64 || echo /usr/lib/wine/wine64)
KAROM_WINESERVER=$(command -v wineserver64 || command -v wineserver || echo /usr/lib/wine/wineserver64)
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/karom_wine.XXXXXX")
export WINEPREFIX

wine_stop() {
  "$KAROM_WINESERVER" -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
}

wine_run() { "$KAROM_WINE" "$@"; }
