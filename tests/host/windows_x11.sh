#!/usr/bin/env bash
# HueSampler in windows mode on a real X server: a window of its own for each top-level PM
# window, on a private Xvfb, with no window manager or under Debian's openbox.
#
#   windows_x11.sh PROGRAM CASE none|openbox [HOST]
#
# HOST is the display host (PM_HOST), sdl by default.
#
# The headless desktop, run at the screen's size and scale, says where each top-level window is
# (its dump, lower-left origin) and what it shows (its shot): each host window must be there,
# of that size, with exactly those pixels. Every wait is a bounded poll, never a bare sleep.
# On failure the pictures and logs are left in ./x11-output/windows-CASE-WM/.
set -euo pipefail

prog=$1
case=$2
wm=$3
host=${4:-sdl}
screen_w=1280 screen_h=1024
scale=1 dpi=96
[[ $case == scale-2 ]] && scale=2 dpi=192

label="windows $host $case, $wm"
out="$PWD/x11-output/windows-$host-$case-$wm"
source "$(dirname "$0")/display_test.sh"
need "xvfb xdotool x11-utils" Xvfb xdotool xprop xwininfo

# ---- the headless desktop at the screen's size: where the windows are and what they show ----
# The headless desktop keeps the window list's strip along its bottom, which the screen leaves to
# the user's own task bar: one strip taller, it has the screen's work area, and so puts and sizes
# the frame as the screen does.
head_h=$((screen_h + 24 * scale))

headless() { run_headless ${screen_w}x${head_h} $scale "$@"; }
# The top-level windows of a dump are its lines without indentation.
frame_rect() { rect "$1" 'class="WC_FRAME" id=0 text="HueSampler"'; }
# Desktop point to screen point (top-left origin).
xy() { local p=($1); echo "${p[0]} $((head_h - 1 - p[1]))"; }
crop() { crop_shot "$@"; }

# ---- the X server, the window manager and the program ----

start_x() {
  start_xvfb ${screen_w}x${screen_h} $dpi
  [[ $wm == openbox ]] && start_openbox
  return 0
}

start_app() {
  PM_HOST=$host "$prog" >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
  wid=$(timeout 30 xdotool search --sync --name "^HueSampler\$" | head -1) || true
  [[ -n $wid ]] || fail "no window named HueSampler appeared"
}

# ---- the cases ----

headless "dump $work/layout.txt" "shot $work/start.png"
frame=($(frame_rect "$work/layout.txt"))
crop "$work/start.png" "${frame[*]}" "$work/frame.png"

case $case in
window | scale-2)
  start_x
  start_app
  # Found is not yet mapped: a window manager maps it once it has seen to it.
  poll 30 bash -c "[[ \$(xdotool search --onlyvisible --pid $app_pid 2>/dev/null | wc -l) -eq 1 ]]" ||
    fail "$(windows | wc -l) windows on the screen, not one"
  [[ $(xdotool search --name '^HueSampler$' | wc -l) -eq 1 ]] || fail "not exactly one window named HueSampler"
  g=($(geometry "$wid"))
  [[ ${g[2]} -eq $((frame[2] - frame[0])) && ${g[3]} -eq $((frame[3] - frame[1])) ]] ||
    fail "the window is ${g[2]}x${g[3]}, the frame $((frame[2] - frame[0]))x$((frame[3] - frame[1]))"
  expect_shows "$wid" "$work/frame.png" "the frame's pixels"
  # Whole answers first: grep -q would stop reading xprop's long icon dump part way.
  class=$(xprop -id "$wid" WM_CLASS)
  [[ $class == *'= "huesampler", "huesampler"' ]] || fail "WM_CLASS is $class"
  icon=$(xprop -id "$wid" _NET_WM_ICON)
  [[ $icon == *'Icon ('* ]] || fail "the window has no _NET_WM_ICON"
  grep -q '^StartupWMClass=huesampler$' "$(dirname "$0")/../../packaging/huesampler.desktop" ||
    fail "the desktop entry's StartupWMClass is not the window's class"
  ;;

