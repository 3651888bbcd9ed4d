#!/usr/bin/env bash
# The zip a Windows player gets, unpacked into a fresh folder and started under Wine (in Xvfb, with Mesa's
# software renderer): karom.exe --version answers; a start logs the very start-up block the Linux program
# logs, shows the main menu as the Linux program shows it, a key press moves the menu's cursor, and F10
# ends the program with status 0 and the high-score table saved beside it (a folder the player may write
# to is a portable install).
# Arguments: the Windows build folder (with the zip) and the Linux build folder.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/../../../scripts/wine.sh"
eval "lib_$(declare -f cleanup)"
cleanup() { lib_cleanup; wine_stop; }

WINDOWS_BUILD=$RUN_DIR
RUN_DIR=$BUILD_DIR/karom  # the Linux program's run folder, which copy_run_folder copies
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$WINDOWS_BUILD/CMakeCache.txt")
zip="$WINDOWS_BUILD/karom-$version-windows-x64.zip"
[ -f "$zip" ] || fail "no $(basename "$zip") in $WINDOWS_BUILD"
unzip -q "$zip" -d "$WORK_DIR/unpacked" || fail "the zip does not unpack"
game="$WORK_DIR/unpacked/karom-$version-windows-x64"
for file in karom.exe karom.ini README.txt sounds/sounds.txt textures/fonts/emulator.txt shaders/pixel.txt; do
  [ -f "$game/$file" ] || fail "the zip lacks $file"
done
for library in libsdl2 enet libsndfile libogg libvorbis flac opus mpg123 lame libpng1.6 zlib libjpeg-turbo \
  mingw-w64 gcc-runtime; do
  [ -n "$(ls -A "$game/licenses/$library" 2>/dev/null)" ] || fail "the zip lacks the licence of $library"
done
[ ! -e "$game/licenses/googletest" ] || fail "the zip ships the licence of googletest, which karom.exe does not contain"
[ -z "$(find "$game" -name '*_tests.exe' -o -name log.txt -o -name highscore.data)" ] ||
  fail "test programs, a log or a high-score table are in the zip"

answer=$(wine_run "$game/karom.exe" --version | tr -d '\r') || fail "karom.exe --version exited with $?"
[ "$answer" = "Karom $version.0" ] || fail "karom.exe --version printed \"$answer\""
[ ! -e "$game/log.txt" ] || fail "--version wrote a log"

export SDL_AUDIODRIVER=dummy
# The live menu's logo flickers at random and its glow breathes, so two screenshots of it are never the
# same; what must be the same is what a player reads: the texts and the cursor where the Linux program
# puts them (ink within one pixel), and a logo as bright.
# The pixels of the logo's box whose brightest channel reaches a quarter.
lit_pixels() {
  convert "$SHOT_DIR/$1.png" -crop 400x260+120+40 +repage -separate -evaluate-sequence max -threshold 25% \
    -format "%[fx:round(mean*w*h)]" info:
}
compare_with_linux_menu() {
  local mismatch lit_linux lit_windows
  mismatch=$(ink_mismatch linux_menu 0,300 640x180 windows_menu 0,300)
  [ "$mismatch" -le 40 ] || fail "the menu's texts differ from the Linux program's by $mismatch ink pixels"
  lit_linux=$(lit_pixels linux_menu)
  lit_windows=$(lit_pixels windows_menu)
  [ $((lit_windows * 10)) -ge $((lit_linux * 8)) ] && [ $((lit_windows * 10)) -le $((lit_linux * 12)) ] ||
    fail "the logo lights $lit_windows pixels, the Linux program's $lit_linux"
}
shipped_start_up() {  # the log from its first line to the end of the GL block
  log_lines | awk '{print} /^KEX GL: Scene Engine initialized!$/ {getline; print; exit}'
}

# The Linux program's start-up block and main menu, for comparison.
copy_run_folder
start_karom
find_window
wait_for_log_line 'Creating Shader: "flowers"'
wait_for_screen linux_menu "the Linux main menu" menu_with_cursor_at 0
retake_without_ghosts linux_menu
linux_start_up=$(shipped_start_up)
press_key_until_exit F10
[ "$KAROM_STATUS" -eq 0 ] || fail "the Linux program ended with status $KAROM_STATUS"

# The Windows program from the unpacked zip.
KAROM_PROGRAM="$game/karom.exe"
KAROM_LAUNCH=("$KAROM_WINE")
LOG_FILE="$game/log.txt"
start_karom
find_window
wait_for_log_line 'Creating Shader: "flowers"' 120
windows_start_up=$(shipped_start_up)
diff <(grep -v '^Command line argument: ' <<<"$linux_start_up") \
  <(grep -v '^Command line argument: ' <<<"$windows_start_up") >"$WORK_DIR/start_up.diff" ||
  fail "the start-up block differs from the Linux program's: $(cat "$WORK_DIR/start_up.diff")"
grep -qx 'Command line argument: .*karom\.exe' <<<"$windows_start_up" ||
  fail "the start-up block does not name karom.exe as the command line argument"

wait_for_screen windows_menu "the Windows main menu" menu_with_cursor_at 0
retake_without_ghosts windows_menu
compare_with_linux_menu

press_until Down windows_menu_down "the cursor on the second item" menu_with_cursor_at 1
press_key_until_exit F10
expect_orderly_shutdown
default_high_scores >"$WORK_DIR/default_table"
cmp -s "$game/data/highscore.data" "$WORK_DIR/default_table" ||
  fail "data\\highscore.data beside karom.exe is not the saved table"
echo "PASS"
