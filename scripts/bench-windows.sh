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

# "result WINDOW PICTURE direct game menu peak start directCpu gameCpu paced": the busiest frame's frames
# per second (field 5) and processor time per frame (field 10) of the game.
echo
echo "busiest play frame at 640x480, vertical sync off: frames per second and processor time per frame of the"
echo "game (each run's median of its rounds), Windows under Wine against Linux"
for round in $(seq 1 "$rounds"); do
  read -r lf lc < <(awk '/^result / {print $5, $10}' "$results/linux.$round" 2>/dev/null)
  read -r wf wc < <(awk '/^result / {print $5, $10}' "$results/windows.$round" 2>/dev/null)
  echo "$round ${lf:-0} ${wf:-0} ${lc:-0} ${wc:-0}"
done | awk '
  function ratio(a, b) { return (a > 0 && b > 0) ? sprintf("%.2f", a / b) : "-" }
  function median(column,   i, j, n, v, t) {
    n = 0
    for (i = 1; i <= NR; ++i) if (value[i, column] > 0) v[++n] = value[i, column]
    for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
    return n == 0 ? 0 : (n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2)
  }
  function row(name, lf, wf, lc, wc) {
    printf "%-7s %10s %12s %9s %13s %15s %9s\n", name, (lf > 0 ? lf : "-"), (wf > 0 ? wf : "-"),
      ratio(wf, lf), (lc > 0 ? lc : "-"), (wc > 0 ? wc : "-"), ratio(wc, lc)
  }
  BEGIN { printf "%-7s %10s %12s %9s %13s %15s %9s\n", "run", "Linux fps", "Windows fps", "Win/Lin", "Linux cpu ms", "Windows cpu ms", "Win/Lin" }
  { for (c = 2; c <= 5; ++c) value[NR, c] = $c; row($1, $2, $3, $4, $5) }
  END { row("median", median(2), median(3), median(4), median(5)) }'
echo "renderer: Linux $(sed -n 's/^renderer: \([^;]*\);.*/\1/p' "$results/linux.1" | head -n1)," \
  "Windows $(sed -n 's/^renderer: \([^;]*\);.*/\1/p' "$results/windows.1" | head -n1)"
exit 0
