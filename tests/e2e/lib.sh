# Shared helpers of the end-to-end tests; sourced, with the run folder as $1 and the build folder as $2.
# Each test runs the program from its own copy of the run folder and always stops what it started.
set -euo pipefail

RUN_DIR=$(realpath "$1")
BUILD_DIR=$(realpath "$2")
export KAROM_NO_DIALOGS=1
# shellcheck source=/dev/null
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"

WORK_DIR=$(mktemp -d "${TMPDIR:-/tmp}/karom_e2e.XXXXXX")
# The player's own settings of a test live in its work folder, never in the user's.
export XDG_CONFIG_HOME="$WORK_DIR/config"
# The program start_karom runs, the command it runs it through, and the log it writes; a test of an
# installed game changes them.
KAROM_PROGRAM="$WORK_DIR/game/karom"
# A background job of a script starts with SIGINT ignored; the program must see it as from a terminal.
KAROM_LAUNCH=(env --default-signal=INT)
LOG_FILE="$WORK_DIR/game/log.txt"
KAROM_PID=
KAROM_WINDOW=
ATOM_KEEPER_PID=

cleanup() {
  if [ -n "$KAROM_PID" ] && kill -0 "$KAROM_PID" 2>/dev/null; then
    kill -KILL "$KAROM_PID" 2>/dev/null || true
    wait "$KAROM_PID" 2>/dev/null || true
  fi
  [ -n "$ATOM_KEEPER_PID" ] && kill "$ATOM_KEEPER_PID" 2>/dev/null
  xset r on 2>/dev/null || true  # a test may have switched the X server's auto-repeat off
  rm -rf "$WORK_DIR"
}
trap 'cleanup; if [ -n "${KAROM_XVFB_PID:-}" ]; then kill "$KAROM_XVFB_PID" 2>/dev/null || true; fi' EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -f "$LOG_FILE" ]; then
    echo "--- log.txt" >&2
    tr -d '\r' <"$LOG_FILE" >&2
  fi
  if [ -d "${SHOT_DIR:-}" ]; then
    # The screenshots outlive the work folder, for a look at what the test saw.
    local kept="$BUILD_DIR/e2e-shots/$(basename "$0" .sh)"
    { rm -rf "$kept" && mkdir -p "$kept" && cp "$SHOT_DIR"/*.png "$kept"/; } 2>/dev/null || true
    echo "--- screenshots in $kept" >&2
  fi
  if [ -f "$WORK_DIR/stderr.txt" ]; then
    echo "--- standard error" >&2
    cat "$WORK_DIR/stderr.txt" >&2
  fi
  exit 1
}

# Copies the program, its settings and its data folders (not the test programs) into $WORK_DIR/game.
copy_run_folder() {
  mkdir -p "$WORK_DIR/game"
  cp "$RUN_DIR/karom" "$WORK_DIR/game/"
  [ -f "$RUN_DIR/karom.ini" ] && cp "$RUN_DIR/karom.ini" "$WORK_DIR/game/"
  find "$RUN_DIR" -mindepth 1 -maxdepth 1 -type d -exec cp -r {} "$WORK_DIR/game/" \;
  rm -f "$WORK_DIR/game/log.txt"
}

start_karom() {
  make_window_hints_visible
  "${KAROM_LAUNCH[@]}" "$KAROM_PROGRAM" "$@" >"$WORK_DIR/stdout.txt" 2>"$WORK_DIR/stderr.txt" &
  KAROM_PID=$!
}

# The log as lines without the CR of its CR LF line ends.
# A reader that stops early (grep -q) ends tr with SIGPIPE; under pipefail that would count as a
# failed search, so the broken pipe is not passed on.
log_lines() { tr -d '\r' <"$LOG_FILE" || true; }

# Waits (up to $2 seconds) until the log holds a line equal to $1.
wait_for_log_line() {
  local line=$1 timeout=${2:-60}
  for _ in $(seq 1 $((timeout * 10))); do
    if [ -f "$LOG_FILE" ] && log_lines | grep -qxF -- "$line"; then return 0; fi
    kill -0 "$KAROM_PID" 2>/dev/null || fail "the program ended before logging \"$line\""
    sleep 0.1
  done
  fail "no log line \"$line\" after ${timeout}s"
}

# Finds the program's window and stores its id in KAROM_WINDOW (a start-up on a busy machine may take
# long, so up to a minute).
find_window() {
  for _ in $(seq 1 600); do
    KAROM_WINDOW=$(xdotool search --all --onlyvisible --pid "$KAROM_PID" --name '^Karom$' 2>/dev/null | head -n1 || true)
    [ -n "$KAROM_WINDOW" ] && return 0
    sleep 0.1
  done
  fail "no visible window \"Karom\" of process $KAROM_PID"
}

# "x y width height" of the window's client area on the screen.
window_geometry() {
  xwininfo -id "$KAROM_WINDOW" | awk '
    /Absolute upper-left X:/ {x=$NF} /Absolute upper-left Y:/ {y=$NF}
    /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF}
    END {print x, y, w, h}'
}

# Waits (up to 30 seconds) until the window's geometry is "$1" (x y width height); the window is placed
# during start-up.
expect_geometry() {
  local expected=$1 actual=
  for _ in $(seq 1 300); do
    actual=$(window_geometry)
    [ "$actual" = "$expected" ] && return 0
    sleep 0.1
  done
  fail "window geometry is \"$actual\", expected \"$expected\""
}

# Without a window manager nobody has created the atom of the window-manager hints, and SDL then sets
# no border hints at all. Creating it (and keeping one client connected, so that the X server does not
# reset and forget it) lets the test read the border the program asks for.
# The keeper prints the property as soon as it is connected, which is waited for.
make_window_hints_visible() {
  local keeper_output="$WORK_DIR/atom_keeper.txt"
  : >"$keeper_output"
  stdbuf -oL xprop -root -spy _KAROM_E2E >"$keeper_output" 2>&1 &
  ATOM_KEEPER_PID=$!
  for _ in $(seq 1 100); do
    [ -s "$keeper_output" ] && break
    sleep 0.1
  done
  xprop -root -f _KAROM_E2E 32a -set _KAROM_E2E _MOTIF_WM_HINTS
}

# 0 when the window asks the window manager for no decorations, 1 when it asks for them.
window_decorations() {
  xprop -id "$KAROM_WINDOW" _MOTIF_WM_HINTS | sed -n 's/.*= *\([^,]*\), *\([^,]*\), *\([^,]*\).*/\3/p' | sed 's/0x//'
}

