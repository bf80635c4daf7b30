#!/usr/bin/env bash
# HueSampler on a real X server: a private Xvfb, the program in its host window, xdotool for the
# mouse and keyboard, ImageMagick's import for what the screen shows.
#
#   huesampler_x11.sh PROGRAM CASE [HOST]      HOST: x11 (the default) or sdl, as PM_HOST
#
# Where things are comes from the headless desktop: the same program, run with PM_HOST=headless
# at the same size, dumps its window tree (rectangles in desktop coordinates, lower-left origin)
# and shoots the desktop after the same input. The real screen must then show exactly those
# pixels, and the known points (button faces, the status bar, the dialog) must have the colours
# the case expects. Every wait is a bounded poll of a condition, never a bare sleep.
# On failure the screenshots are left in ./x11-output/CASE/.
set -euo pipefail

prog=$1
case=$2
host=${3:-x11}
name=$(basename "$prog")
# The device scale of both desktops, headless and on the X server.
scale=1
[[ $case == scale-2 ]] && scale=2

label="$host $case"
out="$PWD/x11-output/$host-$case"
source "$(dirname "$0")/display_test.sh"
need "xvfb xdotool" Xvfb xdotool

# ---- the headless desktop: layout and reference pictures ----

# headless SCRIPT-LINES...: runs the program headless at 1024x768 with those lines.
headless() { run_headless 1024x768 $scale "$@"; }

button() { rect "$work/layout.txt" "class=\"GradButton\" id=$1 "; }

# A point a quarter in from the lower-left corner of a desktop rectangle (on the shaded face,
# away from the outline and the label), in desktop coordinates.
face() { local r=($1); echo "$((r[0] + (r[2] - r[0]) / 4)) $((r[1] + (r[3] - r[1]) / 4))"; }

# Desktop point (lower-left origin) to a point in the host window (top-left origin).
xy() { local p=($1); echo "${p[0]} $((767 - p[1]))"; }

# pixel PNG "X Y": RRGGBB at a window point of a picture of the desktop.
pixel() {
  local p=($2)
  "$CONVERT" "$1" -format "%[hex:u.p{${p[0]},${p[1]}}]" info:
}
channels() { local h=$1; echo "$((16#${h:0:2})) $((16#${h:2:2})) $((16#${h:4:2}))"; }

# ---- the X server and the program on it ----

start_x() {
  start_xvfb 1280x1024
  export PM_HOST=$host
}

start_app() {
  PM_MODE=desktop PM_SCALE=$scale PM_DESKTOP=1024x768 "$prog" >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
  wid=$(timeout 15 xdotool search --sync --name "^${name}\$" | head -1) || true
  [[ -n $wid ]] || fail "no window named $name appeared"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  win_x=$X win_y=$Y
  [[ $WIDTH == 1024 && $HEIGHT == 768 ]] || fail "the window is ${WIDTH}x${HEIGHT}, not 1024x768"
}

# shoot PNG: what the host window shows now, read from the root window of the server.
shoot() {
  "$IMPORT" -window root -crop "1024x768+${win_x}+${win_y}" +repage "$1"
}

# wait_for REF.png WHAT: polls the screen until it shows exactly REF.png (up to 15 s).
wait_for() {
  local shot="$work/screen.png" deadline=$((SECONDS + 15))
  while ((SECONDS < deadline)); do
    shoot "$shot"
    same "$shot" "$1" && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended while waiting for $2"
    sleep 0.1
  done
  cp "$shot" "$work/actual-$(basename "$1")"
  "$COMPARE" "$shot" "$1" "$work/diff-$(basename "$1")" 2>/dev/null || true
  fail "the screen never showed $2 (see actual-$(basename "$1"), diff-$(basename "$1"))"
}

# click_at "X Y": mouse button 1 at a desktop point.
click_at() {
  local p
  p=$(xy "$1")
  xdotool mousemove --window "$wid" ${p} click 1
}

