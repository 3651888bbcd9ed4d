#!/usr/bin/env bash
# Builds what is missing and runs every benchmark: the game's update pass on a busy board, the
# rollback of online play, the meeting server's relay (500 matches), a scripted human-like player against each level of the computer, the
# rendering of the busiest play frame beside its two baselines and the main menu at three window sizes
# (with start-up time, peak memory and allocations per frame), the frame cost of each screen and pass, the frame pacing, the sound mixer and the asset generator. Benchmarks print figures and never fail: a missing display or a failed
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
echo "== rollback of online play"
"$run_dir/rollback_bench" || echo "bench: rollback_bench failed"
"$run_dir/replay_bench" || echo "bench: replay_bench failed"
echo "== seeking in the replay viewer"
"$run_dir/replay_seek_bench" || echo "bench: replay_seek_bench failed"
echo "== the meeting server's relay"
"$run_dir/meeting_bench" || echo "bench: meeting_bench failed"
echo "== computer levels"
"$run_dir/match_bench" || echo "bench: match_bench failed"
# The render benchmark opens windows of up to 1920 x 1080: a screen without room for them gets an Xvfb
# of its own for that benchmark.
render_display=$DISPLAY
render_xvfb_pid=
screen_size=$(xdpyinfo 2>/dev/null | awk '/dimensions:/ {print $2; exit}')
if [ "${screen_size%x*}" -lt 1920 ] 2>/dev/null || [ "${screen_size#*x}" -lt 1080 ] 2>/dev/null; then
  for n in $(seq 121 150); do
    if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then
      Xvfb :$n -screen 0 1920x1200x24 -nolisten tcp -noreset >/dev/null 2>&1 &
      render_xvfb_pid=$!
      render_display=:$n
      for _ in $(seq 1 50); do DISPLAY=$render_display xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
      break
    fi
  done
fi
for round in $(seq 1 "$rounds"); do
  echo "== render, run $round of $rounds"
  DISPLAY=$render_display "$run_dir/render_bench" || echo "bench: render_bench failed"
done
[ -n "$render_xvfb_pid" ] && kill "$render_xvfb_pid" 2>/dev/null
echo "== scene frame cost"
(cd "$run_dir" && ./scene_bench) || echo "bench: scene_bench failed"
echo "== frame pacing"
"$run_dir/pacing_bench" || echo "bench: pacing_bench failed"
echo "== sound mixer"
SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$run_dir/mixer_bench" || echo "bench: mixer_bench failed"
echo "== asset generator"
generated=$(mktemp -d)
TIMEFORMAT='%R s wall, %U s user, %S s system'
{ time build/tools/karom_assetgen "$generated" >/dev/null; } 2>&1 || echo "bench: the asset generator failed"
rm -rf "$generated"
exit 0