screen_size() { xwininfo -root | awk '/^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print w, h}'; }

# One record of data/highscore.data: the name's 16-bit length, the name, the 32-bit score (little-endian).
high_score_record() {
  local name=$1 score=$2 shift
  printf "\\x$(printf %02x $((${#name} & 255)))\\x$(printf %02x $((${#name} >> 8)))%s" "$name"
  for shift in 0 8 16 24; do printf "\\x$(printf %02x $(((score >> shift) & 255)))"; done
}

# The table a fresh installation writes: Meister 9999999, HAL 1, eight times empty 0.
default_high_scores() {
  high_score_record Meister 9999999
  high_score_record HAL 1
  for _ in 1 2 3 4 5 6 7 8; do high_score_record empty 0; done
}

# Fails when the log holds an error report other than the one Xvfb always causes (no vertical sync).
expect_no_errors() {
  local errors
  errors=$(log_lines | grep "ERROR:" | grep -vxF "  ERROR: KEX_GL: VSync not supported!" || true)
  [ -z "$errors" ] || fail "errors were reported: $errors"
}

# Sends signal $1 and waits (up to $2 seconds) for the program to end; its exit status goes to KAROM_STATUS.
stop_with_signal() {
  local signal=$1 timeout=${2:-30}
  kill "-$signal" "$KAROM_PID"
  for _ in $(seq 1 $((timeout * 10))); do
    kill -0 "$KAROM_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$KAROM_PID" 2>/dev/null && fail "the program did not end within ${timeout}s of SIG$signal"
  KAROM_STATUS=0
  wait "$KAROM_PID" || KAROM_STATUS=$?
  KAROM_PID=
}

