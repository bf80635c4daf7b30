#!/usr/bin/env bash
# Start-up of HueSampler on an X server, side by side in one run with its peers: the time from
# start to its first frame on the screen and exit (PM_EXIT_AFTER_FIRST_FRAME=1), and its peak
# memory, for each host that shows a window on X (x11, sdl), next to the peer programs of
# ../shared/peers (raw Xlib, SDL2 software surface, FLTK, GTK 3), which draw the same ten
# gradient buttons; then on weston nested in the same Xvfb, the Wayland host against SDL2's
# Wayland driver. Also the CPU an idle HueSampler uses. Runs under its own Xvfb.
#
#   [WM=openbox] bench/startup.sh [PROGRAM [PEERS]]
#       PROGRAM  defaults to build/bin/huesampler
#       PEERS    a directory with the peers built (make -C ../shared/peers B=DIR); without one
#                they are built into a scratch directory when their sources are at hand
#       WM       a window manager to run on the X server first (openbox); none by default
#
# Needs: hyperfine, xvfb, GNU time (/usr/bin/time), weston, openbox for the run under a window
# manager, and to build the peers gcc, g++, libfltk1.3-dev, libgtk-3-dev, libsdl2-dev,
# libxcb-shm0-dev, libfreetype-dev, libfontconfig-dev.
# Aims: first frame at most 0.6x FLTK's and peak memory at most FLTK's; on the X11 host, first
# frame at most 1.3x the floor program's (floor_xcb -t: this very window with raw xcb, the labels
# by FreeType from a font opened by path) and peak RSS at most 6 MiB, without a window manager
# and with openbox.
#
# HueSampler keeps what fontconfig and FreeType answered between runs ($XDG_CACHE_HOME/pm): the
# runs are timed with that cache made (as every start after the first finds it), and the first
# start with an empty one is shown as its own line (huesampler-x11-cold).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
prog=$(readlink -f "${1:-$here/../build/bin/huesampler}")
peers=${2:-}
[[ -x $prog ]] || { echo "startup.sh: no program at $prog (build it first)" >&2; exit 2; }
for tool in hyperfine Xvfb /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "startup.sh: $tool is missing" >&2; exit 2; }
done

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [[ -n ${wm_pid:-} ]] && kill "$wm_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

if [[ -z $peers ]]; then
  src=$(readlink -f "$here/../../shared/peers" 2>/dev/null || true)
  [[ -z $src || ! -f $src/Makefile ]] && src=/work/shared/peers
  if [[ -f $src/Makefile ]] && make -s -C "$src" B="$work/peers" >/dev/null 2>&1; then
    peers=$work/peers
  else
    echo "startup.sh: no peers (give their directory as the second argument); measuring HueSampler alone" >&2
  fi
fi

Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 400); do [[ -s $work/display ]] && break; sleep 0.05; done
[[ -s $work/display ]] || { echo "startup.sh: Xvfb did not start" >&2; exit 2; }
export DISPLAY=":$(head -1 "$work/display")"
wm_pid=
WM_NOTE=", no window manager"
if [[ -n ${WM:-} ]]; then
  command -v "$WM" >/dev/null || { echo "startup.sh: $WM is missing" >&2; exit 2; }
  "$WM" >"$work/wm.log" 2>&1 &
  wm_pid=$!
  sleep 1
  WM_NOTE=", window manager: $WM"
fi
unset WAYLAND_DISPLAY PM_HOST PM_SCRIPT PM_DESKTOP PM_SCALE

# name command...: the programs, each as hyperfine runs it.
names=() commands=()
add() { names+=("$1"); commands+=("$2"); }
# Each host in both modes: a window per frame (the default) and the whole PM desktop in one
# window.
add huesampler-x11 "env PM_HOST=x11 PM_EXIT_AFTER_FIRST_FRAME=1 PM_SCALE=1 $prog"
add huesampler-x11-desktop "env PM_HOST=x11 PM_MODE=desktop PM_EXIT_AFTER_FIRST_FRAME=1 PM_SCALE=1 $prog"
add huesampler-sdl "env PM_HOST=sdl PM_EXIT_AFTER_FIRST_FRAME=1 PM_SCALE=1 $prog"
add huesampler-sdl-desktop "env PM_HOST=sdl PM_MODE=desktop PM_EXIT_AFTER_FIRST_FRAME=1 PM_SCALE=1 $prog"
# The first start of all, with no kept answers: each run gets an empty cache of its own.
mkdir -p "$work/cold"
add huesampler-x11-cold "env PM_HOST=x11 PM_EXIT_AFTER_FIRST_FRAME=1 PM_SCALE=1 XDG_CACHE_HOME=$work/cold/none $prog"
if [[ -n $peers ]]; then
  for p in xlib_gradient sdl_gradient_sw fltk_buttons gtk_buttons; do
    [[ -x $peers/$p ]] && add "$p" "env PEER_EXIT_AFTER_FIRST_FRAME=1 $peers/$p"
  done
  [[ -x $peers/floor_xcb ]] && add floor_xcb "$peers/floor_xcb -t"
  [[ -x $peers/floor_xcb_fc ]] && add floor_xcb_fc "$peers/floor_xcb_fc -t -f"
