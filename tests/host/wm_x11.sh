#!/usr/bin/env bash
# Windows mode obeying what the window manager and other clients do to our windows, on a private
# Xvfb with no window manager or under Debian's openbox: sizes from outside, a maximise by the
# window manager, the keyboard after menus and dialogs close, minimise and the way back, a
# pressed button dragged off and back with a jumping pointer, the About dialog's place, a drag
# of the title bar handed to the window manager, the window manager killed in the middle of
# a drag or while the frame is its icon, and a size or place another client only claims.
#
#   wm_x11.sh PROGRAM CASE none|openbox|peer|peer-ewmh HOST SCALE [PEER]
#
# HOST is the display host (PM_HOST: x11 or sdl), SCALE the device scale (1 or 2), PEER the
# x11_peer helper (for the cases where another client speaks). The window manager "peer" is
# x11_peer's, one that frames nothing; "peer-ewmh" the same, saying that it runs only through
# EWMH's _NET_SUPPORTING_WM_CHECK (no WM_Sn).
#
# The same input given to the headless desktop, at the screen's size and scale, says what each
# native window must show: its pixels are compared whole with the headless frame's. Every wait
# is a bounded poll, never a bare sleep. On failure the pictures and logs are left in
# ./x11-output/wm-HOST-CASE-WM-SCALE/.
set -euo pipefail

prog=$1
case=$2
wm=$3
host=$4
scale=$5
peer=${6:-}
screen_w=1280 screen_h=1024
dpi=$((96 * scale))

label="wm $host $case, $wm, scale $scale"
out="$PWD/x11-output/wm-$host-$case-$wm-$scale"
source "$(dirname "$0")/display_test.sh"
need "xvfb xdotool x11-utils" Xvfb xdotool xprop xwininfo
[[ $wm != openbox ]] || need "openbox wmctrl" openbox wmctrl

# ---- the headless desktop: where the windows are and what they show ----
# One window-list strip taller than the screen, the headless desktop has the screen's work area
# above its strip, and so puts and sizes the frame as the screen does.
strip=$((24 * scale))
head_h=$((screen_h + strip))

# headless NAME SCRIPT-LINES...: runs them headless, then dumps to NAME.txt and shoots NAME.png.
headless() {
  local name=$1
  shift
  run_headless ${screen_w}x${head_h} $scale "$@" "dump $work/$name.txt" "shot $work/$name.png"
}

frame_rect() { rect "$work/$1.txt" 'class="WC_FRAME" id=0 text="HueSampler"'; }
dialog_rect() { grep -v '^ ' "$work/$1.txt" | grep -m1 -F 'class="WC_FRAME" id=0 text=""' |
  sed -E 's/.* rect=(-?[0-9]+),(-?[0-9]+),(-?[0-9]+),(-?[0-9]+) .*/\1 \2 \3 \4/'; }
button_rect() { rect "$work/$1.txt" "class=\"GradButton\" id=$2 "; }
# Desktop point to screen point (top-left origin), and back.
xy() { local p=($1); echo "${p[0]} $((head_h - 1 - p[1]))"; }
# crop NAME RECT OUT: the part of headless shot NAME that a top-level window covers.
crop() { crop_shot "$work/$1.png" "$2" "$3"; }

# The frame's bottom-right corner dragged so that the frame would be W x H (the frame keeps its
# top-left corner, as an outside resize does): the script lines for the headless desktop.
size_lines() {
  local f=($(frame_rect start)) w=$1 h=$2
  echo "down $((f[2] - 2)) $((f[1] + 1))"
  echo "move $((f[0] + w - 2)) $((f[3] - h + 1))"
  echo "up $((f[0] + w - 2)) $((f[3] - h + 1))"
}

# ---- the X server, the window manager and the program ----

start_x() {
  start_xvfb ${screen_w}x${screen_h} $dpi
  export PM_SCALE=$scale
  [[ $wm == openbox ]] && start_openbox
  [[ $wm == peer* ]] && start_peer_wm
  return 0
}

