# What the real-display test scripts share; sourced, never run. A script sets, before sourcing:
#
#   label   what its FAIL lines name ("wm sdl title-drag, openbox, scale 1")
#   out     where a failing run leaves its pictures and logs
#   prog    the program
#
# and gets: the work directory $work, removed at exit and copied to $out unless the script set
# status=0 at its end; $pids, killed at exit, as are $app_pid (the program, while it runs) and
# $wm_pid (a window manager); fail; bounded polls; the headless desktop as the reference; dump
# rectangles; exact picture comparison; a private Xvfb and openbox; an X window's geometry and
# pixels. Every wait is a bounded poll of a condition, never a bare sleep.

# Debian's ImageMagick by full path: a convert found first on PATH may be something else.
IMPORT=/usr/bin/import
CONVERT=/usr/bin/convert
COMPARE=/usr/bin/compare
for tool in "$IMPORT" "$CONVERT" "$COMPARE"; do
  [[ -x $tool ]] || { echo "FAIL: $tool is missing (Debian package imagemagick)" >&2; exit 1; }
done

# need PACKAGES TOOL...: each TOOL is on PATH, or the script fails naming the Debian PACKAGES.
need() {
  local packages=$1 tool
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (Debian packages $packages)" >&2; exit 1; }
  done
}

work=$(mktemp -d)
pids=()
app_pid=
wm_pid=
status=1

cleanup() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null || true
  [[ -n $wm_pid ]] && kill "$wm_pid" 2>/dev/null || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [[ $status -ne 0 ]]; then
    rm -rf "$out" && mkdir -p "$out" && cp -r "$work"/. "$out"/ 2>/dev/null && echo "artifacts in $out" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL [$label]: $*" | tee "$work/failure.txt" >&2
  if [[ -s $work/app.err ]]; then echo "--- program's stderr:" >&2; cat "$work/app.err" >&2; fi
  exit 1
}

# poll SECONDS COMMAND...: runs COMMAND every 50 ms until it succeeds; fails after SECONDS. While
# the program runs ($app_pid set), its ending first fails the script.
poll() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    [[ -z $app_pid ]] || kill -0 "$app_pid" 2>/dev/null || fail "the program ended early"
    sleep 0.05
  done
}

# wait_exit SECONDS: the program ends within SECONDS; app_status is its status.
wait_exit() {
  local pid=$app_pid
  app_pid=  # its end is what poll waits for here, not a failure
  poll "$1" bash -c "! kill -0 $pid 2>/dev/null" || { app_pid=$pid; fail "the program did not end within $1 s"; }
  app_status=0
  wait "$pid" || app_status=$?
}

# ---- the headless desktop: where the windows are and what they show ----

# run_headless WxH SCALE SCRIPT-LINES...: the program on the headless desktop with those lines.
run_headless() {
  local desktop=$1 scale=$2 script="$work/script.$RANDOM"
  shift 2
  printf '%s\n' "$@" >"$script"
  env -u DISPLAY -u WAYLAND_DISPLAY PM_HOST=headless PM_DESKTOP="$desktop" PM_SCALE="$scale" \
    PM_SCRIPT="$script" "$prog" >"$work/headless.out" 2>"$work/headless.err" ||
    fail "the headless run ($*) ended with status $?: $(cat "$work/headless.err")"
}

# rect FILE PATTERN: "x0 y0 x1 y1" (desktop coordinates, lower-left origin) of the first dump
# line with PATTERN.
rect() {
  local line
  line=$(grep -m1 -F -- "$2" "$1") || fail "no window with $2 in $(basename "$1")"
  sed -E 's/.* rect=(-?[0-9]+),(-?[0-9]+),(-?[0-9]+),(-?[0-9]+) .*/\1 \2 \3 \4/' <<<"$line"
}
centre() { local r=($1); echo "$(((r[0] + r[2]) / 2)) $(((r[1] + r[3]) / 2))"; }
# crop_shot SHOT RECT OUT: the part of a headless shot $head_h pixels high that a top-level
# window at desktop rectangle RECT covers.
crop_shot() {
  local r=($2)
  "$CONVERT" "$1" -crop "$((r[2] - r[0]))x$((r[3] - r[1]))+${r[0]}+$((head_h - r[3]))" +repage "$3"
}
# same A B: the two pictures have exactly the same pixels.
same() { [[ $("$COMPARE" -metric AE "$1" "$2" null: 2>&1) == 0 ]]; }

# ---- the X server and the window manager ----

# start_xvfb WxH [DPI]: a private X server ($xvfb_pid), which picks its own display; DISPLAY
# names it, and no setting of the caller's reaches the program.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "$1"x24 ${2:+-dpi "$2"} -noreset -nolisten tcp 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  pids+=($xvfb_pid)
  started() {
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    [[ -s $work/display ]]
  }
  poll 20 started || fail "Xvfb gave no display number: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -1 "$work/display")"
  unset WAYLAND_DISPLAY PM_HOST PM_SCRIPT PM_DESKTOP PM_SCALE PM_MODE
}

# start_openbox: Debian's openbox manages the screen ($wm_pid). It names itself on the screen
# while it is still starting, and a window mapped then may never be managed; its start-up
# command runs once it handles every window.
start_openbox() {
  need "openbox wmctrl" openbox wmctrl
  rm -f "$work/openbox-ready"
  openbox --sm-disable --startup "touch $work/openbox-ready" >>"$work/openbox.log" 2>&1 &
  wm_pid=$!
  poll 30 test -e "$work/openbox-ready" || fail "openbox did not start: $(cat "$work/openbox.log")"
  wmctrl -m 2>/dev/null | grep -q "^Name: Openbox" || fail "openbox does not manage the screen"
}

# ---- X windows ----

# The program's mapped windows.
windows() { xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null || true; }
# geometry WID: "x y width height" on the screen.
geometry() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$X $Y $WIDTH $HEIGHT"
}
# shows WID REF.png: the window's pixels are exactly REF.png (read into window.png).
shows() { "$IMPORT" -window "$1" "$work/window.png" 2>/dev/null && same "$work/window.png" "$2"; }
# expect_shows WID REF.png WHAT: the window comes to show REF.png within 30 s.
expect_shows() {
  poll 30 shows "$1" "$2" || {
    cp "$work/window.png" "$work/actual-$(basename "$2")" 2>/dev/null || true
    { xwininfo -id "$1"; xprop -id "$1" WM_STATE _NET_WM_STATE; } >"$work/window-state.txt" 2>&1 || true
    fail "window $1 never showed $3 (see actual-$(basename "$2"); it is $(geometry "$1"))"
  }
}