# The orderly shut-down: the application layer's lines, then the engine's as the very last ones, no leaks.
expect_orderly_shutdown() {
  [ "$KAROM_STATUS" -eq 0 ] || fail "exit status $KAROM_STATUS"
  local sep='------------------------------------------'
  mapfile -t lines < <(log_lines)
  local n=${#lines[@]}
  local tail_expected=("$sep" "KEX Main: Shut down..." "$sep" " ")
  [ "${lines[*]:n-4}" = "${tail_expected[*]}" ] || fail "the log does not end with the engine's shut-down lines"
  local app_count
  app_count=$(log_lines | grep -cxF "Application Layer: Shut down..." || true)
  [ "$app_count" -eq 1 ] || fail "\"Application Layer: Shut down...\" logged $app_count times"
  local app_line last_argument
  app_line=$(log_lines | grep -nxF "Application Layer: Shut down..." | cut -d: -f1)
  last_argument=$(log_lines | grep -n "^Command line argument: " | tail -n1 | cut -d: -f1)
  [ "$app_line" -gt "$last_argument" ] || fail "the application layer shut down before it started"
  [ "${lines[app_line - 3]}" = " " ] && [ "${lines[app_line - 2]}" = "$sep" ] ||
    fail "the application layer's shut-down is not opened by a blank line and the separator"
  if grep -q "instances of KEX Objects left" "$WORK_DIR/stderr.txt" "$LOG_FILE"; then
    fail "leak report at shut-down"
  fi
}

# Presses key $1 through the X server (xdotool) until the program ends, at most ten times, each time
# waiting up to 3 seconds for the end, and at last up to 60 seconds; the exit status goes to KAROM_STATUS.
# The devices are polled once per pass, so the key is held for longer than a pass; a press that came
# before the loop ran is repeated.
press_key_until_exit() {
  local key=$1
  for _ in $(seq 1 10); do
    xdotool windowfocus --sync "$KAROM_WINDOW" 2>/dev/null || true
    xdotool keydown "$key" sleep 0.3 keyup "$key"
    program_ended_within 3 && break
  done
  program_ended_within 60 || true
  kill -0 "$KAROM_PID" 2>/dev/null && fail "$key did not end the program"
  KAROM_STATUS=0
  wait "$KAROM_PID" || KAROM_STATUS=$?
  KAROM_PID=
}

# True when the program has ended within $1 seconds (it is not reaped here).
program_ended_within() {
  for _ in $(seq 1 $(($1 * 10))); do
    kill -0 "$KAROM_PID" 2>/dev/null || return 0
    sleep 0.1
  done
  ! kill -0 "$KAROM_PID" 2>/dev/null
}

# Presses key $1 through the X server for a tenth of a second. A press counts even when it is over
# before the next poll, so the hold need not outlast a slow pass; it stays far under the half second
# after which the game repeats a held key, which the game counts in its own frame times (on a busy
# machine a long hold plus one slow frame would pass it and move a menu cursor twice). One xdotool
# process times the hold, so that a busy machine does not stretch it.
press_key() {
  xdotool windowfocus --sync "$KAROM_WINDOW" 2>/dev/null || true
  xdotool keydown "$1" sleep 0.1 keyup "$1"
}

# --- Screenshots. The window shows the 640 x 480 virtual screen one to one, so the positions of the
# game's texts are pixel positions. Texts are told by their ink: the pixels whose brightest channel
# is at least 75 %. White text stays ink under any tint colour with one full channel, while the
# flickering glow around menu texts and the dimmed background stay below it.
SHOT_DIR="$WORK_DIR/shots"

# Takes a picture of the window as $SHOT_DIR/$1.png and its ink as $SHOT_DIR/$1.ink.png.
screenshot() {
  mkdir -p "$SHOT_DIR"
  import -window "$KAROM_WINDOW" "$SHOT_DIR/$1.png" || fail "no screenshot of the window"
  convert "$SHOT_DIR/$1.png" -separate -evaluate-sequence max -threshold 75% "$SHOT_DIR/$1.ink.png"
}

# The number of ink pixels of screenshot $1 in the box x $2, y $3, width $4, height $5.
ink_count() {
  convert "$SHOT_DIR/$1.ink.png" -crop "$4x$5+$2+$3" +repage -format "%[fx:round(mean*w*h)]" info:
}

# The most ink pixels in one column of the box x $2, y $3, width $4, height $5 of screenshot $1: tells
# a glyph drawn as one upright stroke (a "1") from curved ones of the same size.
tallest_ink_column() {
  convert "$SHOT_DIR/$1.ink.png" -crop "$4x$5+$2+$3" +repage txt:- |
    awk -F'[,: ]+' 'NR > 1 && /#FFFFFF/ {count[$1]++} END {top = 0; for (x in count) if (count[x] > top) top = count[x]; print top}'
}

# How far the ink of box $2 (x,y) of screenshot $1 is from the ink of the box of the same size $5
# (x,y) of screenshot $4, $3 being the size (WxH): the number of ink pixels of either box with no ink
# of the other within one pixel. The same text scores 0 also where a different sub-pixel position
# or the glow's flicker moves its edges; another text scores more.
ink_mismatch() {
  local one="$SHOT_DIR/mismatch1.png" other="$SHOT_DIR/mismatch2.png" x1 y1 x2 y2
  IFS=, read -r x1 y1 <<<"$2"
  IFS=, read -r x2 y2 <<<"$5"
  convert "$SHOT_DIR/$1.ink.png" -crop "$3+$x1+$y1" +repage "$one"
  convert "$SHOT_DIR/$4.ink.png" -crop "$3+$x2+$y2" +repage "$other"
  echo $(($(ink_not_near "$one" "$other") + $(ink_not_near "$other" "$one")))
}
# The ink pixels of picture $1 with no ink of picture $2 within one pixel.
ink_not_near() {
  convert "$1" \( "$2" -morphology Dilate Square:1 -negate \) -compose multiply -composite \
    -format "%[fx:round(mean*w*h)]" info:
}

# "left width" of the ink in a box of screenshot $1 (x $2, y $3, width $4, height $5), in window
# coordinates; "none" without ink.
ink_extent() {
  if [ "$(ink_count "$@")" -eq 0 ]; then echo none; return; fi
  convert "$SHOT_DIR/$1.ink.png" -crop "$4x$5+$2+$3" +repage -format "%@" info: |
    sed 's/^\([0-9]*\)x[0-9]*+\([0-9]*\)+.*/\2 \1/' | awk -v x="$2" '{print $1 + x, $2}'
}

# Presses key $1 until the screen shows $3, tested by the command $4... on screenshots named $2. The
# game reads the keys once a pass, so a pass that takes longer than the press misses it; a press it
# saw shows within a few frames, so after PRESS_TIMEOUT seconds without the screen (a busy machine may
# stretch a few frames to seconds) the key is pressed again, at most three times.
PRESS_TIMEOUT=8
press_until() {
  local key=$1 name=$2 what=$3 deadline
  shift 3
  for attempt in 1 2 3; do
    [ "$attempt" -eq 1 ] || echo "press_until: $what not seen after pressing $key; pressing it again" >&2
    press_key "$key"
    deadline=$((SECONDS + PRESS_TIMEOUT))
    while [ "$SECONDS" -lt "$deadline" ]; do
      kill -0 "$KAROM_PID" 2>/dev/null || fail "the program ended while waiting for $what"
      screenshot "$name"
      "$@" "$name" && return 0
      sleep 0.1
    done
  done
  fail "$key did not bring $what (last: $name.png)"
}

# Takes screenshots named $1 until the command $3... (given the screenshot's name as its last
# argument) succeeds, at most $SCREEN_TIMEOUT seconds; fails naming "$2", the screen waited for.
SCREEN_TIMEOUT=60
wait_for_screen() {
  local name=$1 what=$2 deadline=$((SECONDS + SCREEN_TIMEOUT))
  shift 2
  while :; do
    kill -0 "$KAROM_PID" 2>/dev/null || fail "the program ended while waiting for $what"
    screenshot "$name"
    "$@" "$name" && return 0
    [ "$SECONDS" -lt "$deadline" ] || fail "no screen with $what after ${SCREEN_TIMEOUT}s (last: $name.png)"
    sleep 0.2
  done
}

# A screen that has just opened still carries the motion-blur ghosts of the one before: six frames
# taken 0.12 s apart. Waits them out and takes screenshot $1 again.
retake_without_ghosts() {
  sleep 1.5
  screenshot "$1"
}

# --- The game's screens, told apart by the ink where the game puts their texts and frames (the
# positions are those of the virtual screen). Each test takes a screenshot's name as its last argument.
# The row (0 to 6) of the menu cursor ">" at x 220, y 300 + 25 * row; "none" unless exactly one.
menu_cursor() {
  local row rows=()
  # The board's frame and paddles reach down beside the lowest rows.
  if board_shown "$1"; then echo none; return; fi
  for row in 0 1 2 3 4 5 6; do
    [ "$(ink_count "$1" 212 $((290 + 25 * row)) 24 20)" -gt 5 ] && rows+=("$row")
  done
  if [ "${#rows[@]}" -eq 1 ]; then echo "${rows[0]}"; else echo none; fi
}
menu_with_cursor_at() { [ "$(menu_cursor "$2")" = "$1" ] && ! board_shown "$2"; }
# The main menu with its cursor on any row.
menu_shown() { [ "$(menu_cursor "$1")" != none ]; }
# The board frame's left edge runs down at x 50 beside the black bar left of x 40, which a flash or
# the zooming goal picture would light up.
board_shown() { [ "$(ink_count "$1" 45 100 10 300)" -gt 250 ] && [ "$(ink_count "$1" 5 100 30 300)" -eq 0 ]; }
# "Game Paused" centred at (320, 240), size 3.
paused_shown() { [ "$(ink_count "$1" 210 225 220 30)" -gt 500 ]; }
match_paused() { board_shown "$1" && paused_shown "$1"; }
match_running() { board_shown "$1" && ! paused_shown "$1"; }
# A human took the left side over: the HUD's left name stays for two seconds or more instead of
# alternating every half second with the grey join prompt, which is not ink.
human_on_left() {
  local deadline=$((SECONDS + 3))
  while [ "$SECONDS" -lt "$deadline" ]; do
    screenshot "$1"
    board_shown "$1" && [ "$(ink_extent "$1" $LEFT_NAME)" != none ] || return 1
    sleep 0.1
  done
}
# Escape's question over the match, which dims the board below ink: "End the match?" centred at (320, 210),
# size 3, and "Return: yes    Escape: no" centred at (320, 270), size 1.5.
quit_question_shown() {
  [ "$(ink_count "$1" 200 195 240 30)" -gt 400 ] && [ "$(ink_count "$1" 220 262 200 18)" -gt 100 ] &&
    [ "$(ink_count "$1" 5 100 30 300)" -eq 0 ] && [ "$(menu_cursor "$1")" = none ] && ! entry_shown "$1"
}
# "Button Layout:" at (100, 50) and "Hints for Power-Ups:" at (70, 20), both left-aligned.
help_shown() { [ "$(ink_count "$1" 95 40 165 20)" -gt 150 ] && ! board_shown "$1"; }
hints_shown() { [ "$(ink_count "$1" 65 10 170 20)" -gt 150 ] && ! help_shown "$1" && ! board_shown "$1"; }
# "Enter High Score" centred at (320, 120), size 4, "Player N, your name please:" at (320, 220), size
# 2.5, and the name typed so far centred at (320, 270); the menu's logo covers the same places.
entry_shown() {
  [ "$(ink_count "$1" 150 100 340 40)" -gt 1000 ] && [ "$(ink_count "$1" 130 208 380 24)" -gt 1000 ] &&
    [ "$(menu_cursor "$1")" = none ] && ! board_shown "$1"
}
entry_with_name() { entry_shown "$1" && [ "$(ink_count "$1" 160 258 320 24)" -gt 30 ]; }
# "High Score" centred at (320, 60), size 4, then ten rows at y 150 + 30 * i.
table_shown() {
  [ "$(ink_count "$1" 200 40 240 40)" -gt 400 ] && [ "$(ink_count "$1" 125 138 255 24)" -gt 30 ] &&
    ! entry_shown "$1" && ! board_shown "$1"
}
row_name() { echo "125,$((138 + 30 * $1))"; }   # boxes of 255x24
row_score() { echo "400,$((138 + 30 * $1))"; }  # boxes of 105x24
# Two boxes show the same text (see ink_mismatch).
same_text() { [ "$1" -le 2 ]; }
# The same for glowing text (menus, tables): the glow's edge pixels cross the ink threshold now and then;
# different names or numbers are tens of pixels apart.
same_glow_text() { [ "$1" -le 8 ]; }
# HUD at y 30: player 1's name right-aligned at x 280, its score right-aligned at x 315, ":" at 320,
# player 2's score left-aligned at x 325, its name left-aligned at x 360.
LEFT_NAME="150 20 135 22" RIGHT_NAME="355 20 135 22"
# How far player $2's score in screenshot $1 is from the one in screenshot $3 (see ink_mismatch).
score_mismatch() {
  local box
  if [ "$2" -eq 1 ]; then box=288,18; else box=323,18; fi
  ink_mismatch "$1" "$box" 30x24 "$3" "$box"
}

# --- Display sizes. A test that needs a screen of its own size or modes starts its own X server.
OWN_XVFB_PID=
# Starts Xvfb with one screen of size $1 (WxH) and, when $2 is "modes", the usual full-screen modes
# 640x480, 800x600 and 1024x768 beside it; without, the display has its single mode. Sets DISPLAY.
use_own_xvfb() {
  local n
  for n in $(seq 140 199); do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || break
  done
  Xvfb :$n -screen 0 "$1x24" -nolisten tcp -noreset >/dev/null 2>&1 &
  OWN_XVFB_PID=$!
  export DISPLAY=:$n
  for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  xdpyinfo >/dev/null 2>&1 || fail "no X server of $1 for the test"
  trap 'cleanup; [ -n "$OWN_XVFB_PID" ] && kill "$OWN_XVFB_PID" 2>/dev/null; if [ -n "${KAROM_XVFB_PID:-}" ]; then kill "$KAROM_XVFB_PID" 2>/dev/null || true; fi' EXIT
  [ "${2:-}" = modes ] || return 0
  while read -r name modeline; do
    # shellcheck disable=SC2086
    xrandr --newmode "$name" $modeline >/dev/null 2>&1 && xrandr --addmode screen "$name" >/dev/null 2>&1
  done <<'MODES'
640x480 25.175 640 656 752 800 480 490 492 525 -hsync -vsync
800x600 40.000 800 840 968 1056 600 601 605 628 +hsync +vsync
1024x768 65.000 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
MODES
}

# "left top width height" of the 640 x 480 picture in a window of $1 x $2: scaled uniformly, centred.
picture_rect() {
  awk -v w="$1" -v h="$2" 'BEGIN {
    if (w * 480 > h * 640) { ph = h; pw = int(h * 640 / 480 + 0.5) } else { pw = w; ph = int(w * 480 / 640 + 0.5) }
    print int((w - pw) / 2), int((h - ph) / 2), pw, ph }'
}

