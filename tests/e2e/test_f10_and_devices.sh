#!/usr/bin/env bash
# A normal start logs the input block, then the sound block, then every sound of the list; a real F10
# key press ends the program at the end of the pass, through the orderly shut-down.
source "$(dirname "$0")/lib.sh"

copy_run_folder
list="$WORK_DIR/game/sounds/sounds.txt"
[ -f "$list" ] || fail "no sound list in the run folder"
export SDL_AUDIODRIVER=dummy
start_karom
wait_for_log_line "Command line argument: $(realpath "$WORK_DIR/game/karom")"
find_window

# The sounds of the list, in list order: the lines after [LIST_SOUNDS] up to the first empty one.
mapfile -t sounds < <(tr -d '\r' <"$list" | awk '/^\[LIST_SOUNDS\]$/ {on=1; next} on && /^$/ {exit} on {print}')
[ "${#sounds[@]}" -gt 0 ] || fail "the sound list names no sounds"
wait_for_log_line "Creating Sound: \"${sounds[${#sounds[@]} - 1]}\""

# The number of the first log line equal to $1, empty when there is none.
line_of() { { log_lines | grep -nxF -- "$1" || true; } | head -n1 | cut -d: -f1; }
input=$(line_of "Initializing Module: KEX Input")
sound=$(line_of "Initializing Module: KEX Sound")
[ -n "$input" ] && [ -n "$sound" ] || fail "the input or the sound block is missing"
[ "$input" -lt "$sound" ] || fail "the sound block comes before the input block"
gl=$(line_of "Initializing Module: KEX GL")
[ -z "$gl" ] || [ "$sound" -lt "$gl" ] || fail "the GL block comes before the sound block"
log_lines | grep -qxF "KEX Sound: BASS Sound System initialized!" || fail "the sound system did not start"
# Input and sound start cleanly (under Xvfb the GL block reports the missing swap control).
log_lines | grep -qE "ERROR: KEX_(Input|Sound)" && fail "a device reported an error at start-up"

mapfile -t created < <(log_lines | sed -n 's/^Creating Sound: "\(.*\)"$/\1/p')
[ "${created[*]:0:${#sounds[@]}}" = "${sounds[*]}" ] ||
  fail "created sounds \"${created[*]}\" do not begin with the list \"${sounds[*]}\""
first_created=$(log_lines | grep -n '^Creating Sound: ' | head -n1 | cut -d: -f1)
[ "$sound" -lt "$first_created" ] || fail "a sound was created before the sound block"

# A real key press through the X server, once the frame loop runs (the scene's last resource is loaded).
wait_for_log_line 'Creating Shader: "flowers"'
press_key_until_exit F10
expect_orderly_shutdown

app_line=$(line_of "Application Layer: Shut down...")
input_end=$(line_of "KEX Input: Shut down...")
sound_end=$(line_of "KEX Sound: Shut down...")
[ -n "$input_end" ] && [ -n "$sound_end" ] || fail "the input or the sound manager did not shut down"
[ "$app_line" -lt "$input_end" ] && [ "$input_end" -lt "$sound_end" ] ||
  fail "shut-down order is not application layer, input, sound"
deleted=$(log_lines | grep -c '^Deleting Sound: ' || true)
[ "$deleted" -eq "${#created[@]}" ] || fail "$deleted sounds deleted, ${#created[@]} created"
echo "PASS"