about)
  about=$(centre "$(rect "$work/layout.txt" 'class="GradButton" id=9 ')")
  headless "click $about" "dump $work/dialog.txt" "shot $work/dialog.png"
  dialog=($(grep -v '^ ' "$work/dialog.txt" | grep -m1 -F 'class="WC_FRAME" id=0 text=""' |
    sed -E 's/.* rect=(-?[0-9]+),(-?[0-9]+),(-?[0-9]+),(-?[0-9]+) .*/\1 \2 \3 \4/'))
  ((${#dialog[@]} == 4)) || fail "no dialog in the headless dump after a click on About"
  crop "$work/dialog.png" "${dialog[*]}" "$work/dialog-window.png"
  start_x
  start_app
  expect_shows "$wid" "$work/frame.png" "the frame's pixels"
  xdotool mousemove $(xy "$about") click 1
  poll 15 bash -c "[[ \$(xdotool search --onlyvisible --pid $app_pid 2>/dev/null | wc -l) -eq 2 ]]" ||
    fail "no second window after a click on About"
  dlg=$(windows | grep -v "^$wid\$" | head -1)
  xprop -id "$dlg" WM_TRANSIENT_FOR | grep -q "# $(printf '0x%x' "$wid")\$" ||
    fail "the dialog is not transient for the frame: $(xprop -id "$dlg" WM_TRANSIENT_FOR)"
  g=($(geometry "$dlg"))
  [[ ${g[2]} -eq $((dialog[2] - dialog[0])) && ${g[3]} -eq $((dialog[3] - dialog[1])) ]] ||
    fail "the dialog's window is ${g[2]}x${g[3]}"
  expect_shows "$dlg" "$work/dialog-window.png" "the About dialog"
  xdotool windowfocus --sync "$wid" key space
  poll 15 bash -c "[[ \$(xdotool search --onlyvisible --pid $app_pid 2>/dev/null | wc -l) -eq 1 ]]" ||
    fail "the dialog's window is still there after the space bar"
  ;;

drag)
  start_x
  start_app
  expect_shows "$wid" "$work/frame.png" "the frame's pixels"
  before=($(geometry "$wid"))
  # A point on the title bar, right of the system menu button.
  tx=$((before[0] + before[2] / 2)) ty=$((before[1] + 10 * scale))
  xdotool mousemove $tx $ty mousedown 1
  for _ in 1 2 3 4 5 6; do xdotool mousemove_relative -- 20 15; sleep 0.03; done
  xdotool mouseup 1
  poll 10 bash -c "[[ \$(xdotool getwindowgeometry --shell $wid | grep ^X=) == X=$((before[0] + 120)) ]]" || true
  after=($(geometry "$wid"))
  [[ ${after[0]} -eq $((before[0] + 120)) && ${after[1]} -eq $((before[1] + 90)) ]] ||
    fail "dragged by 120,90, the window went from ${before[0]},${before[1]} to ${after[0]},${after[1]}"
  ;;

keys)
  # A keyboard-only user under a window manager that keeps Alt+Space: Shift+F10 opens the
  # system menu, Ctrl+Shift+C the colour palette, and the arrows and Enter there paint the
  # focused red ">" yellow, exactly as the same keys do on the headless desktop. On the way, the
  # hints a window manager reads.
  red=$(centre "$(rect "$work/layout.txt" 'class="GradButton" id=4 ')")
  headless "click $red" "key ctrl+shift+c" "key right" "key right" "key right" "key right" "key right" "key right" \
    "key enter" "dump $work/applied.txt" "shot $work/applied.png"
  grep -q 'text="#FFFF00"' "$work/applied.txt" || fail "no yellow swatch in the headless palette"
  crop "$work/applied.png" "${frame[*]}" "$work/frame-applied.png"
  start_x
  start_app
  expect_shows "$wid" "$work/frame.png" "the frame's pixels"
  name=$(xprop -id "$wid" WM_NAME)
  [[ $name == 'WM_NAME(STRING) = "HueSampler"' ]] || fail "WM_NAME is $name"
  [[ $(xprop -id "$wid" _NET_WM_NAME) == '_NET_WM_NAME(UTF8_STRING) = "HueSampler"' ]] || fail "no UTF-8 _NET_WM_NAME"
  xprop -id "$wid" WM_PROTOCOLS | grep -q 'WM_TAKE_FOCUS' || fail "WM_PROTOCOLS lack WM_TAKE_FOCUS"
  utw=$(xprop -id "$wid" _NET_WM_USER_TIME_WINDOW | sed -n 's/.*# \(0x[0-9a-f]*\)$/\1/p')
  [[ -n $utw ]] || fail "no _NET_WM_USER_TIME_WINDOW"
  xdotool mousemove $(xy "$red") click 1
  poll 15 bash -c "xprop -id $utw _NET_WM_USER_TIME | grep -q '= [1-9]'" || fail "a click set no _NET_WM_USER_TIME"
  xdotool key shift+F10
  poll 15 bash -c "[[ \$(xdotool search --onlyvisible --pid $app_pid 2>/dev/null | wc -l) -eq 2 ]]" ||
    fail "no menu window after Shift+F10"
  xdotool key Escape
  poll 15 bash -c "[[ \$(xdotool search --onlyvisible --pid $app_pid 2>/dev/null | wc -l) -eq 1 ]]" ||
    fail "Esc did not close the system menu"
  xdotool key ctrl+shift+c
  pal=$(timeout 15 xdotool search --sync --onlyvisible --name '^Colour palette$' | head -1) || true
  [[ -n $pal ]] || fail "no colour palette after Ctrl+Shift+C"
  # The palette took the keyboard as it opened (the window manager gave it the focus).
  poll 15 bash -c "[[ \$(xdotool getwindowfocus) == $pal ]]" || fail "the palette does not have the keyboard"
  xdotool key Right Right Right Right Right Right Return
  expect_shows "$wid" "$work/frame-applied.png" "red > in yellow"
  ;;

menu)
  # The system menu is a pop-up of its own, which the window manager leaves alone; a press
  # anywhere outside it, even on the bare screen, closes it.
  sysmenu=($(rect "$work/layout.txt" 'class="WC_MENU"'))
  button="$(((sysmenu[0] + sysmenu[2]) / 2)) $(((sysmenu[1] + sysmenu[3]) / 2))"
  start_x
  start_app
  expect_shows "$wid" "$work/frame.png" "the frame's pixels"
  xdotool mousemove $(xy "$button") click 1
  poll 15 bash -c "[[ \$(xdotool search --onlyvisible --pid $app_pid 2>/dev/null | wc -l) -eq 2 ]]" ||
    fail "no menu window after a click on the system menu button"
  menu=$(windows | grep -v "^$wid\$" | head -1)
  xwininfo -id "$menu" | grep -q 'Override Redirect State: yes' || fail "the menu is not a pop-up: $(xwininfo -id "$menu")"
  xdotool mousemove $((screen_w - 10)) $((screen_h - 10)) click 1
  poll 15 bash -c "[[ \$(xdotool search --onlyvisible --pid $app_pid 2>/dev/null | wc -l) -eq 1 ]]" ||
    fail "the menu is still open after a press outside every window of the program"
  ;;