start_peer_wm() {
  [[ -x $peer ]] || fail "the window manager that frames nothing is x11_peer's"
  local how=()
  [[ $wm == peer-ewmh ]] && how=(ewmh)
  "$peer" wm "$work/peer-ready" "${how[@]}" >>"$work/peer.log" 2>&1 &
  wm_pid=$!
  poll 30 test -e "$work/peer-ready" || fail "x11_peer's window manager did not start: $(cat "$work/peer.log")"
}

start_app() {
  PM_HOST=$host "$prog" >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
  wid=$(timeout 30 xdotool search --sync --name "^HueSampler\$" | head -1) || true
  [[ -n $wid ]] || fail "no window named HueSampler appeared"
  expect_shows "$wid" "$work/frame-start.png" "the frame's first pixels"
}

window_count() { [[ $(windows | wc -l) -eq $1 ]]; }
# click DESKTOP-POINT: button 1 there, on the screen.
click() { xdotool mousemove $(xy "$1") click 1; }

# ---- the cases ----

headless start
crop start "$(frame_rect start)" "$work/frame-start.png"
about_button=$(centre "$(button_rect start 9)")
red_up=$(centre "$(button_rect start 4)")

# start_title_drag DX DY: the headless frame with red > clicked (frame-start-red.png) and the
# frame's rectangle f at the start; then the program on the X server, its title bar pressed at g
# and moved by DX,DY four times, until the window has moved.
start_title_drag() {
  headless start-red "click $red_up"
  crop start-red "$(frame_rect start-red)" "$work/frame-start-red.png"
  f=($(frame_rect start))
  start_x
  start_app
  g=($(geometry "$wid"))
  xdotool mousemove $((g[0] + g[2] / 2)) $((g[1] + 6 * scale)) mousedown 1
  for _ in 1 2 3 4; do xdotool mousemove_relative -- "$1" "$2"; sleep 0.05; done
  moved() { local h=($(geometry "$wid")); ((h[0] != g[0] || h[1] != g[1])); }
  poll 10 moved || fail "the drag did not move the window"
}

case $case in
resize)
  # Sizes given from outside (xdotool here, as a tiling window manager, a snap or a task bar
  # give them): smaller, larger, below the frame's smallest, and back; each becomes the frame's
  # size within its smallest, laid out and drawn at once.
  start_x
  start_app
  for size in "500 400" "1000 900" "60 10" "640 480"; do
    s=($size)
    mapfile -t lines < <(size_lines ${s[0]} ${s[1]})
    headless "sized" "${lines[@]}"
    f=($(frame_rect sized))
    crop sized "${f[*]}" "$work/frame-${s[0]}x${s[1]}.png"
    xdotool windowsize "$wid" ${s[0]} ${s[1]}
    sized() { local g=($(geometry "$wid")); ((g[2] == f[2] - f[0] && g[3] == f[3] - f[1])); }
    poll 10 sized || fail "sized to ${s[0]}x${s[1]} from outside, the window is $(geometry "$wid"), the frame $((f[2] - f[0]))x$((f[3] - f[1]))"
    expect_shows "$wid" "$work/frame-${s[0]}x${s[1]}.png" "the frame laid out at ${s[0]}x${s[1]}"
    if [[ $size == "60 10" ]]; then
      # Held at its smallest: that is the smallest size the window manager is told of.
      hint="program specified minimum size: $((f[2] - f[0])) by $((f[3] - f[1]))"
      xprop -id "$wid" WM_NORMAL_HINTS | grep -qF "$hint" ||
        fail "WM_NORMAL_HINTS does not say \"$hint\": $(xprop -id "$wid" WM_NORMAL_HINTS)"
    fi
  done
  ;;

