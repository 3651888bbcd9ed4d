#!/usr/bin/env bash
# "cmake --install" into a prefix gives a runnable game: the program with its data, a bin/karom link, a
# desktop entry and an icon. --version and --help answer on standard output without a display. A player
# who cannot write to the installed folder gets the log and the high scores in the XDG folders of the
# home folder, and nothing is written into the installation.
source "$(dirname "$0")/lib.sh"

prefix="$WORK_DIR/prefix"
cmake --install "$BUILD_DIR" --prefix "$prefix" >"$WORK_DIR/install.txt" 2>&1 ||
  fail "cmake --install failed: $(cat "$WORK_DIR/install.txt")"
game=$(realpath "$prefix/lib/karom")

[ "$(readlink -f "$prefix/bin/karom")" = "$game/karom" ] || fail "bin/karom does not lead to the installed program"
[ "$(readlink -f "$prefix/bin/karom-server")" = "$game/karom-server" ] || fail "bin/karom-server does not lead to the meeting server"
grep -qx "ExecStart=$prefix/bin/karom-server --port 24681" "$prefix/lib/systemd/system/karom-server.service" ||
  fail "the systemd unit does not start the installed meeting server"
for file in karom.ini sounds/sounds.txt textures/fonts/emulator.txt shaders/pixel.txt; do
  [ -f "$game/$file" ] || fail "$file is not installed"
done
[ -d "$game/data" ] || fail "the data folder is not installed"
[ -z "$(find "$game" -name 'karom_*_tests' -o -name '*_bench' -o -name log.txt -o -name highscore.data)" ] ||
  fail "test programs, a log or a high-score table were installed"

desktop="$prefix/share/applications/karom.desktop"
[ -f "$desktop" ] || fail "no desktop entry"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "the desktop entry is not valid"
fi
grep -qx 'Exec=karom' "$desktop" && grep -qx 'Icon=karom' "$desktop" || fail "the desktop entry does not start karom with its icon"
icon="$prefix/share/icons/hicolor/512x512/apps/karom.png"
[ "$(identify -format '%m %wx%h' "$icon" 2>/dev/null)" = "PNG 512x512" ] || fail "no 512 x 512 PNG icon"

# Information requests need no display and start nothing.
version=$(env -u DISPLAY "$prefix/bin/karom" --version) || fail "--version exited with $?"
[ "$version" = "Karom 1.0.0.0" ] || fail "--version printed \"$version\""
help=$(env -u DISPLAY "$prefix/bin/karom" --help) || fail "--help exited with $?"
[ "$(head -n1 <<<"$help")" = "Usage: karom [-action] [rx WIDTH ry HEIGHT] [--host [PORT] | --join HOST[:PORT]]" ] || fail "--help printed \"$help\""
for word in -action rx ry --version XDG_STATE_HOME XDG_DATA_HOME; do
  grep -qF -- "$word" <<<"$help" || fail "--help does not mention $word"
done
[ ! -e "$game/log.txt" ] || fail "an information request wrote a log"

# A player who may not write into the installation: root plays as "nobody", anyone else has the
# installed folder made read-only.
home="$WORK_DIR/home"
mkdir -p "$home"
chmod 755 "$WORK_DIR"
player=(env -u XDG_STATE_HOME -u XDG_DATA_HOME "HOME=$home")
if [ "$(id -u)" -eq 0 ]; then
  chown nobody "$home"
  player+=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
else
  chmod -R a-w "$game"
  eval "remove_work_$(declare -f cleanup)"
  cleanup() { chmod -R u+w "$game"; remove_work_cleanup; }
fi
KAROM_PROGRAM="$prefix/bin/karom"
KAROM_LAUNCH=(env --default-signal=INT "${player[@]}")
LOG_FILE="$home/.local/state/karom/log.txt"
table="$home/.local/share/karom/highscore.data"
export SDL_AUDIODRIVER=dummy

start_karom
wait_for_log_line "Command line argument: $game/karom"
find_window
for _ in $(seq 1 600); do [ -f "$table" ] && break; sleep 0.1; done
[ "$(stat -c %s "$table" 2>/dev/null)" = 110 ] || fail "no default high-score table in the user's data folder"
press_key_until_exit F10
expect_orderly_shutdown
expect_no_errors
[ ! -e "$game/log.txt" ] && [ ! -e "$game/data/highscore.data" ] || fail "the game wrote into its installed folder"
echo "PASS"