fi

# Each must really reach its first frame and end cleanly before it is timed (one GTK run also
# makes GDK's visual cache, as on a desktop where any GTK 3 program has run).
for c in "${commands[@]}"; do
  $c >/dev/null || { echo "startup.sh: '$c' ended with status $?" >&2; exit 1; }
done

args=()
for i in "${!names[@]}"; do args+=(-n "${names[$i]}" "${commands[$i]}"); done
# Runs in turn, one of each after another (hyperfine takes the commands one after the other, so
# each round is made by hand: 40 rounds of one run each, appended).
export XDG_CACHE_HOME=$work/cache
for c in "${commands[@]}"; do $c >/dev/null; done  # the kept answers made once
: >"$work/times.csv"
for round in $(seq 40); do
  for i in "${!names[@]}"; do
    rm -rf "$work/cold/none"
    hyperfine -N --runs 1 --export-csv "$work/one.csv" -n "${names[$i]}" "${commands[$i]}" >/dev/null 2>&1
    tail -n +2 "$work/one.csv" >>"$work/times.csv"
  done
done

# median_ms NAME: the median of a command's runs, and the spread between its quartiles, in
# milliseconds.
median_ms() {
  awk -F, -v n="$1" '$1 == n {print $2 * 1000}' "$work/times.csv" | sort -n |
    awk '{v[NR] = $1} END {printf "%.2f %.2f\n", v[int((NR + 1) / 2)], v[int(NR * 3 / 4) + 1] - v[int(NR / 4) + 1]}'
}

# peak_kib CMD...: the median of the maximum resident set size over seven runs, in KiB.
peak_kib() {
  for _ in 1 2 3 4 5 6 7; do
    rm -rf "$work/cold/none"
    /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1
  done | sort -n | sed -n 4p
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)${WM_NOTE:-}"
printf '\n%-22s %12s %8s %10s\n' program "first frame" "IQR" "peak RSS"
declare -A ms kib
for i in "${!names[@]}"; do
  read -r m sd < <(median_ms "${names[$i]}")
  rm -rf "$work/cold/none"
  k=$(peak_kib ${commands[$i]})
  ms[${names[$i]}]=$m
  kib[${names[$i]}]=$k
  printf '%-22s %9s ms %5s ms %6.1f MiB\n' "${names[$i]}" "$m" "$sd" "$(awk -v k="$k" 'BEGIN {print k / 1024}')"
done

if [[ -n ${ms[fltk_buttons]:-} ]]; then
  echo
  for h in huesampler-x11 huesampler-x11-desktop huesampler-sdl huesampler-sdl-desktop; do
    awk -v n="$h" -v a="${ms[$h]}" -v b="${ms[fltk_buttons]}" -v ka="${kib[$h]}" -v kb="${kib[fltk_buttons]}" \
      'BEGIN {printf "%-22s first frame %.2fx FLTK'"'"'s (aim: at most 0.60x), peak RSS %.2fx FLTK'"'"'s (aim: at most 1.00x)\n", n, a / b, ka / kb}'
  done
fi
if [[ -n ${ms[floor_xcb]:-} ]]; then
  for h in huesampler-x11 huesampler-x11-cold; do
    awk -v n="$h" -v a="${ms[$h]}" -v b="${ms[floor_xcb]}" -v k="${kib[$h]}" \
      'BEGIN {printf "%-22s first frame %.2fx floor_xcb -t (aim: at most 1.30x), peak RSS %.1f MiB (aim: at most 6.0)\n", n, a / b, k / 1024}'
  done