maximise)
  # Maximised by the window manager (a task bar's menu, a key of its own): the frame is
  # maximised into exactly what the window manager gives, here the whole screen with no panel,
  # Restore in place of Maximize; a click lands on what is drawn; a restore from outside
  # brings back the frame as it was.
  [[ $wm == openbox ]] || fail "maximising from outside needs a window manager"
  f=($(frame_rect start))
  title="$((f[0] + 100 * scale)) $((f[3] - 6 * scale))"
  # The headless frame of the screen's size at the screen's top-left corner...
  full=("down $title" "move $((100 * scale)) $((head_h - 6 * scale))" "up $((100 * scale)) $((head_h - 6 * scale))"
    "down $((f[2] - f[0] - 2)) $((head_h - (f[3] - f[1]) + 1))" "move $((screen_w - 2)) $((strip + 1))"
    "up $((screen_w - 2)) $((strip + 1))")
  headless full "${full[@]}"
  g=($(frame_rect full))
  [[ "${g[*]}" == "0 $strip $screen_w $head_h" ]] || fail "the headless frame did not reach the screen's size: ${g[*]}"
  red=$(centre "$(button_rect full 4)")
  headless full-red "${full[@]}" "click $red"
  # ... with the min/max buttons of a maximised frame.
  mm=($(rect "$work/start.txt" 'class="WC_MINMAX"'))
  headless maxed "click $((mm[2] - 10 * scale)) $(((mm[1] + mm[3]) / 2))"
  crop maxed "$(rect "$work/maxed.txt" 'class="WC_MINMAX"')" "$work/minmax-maxed.png"
  m=($(rect "$work/full.txt" 'class="WC_MINMAX"'))
  for name in full full-red; do
    crop $name "${g[*]}" "$work/$name-frame.png"
    "$CONVERT" "$work/$name-frame.png" "$work/minmax-maxed.png" -geometry "+$((m[0] - g[0]))+$((g[3] - m[3]))" \
      -composite "$work/$name-maximised.png"
  done
  start_x
  start_app
  before=($(geometry "$wid"))
  wmctrl -i -r "$wid" -b add,maximized_vert,maximized_horz
  poll 10 bash -c "[[ \$(xdotool getwindowgeometry --shell $wid | tr '\n' ' ') == *'X=0 Y=0 WIDTH=$screen_w HEIGHT=$screen_h '* ]]" ||
    fail "maximised by the window manager, the window is $(geometry "$wid"), not the whole screen"
  expect_shows "$wid" "$work/full-maximised.png" "the frame maximised into the whole screen"
  click "$red"
  expect_shows "$wid" "$work/full-red-maximised.png" "the red step of a click on red >"
  wmctrl -i -r "$wid" -b remove,maximized_vert,maximized_horz
  restored() { local g=($(geometry "$wid")); [[ "${g[*]}" == "${before[*]}" ]]; }
  poll 10 restored || fail "restored by the window manager, the window is $(geometry "$wid"), not ${before[*]}"
  headless start-red "click $red_up"
  crop start-red "$(frame_rect start-red)" "$work/frame-start-red.png"
  expect_shows "$wid" "$work/frame-start-red.png" "the restored frame with the red step"
  ;;

jump-drag)
  # A pressed button, the pointer jumping off the window and back (a tablet, a remote desktop,
  # a fast flick): off, the button is drawn raised; back, pressed again; the release clicks.
  off="$((screen_w - 20)) 20"
  headless pressed "down $red_up"
  headless off "down $red_up" "move $off"
  headless back "down $red_up" "move $off" "move $red_up"
  headless released "down $red_up" "move $off" "move $red_up" "up $red_up"
  for name in pressed off back released; do crop $name "$(frame_rect start)" "$work/frame-$name.png"; done
  start_x
  start_app
  xdotool mousemove $(xy "$red_up") mousedown 1
  expect_shows "$wid" "$work/frame-pressed.png" "red > pressed"
  xdotool mousemove $(xy "$off")
  expect_shows "$wid" "$work/frame-off.png" "red > raised with the pointer off the window"
  xdotool mousemove $(xy "$red_up")
  expect_shows "$wid" "$work/frame-back.png" "red > pressed again with the pointer back on it"
  xdotool mouseup 1
  expect_shows "$wid" "$work/frame-released.png" "the red step of the release on red >"
  ;;

