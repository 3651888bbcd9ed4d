# Sourced: runs Windows programs under Wine in a fresh prefix of their own, removed on exit.
#   wine_run PROGRAM.exe ARGUMENTS...   (its exit status is wine_run's)
#   program=$(windows_program_or_skip BUILD_DIR NAME.exe) || exit   (for the Linux build's tests)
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

# The Windows build's program NAME.exe beside the Linux build BUILD_DIR: in KAROM_WINDOWS_RUN_DIR, by
# default BUILD_DIR/windows/karom. Without it a test is skipped (status 77, ctest's skip code), or fails
# when KAROM_WINDOWS_REQUIRED is set (the build made a Windows build, so it must be there).
windows_program_or_skip() {
  local program="${KAROM_WINDOWS_RUN_DIR:-$1/windows/karom}/$2"
  if [ -f "$program" ]; then
    echo "$program"
  elif [ -n "${KAROM_WINDOWS_REQUIRED:-}" ]; then
    echo "FAIL: the Windows build has no $program" >&2
    return 1
  else
    echo "SKIP: no Windows build at $program" >&2
    return 77
  fi
}