fi
if [[ -n ${ms[xlib_gradient]:-} ]]; then
  awk -v a="${ms[huesampler-x11]}" -v b="${ms[xlib_gradient]}" -v k="${kib[huesampler-x11]}" \
    'BEGIN {printf "huesampler-x11   first frame %.1fx raw Xlib'"'"'s (moonshot: within 3x), peak RSS %.1f MiB (moonshot: under 6)\n", a / b, k / 1024}'
fi

# ---- On a Wayland compositor: weston nested in the same Xvfb (its X11 backend, pixman), the
# Wayland host against SDL2's Wayland driver. Aim: first frame at most half SDL2's there, and
# peak memory no more than the X11 host's.
if command -v weston >/dev/null; then
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  socket=wayland-bench-$$
  printf '[core]\nidle-time=0\n[shell]\npanel-position=none\nlocking=false\nanimation=none\nstartup-animation=none\n' \
    >"$work/weston.ini"
  weston --config="$work/weston.ini" --backend=x11-backend.so --use-pixman --socket="$socket" --width=1024 \
    --height=768 >"$work/weston.log" 2>&1 &
  weston_pid=$!
  for _ in $(seq 400); do [[ -S $XDG_RUNTIME_DIR/$socket ]] && break; sleep 0.05; done
  [[ -S $XDG_RUNTIME_DIR/$socket ]] || { echo "startup.sh: weston did not start" >&2; exit 2; }
  wnames=() wcommands=()
  wadd() { wnames+=("$1"); wcommands+=("$2"); }
  wl="env -u DISPLAY WAYLAND_DISPLAY=$socket PM_EXIT_AFTER_FIRST_FRAME=1 PM_SCALE=1"
  wadd huesampler-wayland "$wl PM_HOST=wayland $prog"
  wadd huesampler-sdl-wl "$wl PM_HOST=sdl $prog"
  wadd huesampler-sdl-wl-desktop "$wl PM_HOST=sdl PM_MODE=desktop $prog"
  for c in "${wcommands[@]}"; do
    $c >/dev/null || { echo "startup.sh: '$c' ended with status $?" >&2; exit 1; }
  done
  : >"$work/times.csv"
  for round in $(seq 40); do
    for i in "${!wnames[@]}"; do
      hyperfine -N --runs 1 --export-csv "$work/one.csv" -n "${wnames[$i]}" "${wcommands[$i]}" >/dev/null 2>&1
      tail -n +2 "$work/one.csv" >>"$work/times.csv"
    done
  done
  echo
  printf '%-26s %12s %8s %10s   (weston %s, nested)\n' program "first frame" "IQR" "peak RSS" "$(weston --version | cut -d' ' -f2)"
  for i in "${!wnames[@]}"; do
    read -r m sd < <(median_ms "${wnames[$i]}")
    k=$(peak_kib ${wcommands[$i]})
    ms[${wnames[$i]}]=$m
    kib[${wnames[$i]}]=$k
    printf '%-26s %9s ms %5s ms %6.1f MiB\n' "${wnames[$i]}" "$m" "$sd" "$(awk -v k="$k" 'BEGIN {print k / 1024}')"
  done
  awk -v a="${ms[huesampler-wayland]}" -v b="${ms[huesampler-sdl-wl-desktop]}" -v c="${ms[huesampler-sdl-wl]}" \
    -v k="${kib[huesampler-wayland]}" -v kx="${kib[huesampler-x11]}" \
    'BEGIN {printf "huesampler-wayland first frame %.2fx SDL2'"'"'s desktop window, %.2fx its windows mode (aim: at most 0.50x), peak RSS %.2fx the X11 host'"'"'s (aim: at most 1.00x)\n", a / b, a / c, k / kx}'
  kill "$weston_pid" 2>/dev/null || true
  wait "$weston_pid" 2>/dev/null || true
else
  echo "startup.sh: no weston; the Wayland host is not measured" >&2
fi

# Idle: the program waits for events; over five seconds it should use no CPU at all.
for h in x11 sdl; do
  PM_HOST=$h PM_SCALE=1 "$prog" &
  pid=$!
  sleep 1
  ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
  t0=$(ticks "$pid")
  sleep 5
  t1=$(ticks "$pid")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  awk -v h="$h" -v t="$((t1 - t0))" -v hz="$(getconf CLK_TCK)" 'BEGIN {printf "idle CPU over 5 s, %s host: %.0f ms\n", h, t * 1000 / hz}'
done