keys)
  # Without a window manager nothing else gives our windows the keyboard: once a menu and the
  # About dialog have come and gone, keys still reach the program (Tab moves the focus cue).
  sysmenu=$(centre "$(rect "$work/start.txt" 'class="WC_MENU" id=32770 text="" rect=')")
  headless after-menu "click $sysmenu" "key esc" "key tab"
  headless after-about "click $sysmenu" "key esc" "key tab" "click $about_button" "key space" "key tab" "key tab"
  for name in after-menu after-about; do crop $name "$(frame_rect start)" "$work/frame-$name.png"; done
  start_x
  start_app
  click "$sysmenu"
  poll 15 window_count 2 || fail "no menu window after a click on the system menu button"
  xdotool key Escape
  poll 15 window_count 1 || fail "Esc did not close the system menu"
  xdotool key Tab
  expect_shows "$wid" "$work/frame-after-menu.png" "the focus moved by Tab after the menu closed"
  click "$about_button"
  poll 15 window_count 2 || fail "no dialog after a click on About"
  xdotool key space
  poll 15 window_count 1 || fail "the space bar did not close the About dialog"
  xdotool key Tab Tab
  expect_shows "$wid" "$work/frame-after-about.png" "the focus moved by Tab after About closed"
  ;;

minimise)
  # Minimised by Alt+F9 and by its button. With a window manager the window becomes its icon
  # (Iconic) and comes back from there. With none the window goes from the screen and the window
  # list shows along the bottom of the screen, a window of its own that takes the keyboard:
  # Enter on its entry, or a click on it, gives the frame back as it was, and the list goes.
  mm=($(rect "$work/start.txt" 'class="WC_MINMAX"'))
  min="$((mm[0] + 10 * scale)) $(((mm[1] + mm[3]) / 2))"
  headless by-key "key alt+f9"
  headless by-key-back "key alt+f9" "key enter"
  headless by-click "key alt+f9" "key enter" "click $min"
  headless by-click-back "key alt+f9" "key enter" "click $min" "click $((20 * scale)) $((strip / 2))"
  for how in by-key by-click; do
    crop $how "$(rect "$work/$how.txt" 'class="WC_WINDOWLIST"')" "$work/list-$how.png"
    crop $how-back "$(frame_rect $how-back)" "$work/frame-$how-back.png"
  done
  start_x
  start_app
  gone() { ! xwininfo -id "$wid" | grep -q 'Map State: IsViewable'; }
  back() { xwininfo -id "$wid" | grep -q 'Map State: IsViewable'; }
  list_window() {
    local w
    for w in $(windows); do [[ $(xdotool getwindowname "$w" 2>/dev/null) == "Window List" ]] && echo "$w"; done
  }
  for how in by-key by-click; do
    if [[ $how == by-key ]]; then xdotool key alt+F9; else click "$min"; fi
    poll 15 gone || fail "minimised $how, the window is still on the screen"
    if [[ $wm == openbox ]]; then
      iconic() { xprop -id "$wid" WM_STATE | grep -q 'window state: Iconic'; }
      poll 15 iconic || fail "minimised $how under openbox, the window is not iconic: $(xprop -id "$wid" WM_STATE)"
      [[ -z $(list_window) ]] || fail "the window list showed though a window manager runs"
      wmctrl -i -a "$wid"
    else
      list=
      shown_list() { list=$(list_window); [[ -n $list ]]; }
      poll 15 shown_list || fail "minimised $how with no window manager, no window list appeared"
      [[ $(geometry "$list") == "0 $((screen_h - strip)) $screen_w $strip" ]] ||
        fail "the window list is at $(geometry "$list"), not along the bottom of the screen"
      expect_shows "$list" "$work/list-$how.png" "the window list with the keyboard on the minimised frame"
      if [[ $how == by-key ]]; then xdotool key Return; else xdotool mousemove $((20 * scale)) $((screen_h - strip / 2)) click 1; fi
    fi
    poll 15 back || fail "the frame minimised $how did not come back"
    expect_shows "$wid" "$work/frame-$how-back.png" "the frame given back after a minimise $how"
    no_list() { [[ -z $(list_window) ]]; }
    poll 15 no_list || fail "the window list stayed on the screen after the frame came back"
  done
  ;;

