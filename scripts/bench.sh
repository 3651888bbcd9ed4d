#!/usr/bin/env bash
# Builds what is missing and runs every benchmark: the game's update pass on a busy board, a scripted
# human-like player against each level of the computer, the
# rendering of the busiest play frame beside its two baselines (with start-up time, peak memory and
# allocations per frame), the frame cost of each screen and pass, and the sound mixer. Benchmarks print figures and never fail: a missing display or a failed
# benchmark is reported and the others still run.
#
#   scripts/bench.sh [ROUNDS]     ROUNDS: how often the render benchmark runs (default 3)
set -uo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
./scripts/build.sh >/dev/null || { echo "bench: the build failed; nothing measured"; exit 0; }
export KAROM_NO_DIALOGS=1
source ./scripts/xvfb.sh
run_dir=build/karom

echo "== machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "== simulation"
"$run_dir/game_bench" || echo "bench: game_bench failed"
echo "== computer levels"
"$run_dir/match_bench" || echo "bench: match_bench failed"
for round in $(seq 1 "$rounds"); do
  echo "== render, run $round of $rounds"
  KAROM_LAUNCH_NS=$(date +%s%N) "$run_dir/render_bench" || echo "bench: render_bench failed"
done
echo "== scene frame cost"
(cd "$run_dir" && ./scene_bench) || echo "bench: scene_bench failed"
echo "== sound mixer"
SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$run_dir/mixer_bench" || echo "bench: mixer_bench failed"
exit 0