size)
  # A drag of the frame's bottom-right corner sizes the window by the drag's distance (with a
  # window manager that takes such drags, it does the sizing), and the frame is drawn anew at
  # that size: its corner looks as before.
  start_x
  start_app
  expect_shows "$wid" "$work/frame.png" "the frame's pixels"
  before=($(geometry "$wid"))
  cx=$((before[0] + before[2] - 2)) cy=$((before[1] + before[3] - 2))
  xdotool mousemove $cx $cy mousedown 1
  for _ in 1 2 3 4 5; do xdotool mousemove_relative -- 20 10; sleep 0.03; done
  xdotool mouseup 1
  sized() { local g=($(geometry "$wid")); ((g[2] == before[2] + 100 && g[3] == before[3] + 50)); }
  poll 10 sized || fail "dragged by 100,50, the window went from ${before[2]}x${before[3]} to $(geometry "$wid")"
  corner() { "$CONVERT" "$1" -gravity SouthEast -crop 8x8+0+0 +repage "$2"; }
  corner "$work/frame.png" "$work/corner.png"
  drawn() { "$IMPORT" -window "$wid" "$work/window.png" 2>/dev/null && corner "$work/window.png" "$work/window-corner.png" && same "$work/window-corner.png" "$work/corner.png"; }
  poll 10 drawn || fail "the sized window's corner is not the frame's (see window.png)"
  ;;