about-place)
  # The About dialog opens over its owner, placed from the owner's lower-left corner: where the
  # frame starts, and with the frame moved down so far that the dialog would reach below the
  # screen, where it is kept wholly on it. Its window is where the headless desktop puts it, and
  # shows what it shows there.
  f=($(frame_rect start))
  headless about "click $about_button"
  d=($(dialog_rect about))
  ((${#d[@]} == 4)) || fail "no dialog in the headless dump after a click on About"
  dy=$((d[1] - strip + 20 * scale))
  grab="$(((f[0] + f[2]) / 2)) $((f[3] - 6 * scale))"
  g=($grab) a=($about_button)
  headless moved "down $grab" "move ${g[0]} $((g[1] - dy))" "up ${g[0]} $((g[1] - dy))"
  m=($(frame_rect moved))
  ((m[1] == f[1] - dy)) || fail "the headless frame did not move down by $dy: ${m[*]}"
  headless moved-about "down $grab" "move ${g[0]} $((g[1] - dy))" "up ${g[0]} $((g[1] - dy))" \
    "click ${a[0]} $((a[1] - dy))"
  start_x
  start_app
  # place X Y: the absolute place and size of a window (xwininfo's, right under a window manager
  # that frames it).
  place() {
    xwininfo -id "$1" | sed -nE 's/^ *Absolute upper-left X: *(-?[0-9]+)/\1/p; s/^ *Absolute upper-left Y: *(-?[0-9]+)/\1/p;
      s/^ *Width: *([0-9]+)/\1/p; s/^ *Height: *([0-9]+)/\1/p' | tr '\n' ' ' | sed 's/ $//'
  }
  for name in about moved-about; do
    r=($(dialog_rect $name))
    ((r[0] >= 0 && r[1] >= strip && r[2] <= screen_w && r[3] <= head_h)) ||
      fail "the headless dialog ($name) is not wholly on the screen: ${r[*]}"
    crop $name "${r[*]}" "$work/dialog-$name.png"
    want="${r[0]} $((head_h - r[3])) $((r[2] - r[0])) $((r[3] - r[1]))"
    if [[ $name == moved-about ]]; then
      xdotool windowmove "$wid" ${f[0]} $((head_h - f[3] + dy))
      moved() { [[ $(place "$wid") == "${f[0]} $((head_h - f[3] + dy)) "* ]]; }
      poll 15 moved || fail "the frame's window did not move down by $dy: $(place "$wid")"
      click "${a[0]} $((a[1] - dy))"
    else
      click "$about_button"
    fi
    poll 15 window_count 2 || fail "no dialog window after a click on About ($name)"
    dlg=$(windows | grep -v "^$wid\$" | head -1)
    at_place() { [[ $(place "$dlg") == "$want" ]]; }
    poll 15 at_place || fail "the About dialog ($name) is at $(place "$dlg"), not $want"
    expect_shows "$dlg" "$work/dialog-$name.png" "the About dialog ($name)"
    xdotool key Escape
    poll 15 window_count 1 || fail "Esc did not close the About dialog ($name)"
  done
  ;;

desktop)
  # The whole desktop in one window (PM_MODE=desktop), as large as the screen allows: once the
  # window manager has framed it, the frame and all lies on the screen (at scale 2 the desktop
  # wants more than the screen) and the desktop is the window's size, its window list along the
  # window's bottom rows, in sight.
  [[ $wm == openbox ]] || fail "a window framed by a window manager needs one"
  start_x
  PM_MODE=desktop PM_HOST=$host "$prog" >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
  wid=$(timeout 30 xdotool search --sync --name "^HueSampler\$" | head -1) || true
  [[ -n $wid ]] || fail "no window named HueSampler appeared"
  placed=
  on_screen() {
    local ext x y w h
    ext=$(xprop -id "$wid" _NET_FRAME_EXTENTS 2>/dev/null | sed -nE 's/.* = ([0-9]+), ([0-9]+), ([0-9]+), ([0-9]+)$/\1 \2 \3 \4/p')
    [[ -n $ext ]] || return 1
    local e=($ext)
    eval "$(xwininfo -id "$wid" | sed -nE 's/^ *Absolute upper-left X: *(-?[0-9]+)/x=\1/p; s/^ *Absolute upper-left Y: *(-?[0-9]+)/y=\1/p; s/^ *Width: *([0-9]+)/w=\1/p; s/^ *Height: *([0-9]+)/h=\1/p')"
    placed="$x $y $w $h, frame extents ${e[*]}"
    ((x - e[0] >= 0 && y - e[2] >= 0 && x + w + e[1] <= screen_w && y + h + e[3] <= screen_h))
  }
  poll 20 on_screen || fail "the framed desktop window reaches past the screen: $placed"
  size=($(geometry "$wid"))
  w=${size[2]} h=${size[3]}
  # The window list of a desktop of the window's size, at the bottom of the window.
  shoot_list() {
    "$IMPORT" -window "$wid" "$work/window.png" 2>/dev/null &&
      "$CONVERT" "$work/window.png" -crop "${w}x${strip}+0+$((h - strip))" +repage "$work/window-list.png" &&
      same "$work/window-list.png" "$work/list.png"
  }
  printf '%s\n' "dump $work/desk.txt" "shot $work/desk.png" >"$work/desk-script"
  env -u DISPLAY -u WAYLAND_DISPLAY PM_HOST=headless PM_DESKTOP=${w}x${h} PM_SCALE=$scale PM_SCRIPT="$work/desk-script" \
    "$prog" >"$work/headless.out" 2>"$work/headless.err" || fail "the headless run at ${w}x${h} failed: $(cat "$work/headless.err")"
  [[ $(rect "$work/desk.txt" 'class="WC_WINDOWLIST"') == "0 0 $w $strip" ]] || fail "the headless window list is not the desktop's bottom strip"
  "$CONVERT" "$work/desk.png" -crop "${w}x${strip}+0+$((h - strip))" +repage "$work/list.png"
  poll 20 shoot_list || fail "the window's bottom rows are not the window list of a ${w}x${h} desktop (see window-list.png)"
  ;;

wm-killed)
  # The window manager killed in the middle of a drag of the title bar it took over: the window
  # stays where the drag left it (given back to the screen from openbox's frame; never framed
  # by the peer's), and from then on clicks land on what is drawn there. With no window manager
  # left to take it (whatever it left on the screen), a drag of the title bar is the window
  # system's own: the window follows the pointer, and clicks land where it went.
  # Nothing but the program gives its windows the keyboard now: keys reach it with the pointer
  # off its windows, before any click.
  [[ $wm != none ]] || fail "killing the window manager needs one"
  headless tab "key tab"
  headless tab-red "key tab" "click $red_up"
  headless tab-red-red "key tab" "click $red_up" "click $red_up"
  for name in tab tab-red tab-red-red; do crop $name "$(frame_rect start)" "$work/frame-$name.png"; done
  start_title_drag 25 21
  kill -KILL "$wm_pid"
  wait "$wm_pid" 2>/dev/null || true
  wm_pid=
  xdotool mouseup 1
  # Back on the root, where the drag left it.
  toplevel() { xwininfo -tree -id "$wid" | grep -q 'Parent window id: .*(the root window)'; }
  poll 10 toplevel || fail "the window was not given back to the screen"
  xdotool mousemove $((screen_w - 5)) $((screen_h - 5))
  xdotool key Tab
  expect_shows "$wid" "$work/frame-tab.png" "the focus moved by Tab with the pointer off the window"
  h=($(geometry "$wid"))
  r=($red_up)
  xdotool mousemove $((h[0] + r[0] - f[0])) $((h[1] + f[3] - 1 - r[1])) click 1
  expect_shows "$wid" "$work/frame-tab-red.png" "the red step of a click on red > where it is drawn"
  xdotool mousemove $((h[0] + h[2] / 2)) $((h[1] + 6 * scale)) mousedown 1
  for _ in 1 2 3 4; do xdotool mousemove_relative -- 20 15; sleep 0.05; done
  xdotool mouseup 1
  dragged() { local k=($(geometry "$wid")); ((k[0] == h[0] + 80 && k[1] == h[1] + 60)); }
  poll 10 dragged || fail "dragged by its title bar by 80,60 from ${h[0]},${h[1]}, the window is at $(geometry "$wid")"
  xdotool mousemove $((h[0] + 80 + r[0] - f[0])) $((h[1] + 60 + f[3] - 1 - r[1])) click 1
  expect_shows "$wid" "$work/frame-tab-red-red.png" "a second red step of a click on red > where it was dragged"
  ;;

wm-killed-iconic)
  # The window manager killed while the frame is its icon: the server maps the window again as
  # it gives it back (the save-set), so the frame is restored, shows as it was, and clicks land
  # on what is drawn.
  [[ $wm == openbox ]] || fail "a window manager's icon needs one"
  mm=($(rect "$work/start.txt" 'class="WC_MINMAX"'))
  min="$((mm[0] + 10 * scale)) $(((mm[1] + mm[3]) / 2))"
  headless start-red "click $red_up"
  crop start-red "$(frame_rect start)" "$work/frame-start-red.png"
  start_x
  start_app
  click "$min"
  iconic() { xprop -id "$wid" WM_STATE | grep -q 'window state: Iconic'; }
  poll 15 iconic || fail "minimised under openbox, the window is not iconic: $(xprop -id "$wid" WM_STATE)"
  kill -KILL "$wm_pid"
  wait "$wm_pid" 2>/dev/null || true
  wm_pid=
  expect_shows "$wid" "$work/frame-start.png" "the frame given back as it was"
  click "$red_up"
  expect_shows "$wid" "$work/frame-start-red.png" "the red step of a click on red > where it is drawn"
  ;;

