#!/usr/bin/env bash
# Start-up of HueSampler on an X server: the time from start to its first frame on the screen and
# exit (PM_EXIT_AFTER_FIRST_FRAME=1), and its peak memory, next to a bare SDL2 window that does
# the least possible (bare_sdl.c). Also the CPU an idle HueSampler uses. Runs under its own Xvfb.
#
#   bench/startup.sh [PROGRAM]      PROGRAM defaults to build/bin/huesampler
#
# Needs: hyperfine, xvfb, GNU time (/usr/bin/time), gcc and libsdl2-dev.
# Aim: first frame within 1.3x of the bare SDL2 window, and under 15 MiB.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
prog=$(readlink -f "${1:-$here/../build/bin/huesampler}")
[[ -x $prog ]] || { echo "startup.sh: no program at $prog (build it first)" >&2; exit 2; }
for tool in hyperfine Xvfb gcc pkg-config /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "startup.sh: $tool is missing" >&2; exit 2; }
done

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

gcc -O2 -o "$work/bare_sdl" "$here/bare_sdl.c" $(pkg-config --cflags --libs sdl2)

Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 400); do [[ -s $work/display ]] && break; sleep 0.05; done
[[ -s $work/display ]] || { echo "startup.sh: Xvfb did not start" >&2; exit 2; }
export DISPLAY=":$(head -1 "$work/display")"
unset WAYLAND_DISPLAY PM_HOST PM_SCRIPT PM_DESKTOP
export PM_EXIT_AFTER_FIRST_FRAME=1 PM_SCALE=1

# Both must really reach their first frame and end cleanly before they are timed.
"$prog" || { echo "startup.sh: $prog ended with status $?" >&2; exit 1; }
"$work/bare_sdl"

hyperfine -N --warmup 5 --runs 40 --export-csv "$work/times.csv" \
  -n huesampler "$prog" -n bare_sdl2 "$work/bare_sdl"

# mean_ms NAME: mean and standard deviation of a command's runs, in milliseconds.
mean_ms() {
  awk -F, -v n="$1" '$1 == n {printf "%.1f %.1f\n", $2 * 1000, $3 * 1000}' "$work/times.csv"
}

# peak_kib CMD...: the largest maximum resident set size over five runs, in KiB.
peak_kib() {
  local best=0 kib
  for _ in 1 2 3 4 5; do
    kib=$(/usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ {print $2}')
    ((kib > best)) && best=$kib
  done
  echo "$best"
}

read -r hs_ms hs_sd < <(mean_ms huesampler)
read -r bare_ms bare_sd < <(mean_ms bare_sdl2)
hs_kib=$(peak_kib "$prog")
bare_kib=$(peak_kib "$work/bare_sdl")

# Idle: the program waits for events; over five seconds it should use no CPU at all.
unset PM_EXIT_AFTER_FIRST_FRAME
"$prog" &
pid=$!
sleep 1
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
t0=$(ticks "$pid")
sleep 5
t1=$(ticks "$pid")
kill "$pid"
wait "$pid" 2>/dev/null || true
hz=$(getconf CLK_TCK)

echo
echo "first frame and exit:  huesampler ${hs_ms} ms (± ${hs_sd}),  bare SDL2 ${bare_ms} ms (± ${bare_sd})"
awk -v a="$hs_ms" -v b="$bare_ms" 'BEGIN {printf "ratio:                 %.2fx  (aim: at most 1.30x)\n", a / b}'
awk -v a="$hs_kib" -v b="$bare_kib" 'BEGIN {printf "peak memory:           huesampler %.1f MiB,  bare SDL2 %.1f MiB  (aim: under 15 MiB)\n", a / 1024, b / 1024}'
awk -v t="$((t1 - t0))" -v hz="$hz" 'BEGIN {printf "idle CPU over 5 s:     %.0f ms\n", t * 1000 / hz}'
