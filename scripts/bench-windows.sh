#!/usr/bin/env bash
# The busiest play frame at 640 x 480, vertical sync off, of the Linux build (build/karom/render_bench)
# and of the Windows build under Wine (build/windows/karom/render_bench.exe, built here on demand), taking
# turns ROUNDS times (default 3) in one Xvfb, both drawing through Mesa's llvmpipe (the Windows build
# through Wine's WGL onto the same Mesa); each Windows run gets a fresh Wine prefix. Prints every run's
# output and then both figures side by side. Benchmarks print figures and never fail.
#
#   scripts/bench-windows.sh [ROUNDS]
set -uo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
./scripts/build.sh >/dev/null || { echo "bench: the build failed; nothing measured"; exit 0; }
./scripts/windows-build.sh build/windows build/karom render_bench >/dev/null ||
  { echo "bench: the Windows build of render_bench failed; nothing measured"; exit 0; }
export KAROM_NO_DIALOGS=1
source ./scripts/xvfb.sh
linux_bench=build/karom/render_bench
windows_bench=build/windows/karom/render_bench.exe
results=$(mktemp -d)
trap 'rm -rf "$results"; [ -n "${KAROM_XVFB_PID:-}" ] && kill "$KAROM_XVFB_PID" 2>/dev/null' EXIT

run_windows() {
  (
    source ./scripts/wine.sh
    trap wine_stop EXIT
    wine_run "$windows_bench" 640x480 2>"$results/wine.log" | tr -d '\r'
  )
}

echo "== machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), $(date -u '+%Y-%m-%d %H:%M UTC')"
for round in $(seq 1 "$rounds"); do
  echo "== round $round of $rounds: Linux"
  "$linux_bench" 640x480 | tee "$results/linux.$round" || echo "bench: render_bench failed"
  echo "== round $round of $rounds: Windows under Wine"
  run_windows | tee "$results/windows.$round"
  grep -q '^result ' "$results/windows.$round" ||
    { echo "bench: render_bench.exe measured nothing; Wine said:"; tail -n 20 "$results/wine.log"; }
done
echo "== machine after: load $(cut -d' ' -f1-3 /proc/loadavg)"

# "result W H direct game menu peak start directCpu gameCpu paced": the busiest frame's frames per second
# (field 6) and processor time per frame (field 10) of the game, and of the direct-GL replay (4, 9).
echo
echo "busiest play frame at 640x480, vertical sync off (median of each run's rounds)"
printf '%-6s %15s %15s %15s %15s %9s\n' round "Linux fps" "Linux cpu ms" "Windows fps" "Windows cpu ms" "Win/Linux"
for round in $(seq 1 "$rounds"); do
  lf= lc= wf= wc=
  read -r lf lc < <(awk '/^result / {print $6, $10}' "$results/linux.$round" 2>/dev/null)
  read -r wf wc < <(awk '/^result / {print $6, $10}' "$results/windows.$round" 2>/dev/null)
  ratio=$(awk -v w="${wf:-0}" -v l="${lf:-0}" 'BEGIN { if (l > 0 && w > 0) printf "%.2f", w / l; else print "-" }')
  printf '%-6s %15s %15s %15s %15s %9s\n' "$round" "${lf:--}" "${lc:--}" "${wf:--}" "${wc:--}" "$ratio"
done
echo "renderer: Linux $(sed -n 's/^renderer: \([^;]*\);.*/\1/p' "$results/linux.1" | head -n1)," \
  "Windows $(sed -n 's/^renderer: \([^;]*\);.*/\1/p' "$results/windows.1" | head -n1)"
exit 0