minimise)
  # The frame's own minimise button iconifies the window; the task bar (here: activation through
  # the window manager) brings it back, with the frame restored inside.
  [[ $wm == openbox ]] || fail "minimising needs a window manager"
  minmax=($(rect "$work/layout.txt" 'class="WC_MINMAX"'))
  button="$((minmax[0] + 10 * scale)) $(((minmax[1] + minmax[3]) / 2))"
  start_x
  start_app
  expect_shows "$wid" "$work/frame.png" "the frame's pixels"
  xdotool mousemove $(xy "$button") click 1
  state() { xprop -id "$wid" WM_STATE 2>/dev/null | grep -q "window state: $1"; }
  poll 10 state Iconic || fail "the minimise button did not iconify the window: $(xprop -id "$wid" WM_STATE)"
  xdotool windowactivate "$wid" 2>/dev/null || true
  poll 10 state Normal || fail "activation from outside did not bring the window back"
  expect_shows "$wid" "$work/frame.png" "the restored frame"
  ;;

maximise)
  # Maximised and restored from outside (a task bar's menu): the frame fills the work area,
  # then comes back to its place and size.
  [[ $wm == openbox ]] || fail "maximising from outside needs a window manager"
  start_x
  start_app
  expect_shows "$wid" "$work/frame.png" "the frame's pixels"
  before=($(geometry "$wid"))
  # The window covers the screen: the window manager's size, or the frame's own maximised size
  # with the sizing border beyond the edges, once the window system has taken the state.
  covers() {
    local g=($(geometry "$wid"))
    ((g[0] <= 0 && g[1] <= 0 && g[0] + g[2] >= screen_w && g[1] + g[3] >= screen_h && g[2] < screen_w + 20))
  }
  wmctrl -i -r "$wid" -b add,maximized_vert,maximized_horz
  poll 10 covers || fail "maximised from outside, the window is $(geometry "$wid"), not over the whole screen"
  wmctrl -i -r "$wid" -b remove,maximized_vert,maximized_horz
  poll 10 bash -c "[[ \$(xdotool getwindowgeometry --shell $wid | grep -c -e '^WIDTH=${before[2]}\$' -e '^HEIGHT=${before[3]}\$') == 2 ]]" ||
    fail "restored from outside, the window is $(geometry "$wid"), not ${before[2]}x${before[3]} again"
  expect_shows "$wid" "$work/frame.png" "the restored frame"
  # And from inside: the frame's own maximise button sizes the window to the work area, with
  # the sizing border beyond its edges.
  minmax=($(rect "$work/layout.txt" 'class="WC_MINMAX"'))
  button="$((minmax[2] - 10 * scale)) $(((minmax[1] + minmax[3]) / 2))"
  xdotool mousemove $(xy "$button") click 1
  poll 10 covers || fail "after the maximise button, the window is $(geometry "$wid"), not over the whole screen"
  ;;

close)
  start_x
  start_app
  expect_shows "$wid" "$work/frame.png" "the frame's pixels"
  if [[ $wm == openbox ]]; then
    # The window manager's close: _NET_CLOSE_WINDOW, which openbox turns into WM_DELETE_WINDOW.
    wmctrl -i -c "$wid"
  else
    # No window manager to ask: the window is destroyed from outside.
    xdotool windowclose "$wid"
  fi
  wait_exit 20
  [[ $app_status -eq 0 ]] || fail "the window manager's close ended the program with status $app_status"
  ;;

*)
  fail "no case $case"
  ;;
esac

status=0
echo "ok [windows $host $case, $wm]"