# Screenshot $1 of a window of $2 x $3: false unless the bars around the picture are black; then makes
# screenshot "$1.pic" of the picture alone, scaled to 640 x 480, for the helpers above.
picture_of() {
  local name=$1 left top pw ph
  read -r left top pw ph < <(picture_rect "$2" "$3")
  if [ "$left" -gt 0 ]; then
    box_is_black "$name" 0 0 "$left" "$3" && box_is_black "$name" $((left + pw)) 0 $(($2 - left - pw)) "$3" || return 1
  fi
  if [ "$top" -gt 0 ]; then
    box_is_black "$name" 0 0 "$2" "$top" && box_is_black "$name" 0 $((top + ph)) "$2" $(($3 - top - ph)) || return 1
  fi
  convert "$SHOT_DIR/$name.png" -crop "${pw}x${ph}+$left+$top" +repage -resize '640x480!' "$SHOT_DIR/$name.pic.png"
  convert "$SHOT_DIR/$name.pic.png" -separate -evaluate-sequence max -threshold 75% "$SHOT_DIR/$name.pic.ink.png"
}

# The box x $2, y $3, width $4, height $5 of screenshot $1 has no pixel brighter than black.
box_is_black() {
  [ "$4" -gt 0 ] && [ "$5" -gt 0 ] || return 0
  [ "$(convert "$SHOT_DIR/$1.png" -crop "$4x$5+$2+$3" +repage -separate -evaluate-sequence max -format '%[fx:maxima]' info:)" = 0 ]
}

