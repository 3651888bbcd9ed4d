#!/usr/bin/env bash
# The asset generator: the same bytes on every run, and every resource the game loads is on disk in a
# type its loaders read. (Its processor time is a benchmark figure: scripts/bench.sh.)
# Arguments: the run folder and the build folder.
set -euo pipefail
RUN_DIR=$1
BUILD_DIR=$2
GENERATOR="$BUILD_DIR/tools/karom_assetgen"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Every picture and sound the game loads, by resource name.
TEXTURES=(
  'textures\fonts\emulator'
  'textures\objects\board' 'textures\objects\paddle' 'textures\objects\ball'
  'textures\objects\crystal' 'textures\objects\wallimpact' 'textures\objects\paddleimpact'
  'textures\objects\trail' 'textures\objects\warp' 'textures\objects\monkey' 'textures\objects\banana'
  'textures\objects\icon' 'textures\objects\icon_chess' 'textures\objects\icon_flower'
  'textures\objects\icon_hourglass' 'textures\objects\icon_crystal' 'textures\objects\icon_concave'
  'textures\objects\icon_bomb' 'textures\objects\flower' 'textures\objects\flowerpower'
  'textures\particles\ballsparks' 'textures\particles\shard1' 'textures\particles\shard2'
  'textures\particles\shard3' 'textures\particles\shard4' 'textures\particles\shard5'
  'textures\menu\logo' 'textures\menu\score' 'textures\menu\owngoal'
  'textures\menu\hourglass' 'textures\menu\mosaic' 'textures\menu\bomb' 'textures\menu\crystal'
  'textures\menu\concave' 'textures\menu\flower'
)
SOUNDS=(
  'sounds\pickup' 'sounds\powerup_appears' 'sounds\wallimpact' 'sounds\paddleimpact'
  'sounds\crystal1' 'sounds\crystal2' 'sounds\hydrotopos' 'sounds\menuopen' 'sounds\menumove'
  'sounds\menuselect' 'sounds\newball' 'sounds\score' 'sounds\winner'
)

native() { local p=${1//\\//}; echo "${p,,}"; }

# The file a resource resolves to, trying the extensions in the loaders' order.
resolve() {
  local folder=$1 name=$2; shift 2
  local ext
  for ext in "$@"; do
    if [ -f "$folder/$(native "$name").$ext" ]; then echo "$folder/$(native "$name").$ext"; return 0; fi
  done
  return 1
}

u16le() { od -An -tu2 -j "$2" -N 2 --endian=little "$1" | tr -d ' '; }
u32be() { od -An -tu4 -j "$2" -N 4 --endian=big "$1" | tr -d ' '; }
u32le() { od -An -tu4 -j "$2" -N 4 --endian=little "$1" | tr -d ' '; }

# Width and height of a picture file, from its header.
picture_size() {
  local file=$1
  case "$file" in
    *.png) echo "$(u32be "$file" 16) $(u32be "$file" 20)" ;;
    *.bmp) echo "$(u32le "$file" 18) $(u32le "$file" 22)" ;;
    *.tga) echo "$(u16le "$file" 12) $(u16le "$file" 14)" ;;
    *.jpg)
      # Walk the JPEG markers up to the start-of-frame segment.
      local bytes; read -r -a bytes <<< "$(od -An -v -tu1 -N 4096 "$file" | tr -s ' \n' ' ')"
      local i=2
      while [ $i -lt $((${#bytes[@]} - 9)) ]; do
        local marker=${bytes[$((i + 1))]}
        if [ "${bytes[$i]}" -eq 255 ] && { [ "$marker" -eq 192 ] || [ "$marker" -eq 193 ] || [ "$marker" -eq 194 ]; }; then
          echo "$((bytes[i + 7] * 256 + bytes[i + 8])) $((bytes[i + 5] * 256 + bytes[i + 6]))"
          return
        fi
        i=$((i + 2 + bytes[i + 2] * 256 + bytes[i + 3]))
      done
      echo "0 0" ;;
  esac
}

power_of_two() { local n=$1; [ "$n" -ge 4 ] && [ $((n & (n - 1))) -eq 0 ]; }

# 1. Two runs into fresh folders, byte for byte the same.
for run in a b; do
  "$GENERATOR" "$WORK/$run" > "$WORK/$run.log" || fail "generator run $run failed: $(tail -3 "$WORK/$run.log")"
done
diff -r "$WORK/a" "$WORK/b" > "$WORK/diff.txt" || fail "two runs differ: $(head -5 "$WORK/diff.txt")"

# 2. Every resource exists, in the generated set and in the run folder the game starts from.
declare -A used_types=()
for folder in "$WORK/a" "$RUN_DIR"; do
  for name in "${TEXTURES[@]}"; do
    file=$(resolve "$folder" "$name" bmp jpg png tga) || { fail "texture $name missing in $folder"; continue; }
    used_types[${file##*.}]=1
    read -r width height <<< "$(picture_size "$file")"
    power_of_two "$width" && power_of_two "$height" || fail "$file is ${width}x${height}, not powers of two"
  done
  for name in "${SOUNDS[@]}"; do
    file=$(resolve "$folder" "$name" wav mp3 ogg) || { fail "sound $name missing in $folder"; continue; }
    used_types[${file##*.}]=1
  done
done
for type in bmp jpg png tga wav mp3 ogg; do
  [ -n "${used_types[$type]:-}" ] || fail "no resource uses the $type loader"
done

# 3. The sound list names the thirteen sounds, each resolving to a file.
list="$WORK/a/sounds/sounds.txt"
[ "$(head -1 "$list")" = "[LIST_SOUNDS]" ] || fail "sound list does not open with [LIST_SOUNDS]"
mapfile -t listed < <(tail -n +2 "$list" | sed '/^$/q' | sed '/^$/d')
[ "${#listed[@]}" -eq "${#SOUNDS[@]}" ] || fail "sound list holds ${#listed[@]} names"
for name in "${SOUNDS[@]}"; do
  printf '%s\n' "${listed[@]}" | grep -qxF "$name" || fail "sound list lacks $name"
done

# 4. The font description: a known style word and sixteen rows of sixteen two-digit widths.
description="$WORK/a/textures/fonts/emulator.txt"
grep -A1 -x '\[FONT_STYLE\]' "$description" | tail -1 | grep -qxE 'ADDITIVE|AVERAGE|NEGATIVE' ||
  fail "font style word missing"
rows=$(grep -A16 -x '\[FONT_CHARWIDTH\]' "$description" | tail -16 | grep -cxE '([0-9]{2} ){15}[0-9]{2}')
[ "$rows" -eq 16 ] || fail "font description has $rows well-formed width rows"
# Letters advance; the widths of 'A' (65) and 'i' (105) differ (a proportional font).
width_of() { sed -n "$(( $1 / 16 + 1 ))p" <(grep -A16 -x '\[FONT_CHARWIDTH\]' "$description" | tail -16) | cut -d' ' -f$(( $1 % 16 + 1 )); }
[ "$(width_of 65)" -gt "$(width_of 105)" ] || fail "font widths are not proportional"
[ "$(width_of 65)" -le 26 ] || fail "'A' is wider than its cell"

if [ "$failures" -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "assets: all checks passed"