# expect_hue "X Y" red|green|blue|grey WHAT: the screen pixel has that hue.
expect_hue() {
  local hex c
  hex=$(pixel "$work/screen.png" "$(xy "$1")")
  c=($(channels "$hex"))
  case $2 in
    red) ((c[0] > c[1] && c[1] == c[2])) ;;
    green) ((c[1] > c[0] && c[0] == c[2])) ;;
    blue) ((c[2] > c[0] && c[0] == c[1])) ;;
    grey) ((c[0] == c[1] && c[1] == c[2])) ;;
  esac || fail "$3 at desktop ($1) is #$hex, not $2"
}

# ---- the cases ----

headless "dump $work/layout.txt" "shot $work/start.png"
[[ $(grep -c 'class="GradButton"' "$work/layout.txt") -eq 10 ]] || fail "the headless desktop has not 10 buttons"

case $case in
starts-and-draws)
  start_x
  start_app
  wait_for "$work/start.png" "the program's first frame"
  # Each pair is tinted its colour, the About button the grey of the starting colour.
  for id in 3 4; do expect_hue "$(face "$(button $id)")" red "red button $id"; done
  for id in 5 6; do expect_hue "$(face "$(button $id)")" green "green button $id"; done
  for id in 7 8; do expect_hue "$(face "$(button $id)")" blue "blue button $id"; done
  expect_hue "$(face "$(button 9)")" grey "the About button"
  ;;

red-steps)
  red_up=$(centre "$(button 4)")
  about=$(face "$(button 9)")
  status_rect=($(button 2))
  headless "click $red_up" "click $red_up" "click $red_up" "shot $work/after.png"
  start_x
  start_app
  wait_for "$work/start.png" "the program's first frame"
  cp "$work/screen.png" "$work/before.png"
  before_about=$(pixel "$work/before.png" "$(xy "$about")")
  for _ in 1 2 3; do click_at "$red_up"; done
  wait_for "$work/after.png" "the desktop after three clicks on red >"
  expect_hue "$about" red "the About button after three red steps"
  [[ $(pixel "$work/screen.png" "$(xy "$about")") != "$before_about" ]] || fail "the About button kept its colour"
  # The status bar's text changed: its picture differs from the one before the clicks.
  crop="$((status_rect[2] - status_rect[0]))x$((status_rect[3] - status_rect[1]))+${status_rect[0]}+$((768 - status_rect[3]))"
  "$CONVERT" "$work/before.png" -crop "$crop" +repage "$work/status-before.png"
  "$CONVERT" "$work/screen.png" -crop "$crop" +repage "$work/status-after.png"
  same "$work/status-before.png" "$work/status-after.png" && fail "the status bar did not change"
  ;;

about-dialog)
  about=$(centre "$(button 9)")
  headless "click $about" "dump $work/dialog.txt" "shot $work/dialog.png" "key space" "shot $work/closed.png"
  ok=$(rect "$work/dialog.txt" 'class="GradButton" id=1 text="OK"')
  start_x
  start_app
  wait_for "$work/start.png" "the program's first frame"
  click_at "$about"
  wait_for "$work/dialog.png" "the About dialog"
  # The OK button is on the screen where the dump says, in the control's own shading.
  [[ $(pixel "$work/screen.png" "$(xy "$(face "$ok")")") == $(pixel "$work/start.png" "$(xy "$(face "$ok")")") ]] &&
    fail "nothing new is drawn where the OK button should be"
  xdotool windowfocus --sync "$wid" key space
  wait_for "$work/closed.png" "the desktop with the dialog closed"
  ;;

scale-2)
  # Everything twice as large, and still exactly the headless desktop's pixels.
  red_up=$(centre "$(button 4)")
  headless "click $red_up" "shot $work/after.png"
  start_x
  start_app
  wait_for "$work/start.png" "the program's first frame at scale 2"
  r=($(button 4))
  (((r[3] - r[1]) >= 36)) || fail "the red > button is $((r[3] - r[1])) pixels high at scale 2"
  click_at "$red_up"
  wait_for "$work/after.png" "the desktop after a click on red > at scale 2"
  ;;

