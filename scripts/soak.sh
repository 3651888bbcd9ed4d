#!/usr/bin/env bash
# Soak run: plays "-action" (the computer on both sides) for a stretch of game time under the address
# and undefined-behaviour sanitizers and fails on any sanitizer report, any leak report (the sanitizer's
# or the engine's "instances of KEX Objects left"), a failed exit or unbounded numbers of entities or
# particles. The frame loop runs faster than real time: KAROM_FRAME_TIME fixes the game time of every
# frame and KAROM_RUN_SECONDS ends the loop after that much game time.
#
#   scripts/soak.sh [GAME_SECONDS [PROGRAM]]     default: 1800 s of game time
#
# KAROM_SOAK_FRAME_TIME (default 0.01 s) and KAROM_SOAK_SIZE (window size, default 640x480) trade
# fidelity for speed on a slow machine: the software GL rasteriser spends most of the time filling
# pixels, which the sanitizers do not look at.
#
# Without PROGRAM the sanitized game is built first (cmake -DKAROM_SANITIZE=ON into build-sanitize).
# The run happens in a scratch folder beside the data of build/karom, so no log or table of the real
# run folder is touched; its stderr stays in build/soak.log.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-1800}
program=${2:-}
run_dir=${KAROM_RUN_DIR:-build/karom}
limit_entities=${KAROM_SOAK_MAX_ENTITIES:-400}
limit_particles=${KAROM_SOAK_MAX_PARTICLES:-4000}

if [ -z "$program" ]; then
  [ -f build-sanitize/build.ninja ] ||
    cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAROM_SANITIZE=ON -DBUILD_TESTING=OFF
  cmake --build build-sanitize -j "${KAROM_JOBS:-2}" --target karom
  program=build-sanitize/karom/karom
  run_dir=build-sanitize/karom
fi
program=$(realpath "$program")
run_dir=$(realpath "$run_dir")
log=$(realpath -m "${KAROM_SOAK_LOG:-build/soak.log}")

scratch=$(mktemp -d /tmp/karom-soak.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
for entry in "$run_dir"/*/; do
  name=$(basename "$entry")
  [ "$name" = data ] || ln -s "$entry" "$scratch/$name"
done
mkdir "$scratch/data"
size=${KAROM_SOAK_SIZE:-640x480}
sed -e "s/^Width=.*/Width=${size%x*}/" -e "s/^Height=.*/Height=${size#*x}/" -e "s/^Fullscreen=.*/Fullscreen=0/" \
  "$run_dir/karom.ini" >"$scratch/karom.ini"
cp "$program" "$scratch/karom"

export KAROM_NO_DIALOGS=1
source ./scripts/xvfb.sh
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export KAROM_FRAME_TIME=${KAROM_SOAK_FRAME_TIME:-0.01} KAROM_RUN_SECONDS=$seconds
export ASAN_OPTIONS=detect_leaks=1:exitcode=23:verify_asan_link_order=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=24
# Leaks inside the system's GL driver, X and audio libraries are theirs, not the game's. The driver is
# preloaded so that it stays mapped at exit, where the leak check names it (it is unloaded otherwise).
driver=$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1)
preload=${driver:+LD_PRELOAD=$driver}
export LSAN_OPTIONS=suppressions=$(realpath scripts/soak.supp):print_suppressions=0

echo "soak: $seconds s of game time in frames of $KAROM_FRAME_TIME s at $size, $program"
start=$(date +%s)
status=0
env $preload "$scratch/karom" -action 2>"$log" || status=$?
echo "soak: $(( $(date +%s) - start )) s of wall time, exit status $status"
grep '^Soak:' "$log" | tail -n 3 || true

fail() { echo "soak: FAILED: $*"; exit 1; }
grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$log" && { grep -m 20 -A 12 -E 'Sanitizer|runtime error:' "$log"; fail "sanitizer report (see $log)"; }
grep -q 'instances of KEX Objects left' "$log" && fail "the engine reported leaked objects"
[ "$status" -eq 0 ] || fail "exit status $status"
summary=$(grep '^Soak: ended after' "$log") || fail "the run did not reach its end"
read -r entities particles < <(sed -E 's/.*peak ([0-9]+) entities, [0-9]+ emitters, ([0-9]+) particles/\1 \2/' <<<"$summary")
[ "$entities" -le "$limit_entities" ] || fail "$entities entities at the peak (limit $limit_entities)"
[ "$particles" -le "$limit_particles" ] || fail "$particles particles at the peak (limit $limit_particles)"
echo "soak: passed"