claimed-size)
  # A ConfigureNotify that another client sends (SendEvent) saying the window is 65535x65535,
  # then 1x1, at its real place, then of its real size 300,200 away from where it is: the window
  # and the frame keep their size, place and layout, and each click lands on what is drawn.
  [[ -x $peer ]] || fail "another client's claim needs x11_peer"
  steps=()
  for n in 1 2 3; do
    steps+=("click $red_up")
    headless red-$n "${steps[@]}"
    crop red-$n "$(frame_rect start)" "$work/frame-red-$n.png"
  done
  start_x
  start_app
  before=($(geometry "$wid"))
  n=0
  for claim in "65535 65535" "1 1" "0 0 $((before[0] + 300)) $((before[1] + 200))"; do
    n=$((n + 1))
    "$peer" claim "$wid" $claim || fail "x11_peer could not send the claim"
    click "$red_up"
    expect_shows "$wid" "$work/frame-red-$n.png" "the frame as it was, stepped by a click on red >, after a claim of ($claim)"
    [[ $(geometry "$wid") == "${before[*]}" ]] || fail "a claim of ($claim) changed the window from ${before[*]} to $(geometry "$wid")"
  done
  ;;

title-drag)
  # A drag of the title bar is the window manager's: it moves the window on its own (here while
  # the program is stopped, so that the window system cannot be what moves it), and from then
  # on clicks land on what is drawn where the window went.
  [[ $wm != none ]] || fail "a drag handed to the window manager needs one"
  # The window manager takes the pointer at the press's place, and moves the window with what
  # comes after.
  start_title_drag 10 5
  kill -STOP "$app_pid"
  stopped=($(geometry "$wid"))
  for _ in 1 2 3; do xdotool mousemove_relative -- 30 20; sleep 0.05; done
  on_its_own() { local h=($(geometry "$wid")); ((h[0] == g[0] + 130 && h[1] == g[1] + 80)); }
  if ! poll 10 on_its_own; then
    now=($(geometry "$wid"))
    kill -CONT "$app_pid"
    fail "with the program stopped the window went from ${stopped[*]} to ${now[*]}, not by the drag to $((g[0] + 130)),$((g[1] + 80))"
  fi
  kill -CONT "$app_pid"
  xdotool mouseup 1
  h=($(geometry "$wid"))
  r=($red_up)
  xdotool mousemove $((h[0] + r[0] - f[0])) $((h[1] + f[3] - 1 - r[1])) click 1
  expect_shows "$wid" "$work/frame-start-red.png" "the red step of a click on red > where it is drawn"
  ;;

*)
  fail "no case $case"
  ;;
esac

status=0
echo "ok [wm $host $case, $wm, scale $scale]"