alt-f4)
  start_x
  start_app
  wait_for "$work/start.png" "the program's first frame"
  p=$(xy "$(centre "$(button 2)")")
  xdotool mousemove --window "$wid" ${p} windowfocus --sync "$wid" key alt+F4
  wait_exit 10
  [[ $app_status -eq 0 ]] || fail "Alt+F4 ended the program with status $app_status"
  [[ -z $(xdotool search --name "^${name}\$" 2>/dev/null) ]] || fail "the window is still there"
  ;;

lost-display)
  start_x
  start_app
  wait_for "$work/start.png" "the program's first frame"
  kill -KILL "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
  wait_exit 10
  [[ $app_status -eq 1 ]] || fail "a lost display ended the program with status $app_status, not 1"
  [[ $(wc -l <"$work/app.err") -eq 1 ]] || fail "not one line on stderr"
  grep -q "^$name: lost the display" "$work/app.err" || fail "stderr does not say that the display was lost"
  ;;

clipboard)
  # The desktop's clipboard, through SDL: a colour pasted from another program, and the colour
  # copied back out, in the form colour users paste into stylesheets.
  command -v xclip >/dev/null || fail "xclip is missing (Debian package xclip)"
  headless "clipboard-set rgb(255, 128, 0)" "key ctrl+v" "shot $work/pasted.png"
  start_x
  start_app
  wait_for "$work/start.png" "the program's first frame"
  printf 'rgb(255, 128, 0)' | xclip -selection clipboard -in
  # Reading another program's selection gives its owner a second, which a loaded machine can miss;
  # a paste that found nothing changes nothing, and pasting the same text again is harmless.
  xdotool windowfocus --sync "$wid"
  pasted=0
  deadline=$((SECONDS + 15))
  while ((SECONDS < deadline)); do
    xdotool key ctrl+v
    sleep 0.2
    shoot "$work/screen.png"
    if same "$work/screen.png" "$work/pasted.png"; then pasted=1; break; fi
  done
  ((pasted)) || wait_for "$work/pasted.png" "the desktop after pasting rgb(255, 128, 0)"
  xdotool key ctrl+c
  copied=
  deadline=$((SECONDS + 15))
  while ((SECONDS < deadline)); do
    copied=$(timeout 5 xclip -selection clipboard -out 2>/dev/null) || true
    [[ $copied == "#FF8000" ]] && break
    sleep 0.1
  done
  [[ $copied == "#FF8000" ]] || fail "the clipboard holds '$copied' after Ctrl+C, not #FF8000"
  # The X11 host's own selection (SDL2 serves its own): the MIME name that toolkits ask for,
  # and SAVE_TARGETS for a clipboard manager.
  if [[ $host == x11 ]]; then
    targets=$(timeout 5 xclip -selection clipboard -out -t TARGETS 2>/dev/null) || true
    for t in UTF8_STRING 'text/plain;charset=utf-8' SAVE_TARGETS; do
      grep -qxF "$t" <<<"$targets" || fail "the clipboard's TARGETS lack $t: $targets"
    done
    mime=$(timeout 5 xclip -selection clipboard -out -t 'text/plain;charset=utf-8' 2>/dev/null) || true
    [[ $mime == "#FF8000" ]] || fail "text/plain;charset=utf-8 gives '$mime', not #FF8000"
  fi
  ;;

no-display)
  rc=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u PM_HOST "$prog" >"$work/app.out" 2>"$work/app.err" || rc=$?
  [[ $rc -eq 1 ]] || fail "without a display the program ended with status $rc, not 1"
  expected="$name: no display found (set DISPLAY, or run with PM_HOST=headless to run without one)"
  [[ $(cat "$work/app.err") == "$expected" ]] || fail "stderr is not the one line: $expected"
  ;;

*)
  fail "no case $case"
  ;;
esac

status=0
echo "ok [$host $case]"