# The board's walls (virtual y 73 and 447) and side lines (virtual x 50 and 590) in screenshot $1 of a
# window of $2 x $3, at the full resolution: each a line of ink along nine tenths of its length where the
# uniform scale puts it.
walls_in_place() {
  local name=$1 left top pw ph
  read -r left top pw ph < <(picture_rect "$2" "$3")
  local s band y x
  s=$(awk -v pw="$pw" 'BEGIN {print pw / 640}')
  band=$(awk -v s="$s" 'BEGIN {print int(3 * s + 2)}')
  for y in 73 447; do
    y=$(awk -v t="$top" -v s="$s" -v y="$y" -v b="$band" 'BEGIN {print int(t + y * s - b)}')
    x=$(awk -v l="$left" -v s="$s" 'BEGIN {print int(l + 100 * s)}')
    [ "$(line_coverage "$name" "$x" "$y" "$(awk -v s="$s" 'BEGIN {print int(440 * s)}')" $((2 * band)) across)" = 1 ] || return 1
  done
  for x in 50 590; do
    x=$(awk -v l="$left" -v s="$s" -v x="$x" -v b="$band" 'BEGIN {print int(l + x * s - b)}')
    y=$(awk -v t="$top" -v s="$s" 'BEGIN {print int(t + 100 * s)}')
    [ "$(line_coverage "$name" "$x" "$y" $((2 * band)) "$(awk -v s="$s" 'BEGIN {print int(280 * s)}')" down)" = 1 ] || return 1
  done
}

# 1 when at least nine tenths of the columns (across) or rows (down) of the box x $2, y $3, width $4,
# height $5 of screenshot $1 hold ink, else 0.
line_coverage() {
  local size
  if [ "$6" = across ]; then size="$4x1!"; else size="1x$5!"; fi
  convert "$SHOT_DIR/$1.ink.png" -crop "$4x$5+$2+$3" +repage -scale "$size" -threshold 0 \
    -format '%[fx:mean >= 0.9 ? 1 : 0]' info:
}

# The process's CPU use in per cent of one core over $1 seconds.
cpu_percent() {
  local ticks=$(getconf CLK_TCK) before after
  before=$(awk '{print $14 + $15}' "/proc/$KAROM_PID/stat")
  sleep "$1"
  after=$(awk '{print $14 + $15}' "/proc/$KAROM_PID/stat")
  echo $(((after - before) * 100 / (ticks * $1)))
}
