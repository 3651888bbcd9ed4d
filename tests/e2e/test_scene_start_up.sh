#!/usr/bin/env bash
# A normal start logs the 2D system's, the 3D system's and the scene engine's lines inside the GL
# block, then activates the game scene, which loads its font, textures and fragment programs, all
# found; F10 ends the program and the font is deleted with the GL subsystem.
source "$(dirname "$0")/lib.sh"

copy_run_folder
export SDL_AUDIODRIVER=dummy
start_karom
find_window
wait_for_log_line 'Creating Shader: "flowers"'

# Succeeds when the log holds the given lines in this order (other lines may come between).
in_order() {
  # Through the environment: awk -v would read the backslashes of resource names as escapes.
  log_lines | EXPECTED="$(printf '%s\n' "$@")" awk '
    BEGIN { n = split(ENVIRON["EXPECTED"], want, "\n"); i = 1 }
    i <= n && $0 == want[i] { i++ }
    END { exit i <= n ? 1 : 0 }'
}
in_order "Initializing Module: KEX GL" \
  "KEX GL: GL 2D initialized!" "KEX GL: GL 2D Font initialized!" "KEX GL: GL Console initialized!" \
  "KEX GL: GL Screen initialized!" "KEX GL: GL 2D Camera initialized!" "KEX GL: GL 3D initialized!" \
  "KEX GL: Scene Engine initialized!" \
  'KEX GL: Scene initialized: "Scene"!' 'Creating Font: "emulator"' \
  'Creating Texture: "textures\fonts\emulator"' 'Creating Texture: "textures\objects\paddle"' \
  'Creating Texture: "textures\menu\logo"' 'Creating Shader: "pixel"' 'Fragment Shader created and uploaded to GL!' \
  'Creating Shader: "slowmotion"' 'Creating Shader: "flowers"' ||
  fail "the GL block's 2D, 3D and scene lines or the scene's resources are missing or out of order"
log_lines | grep -q 'not found!' && fail "a file of the scene was not found"

press_key_until_exit F10
expect_orderly_shutdown
in_order "KEX GL: Shut down..." 'Deleting Font: "Default"' || fail "the font was not deleted with the GL subsystem"
echo "PASS"
