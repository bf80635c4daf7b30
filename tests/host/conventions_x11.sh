#!/usr/bin/env bash
# The display hosts' part in the desktop's conventions, on a private Xvfb: the window manager's
# synchronised resizes (_NET_WM_SYNC_REQUEST, the X11 host's), and the clipboard handed to a
# clipboard manager when the program ends. x11_peer (x11_peer.c) plays the window manager's and
# the clipboard manager's part.
#
#   conventions_x11.sh PROGRAM PEER CASE [HOST]
#
# HOST is x11 (the default) or sdl.
#
# CASE is one of:
#   sync-windows, sync-desktop  sizes asked with a counter value, in windows and desktop mode:
#                               when the counter reaches the value, the window already shows its
#                               frame at the new size
#   sync-openbox                a drag of the frame's corner, which openbox carries out with
#                               sync requests: the counter has moved on
#   manager-keep                a colour copied, the program closed: a clipboard manager has it
#   manager-silent              a clipboard manager that never answers: the program still ends
#
# Every wait is a bounded poll, never a bare sleep. On failure the pictures and logs are left in
# ./x11-output/conventions-CASE/.
set -euo pipefail

prog=$1
peer=$2
case=$3
host=${4:-x11}
screen_w=1280 screen_h=1024

label="conventions $host $case"
out="$PWD/x11-output/conventions-$host-$case"
source "$(dirname "$0")/display_test.sh"
need "xvfb xdotool x11-utils xclip" Xvfb xdotool xprop xclip

alive() { kill -0 "$app_pid" 2>/dev/null; }
ended() { ! alive; }

start_x() { start_xvfb ${screen_w}x${screen_h}; }

# start_app [ENV...]: the program on the host; wid is its (first) top-level window.
start_app() {
  env PM_HOST="$host" "$@" "$prog" >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
  wid=
  find_window() { wid=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | head -1) && [[ -n $wid ]]; }
  poll 30 find_window || fail "no window of the program appeared"
}

# settled: the window shows the same pixels twice running, in settled.png.
settled() {
  "$IMPORT" -window "$wid" "$work/a.png" 2>/dev/null && sleep 0.2 &&
    "$IMPORT" -window "$wid" "$work/settled.png" 2>/dev/null && same "$work/a.png" "$work/settled.png"
}

# The window says it takes part: the protocol, and a counter that exists.
expect_sync_hints() {
  xprop -id "$wid" WM_PROTOCOLS | grep -q '_NET_WM_SYNC_REQUEST' ||
    fail "WM_PROTOCOLS lacks _NET_WM_SYNC_REQUEST: $(xprop -id "$wid" WM_PROTOCOLS)"
  xprop -id "$wid" _NET_WM_SYNC_REQUEST_COUNTER | grep -Eq '^_NET_WM_SYNC_REQUEST_COUNTER\(CARDINAL\) = [1-9][0-9]*$' ||
    fail "no _NET_WM_SYNC_REQUEST_COUNTER: $(xprop -id "$wid" _NET_WM_SYNC_REQUEST_COUNTER)"
  "$peer" counter "$wid" >/dev/null || fail "the counter it names does not exist"
}
counter_value() { local v=($("$peer" counter "$wid")); echo "${v[1]}"; }

# copy: Ctrl+C in the focused frame puts the colour on the clipboard; copied is that text.
copy() {
  xdotool windowfocus --sync "$wid"
  copied=
  holds() { copied=$(timeout 5 xclip -selection clipboard -out 2>/dev/null) && [[ $copied == '#'* ]]; }
  xdotool key ctrl+c
  poll 15 holds || fail "Ctrl+C put no colour on the clipboard ('$copied')"
}
close_app() {
  xdotool windowfocus --sync "$wid" key alt+F4
  poll 30 ended || fail "Alt+F4 did not end the program"
  wait "$app_pid" && app_status=0 || app_status=$?
  app_pid=
  [[ $app_status -eq 0 ]] || fail "Alt+F4 ended the program with status $app_status"
}

case $case in
sync-windows | sync-desktop)
  # As a window manager's resize: each size is asked with a counter value (one past 32 bits, to
  # see both halves), and the moment the counter reaches it the window shows all of its frame
  # at that size: the same pixels it settles on.
  start_x
  if [[ $case == sync-desktop ]]; then start_app PM_MODE=desktop; else start_app; fi
  poll 20 settled || fail "the window never settled on its first frame"
  expect_sync_hints
  for step in "1 700 500" "7 900 700" "5000000000 500 400" "5000000001 640 480"; do
    s=($step)
    "$peer" sync "$wid" ${s[0]} ${s[1]} ${s[2]} "$work/at-${s[0]}.ppm" 2>"$work/peer.err" ||
      fail "sized to ${s[1]}x${s[2]} with sync value ${s[0]}: $(cat "$work/peer.err")"
    poll 20 settled || fail "the window never settled at ${s[1]}x${s[2]}"
    same "$work/at-${s[0]}.ppm" "$work/settled.png" ||
      fail "when the counter reached ${s[0]} the window did not yet show its frame at ${s[1]}x${s[2]} (see at-${s[0]}.ppm, settled.png)"
    [[ $(counter_value) == "${s[0]}" ]] || fail "the counter is $(counter_value), not ${s[0]}"
  done
  ;;

sync-openbox)
  # A drag of the frame's bottom-right corner, handed to openbox, which sizes the window step
  # by step and waits for the counter at each (it set the counter to 0 when the drag began):
  # the counter moved on, and the window took the drag's size.
  start_x
  start_openbox
  start_app
  poll 20 settled || fail "the window never settled on its first frame"
  expect_sync_hints
  before=($(geometry "$wid"))
  xdotool mousemove $((before[0] + before[2] - 2)) $((before[1] + before[3] - 2)) mousedown 1
  for _ in 1 2 3 4 5; do xdotool mousemove_relative -- 20 10; sleep 0.05; done
  xdotool mouseup 1
  sized() { local g=($(geometry "$wid")); ((g[2] == before[2] + 100 && g[3] == before[3] + 50)); }
  poll 15 sized || fail "dragged by 100,50, the window went from ${before[2]}x${before[3]} to $(geometry "$wid")"
  v=$(counter_value)
  ((v > 0)) || fail "openbox's resize left the counter at $v: no sync request was answered"
  ;;

manager-keep | manager-silent)
  # A clipboard manager runs; the program copies a colour and ends: it asked the manager for
  # SAVE_TARGETS either way. One that keeps took the text while the program served it, and now
  # gives it to others; one that takes the request and never answers still lets the program end
  # (its wait is bounded), with status 0.
  mode=${case#manager-}
  start_x
  "$peer" manager "$mode" "$work/manager-ready" 2>"$work/manager.err" &
  pids+=($!)
  poll 20 test -e "$work/manager-ready" || fail "the clipboard manager did not start: $(cat "$work/manager.err")"
  start_app
  copy
  close_app
  test -e "$work/manager-ready.asked" || fail "the program never asked the clipboard manager for SAVE_TARGETS"
  if [[ $mode == keep ]]; then
    kept=$(timeout 5 xclip -selection clipboard -out 2>/dev/null) || true
    [[ $kept == "$copied" ]] || fail "after the program ended the clipboard holds '$kept', not '$copied'"
  fi
  ;;

*)
  fail "no case $case"
  ;;
esac

status=0
echo "ok [conventions $host $case]"
