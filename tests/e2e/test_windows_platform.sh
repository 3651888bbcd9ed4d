#!/usr/bin/env bash
# The Windows build's platform layer under Wine: a save killed between writing the new file and
# moving it over the old one leaves the old file whole, in a folder named "Zoë" too, and a finished
# save replaces it; a program folder the player may write to is a portable install, one they may
# not write to sends the files to %APPDATA%\Karom and %LOCALAPPDATA%\Karom. Skipped without a
# Windows build (KAROM_WINDOWS_RUN_DIR, default windows/karom in the build folder) unless
# KAROM_WINDOWS_REQUIRED is set.
set -euo pipefail
BUILD_DIR=$(realpath "$2")

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# shellcheck source=scripts/wine.sh
source "$(dirname "$0")/../../scripts/wine.sh"
trap wine_stop EXIT
probe=$(windows_program_or_skip "$BUILD_DIR" karom_platform_probe.exe) || exit

# Wine runs as "nobody", so that a folder of root's is one the player may not write to (root may
# write anywhere); its prefix and the player's folders belong to nobody.
work=$(mktemp -d "${TMPDIR:-/tmp}/karom_windows.XXXXXX")
trap 'rm -rf "$work"; wine_stop' EXIT
chmod 755 "$work"
mkdir -p "$work/home" "$work/portable" "$work/installed" "$work/Zoë"
cp "$probe" "$work/portable/"
cp "$probe" "$work/installed/"
as_player=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody "$work/home" "$work/portable" "$work/Zoë"
  as_player=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
else
  chmod a-w "$work/installed"
fi
run() {
  "${as_player[@]}" env HOME="$work/home" WINEPREFIX="$work/home/wine" "$KAROM_WINE" "$@" 2>>"$work/wine.txt" |
    tr -d '\r'
}

# Paths: the portable folder keeps the files, the installed one sends them to the user's folders.
portable=$(run "$work/portable/karom_platform_probe.exe" paths)
grep -qx 'portable 1' <<<"$portable" || fail "a writable program folder is not portable: $portable"
installed=$(run "$work/installed/karom_platform_probe.exe" paths)
grep -qx 'portable 0' <<<"$installed" || fail "a read-only program folder counts as portable: $installed"
grep -Eqx 'state C:/users/[^/]+/AppData/Local/Karom' <<<"$installed" || fail "the log folder is not %LOCALAPPDATA%\\Karom: $installed"
grep -Eqx 'data C:/users/[^/]+/AppData/Roaming/Karom' <<<"$installed" || fail "the data folder is not %APPDATA%\\Karom: $installed"
grep -Eqx 'config C:/users/[^/]+/AppData/Roaming/Karom' <<<"$installed" || fail "the settings folder is not %APPDATA%\\Karom: $installed"
[ -z "$(find "$work/installed" "$work/portable" -name '*.tmp')" ] || fail "the writability test left a file behind"

# Saves, in an ASCII and a non-ASCII folder.
for folder in portable Zoë; do
  table="$work/$folder/highscore.data"
  printf 'the old table' >"$table"
  [ "$(id -u)" -ne 0 ] || chown nobody "$table"
  run "$work/portable/karom_platform_probe.exe" save "Z:$table" "the new table" --killed-before-replace >/dev/null || true
  [ "$(cat "$table")" = "the old table" ] || fail "a save killed before replacing changed the old table in $folder"
  [ "$(cat "$table.new")" = "the new table" ] || fail "the killed save had not written its new file in $folder"
  answer=$(run "$work/portable/karom_platform_probe.exe" save "Z:$table" "the new table")
  [ "$answer" = replaced ] || fail "a save failed in $folder: $answer $(cat "$work/wine.txt")"
  [ "$(cat "$table")" = "the new table" ] && [ ! -e "$table.new" ] || fail "a finished save did not replace the table in $folder"
done
echo "PASS"
