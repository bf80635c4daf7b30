#!/usr/bin/env bash
# HueSampler on a real Wayland compositor: Debian's weston with its X11 backend and the pixman
# renderer, nested in a private Xvfb, which gives a seat that xdotool drives (through weston's X
# window) and a screen that ImageMagick's import reads back. The program sees only
# WAYLAND_DISPLAY, as it would in a Wayland session without Xwayland.
#
#   wayland.sh PROGRAM CASE HOST [WL_OWNER]
#       HOST: the display host, as PM_HOST (sdl or wayland); WL_OWNER: the wl_owner helper, which
#       case clipboard-silent wants
#
# The compositor places the windows itself (a client cannot), so a window is found on the screen
# by its title bar (the active window's is the only long run of the active title colour there)
# or, for a desktop in one window, as all there is on the bare background. Its pixels must then
# be exactly those of the same top-level window, or the same desktop, on the headless desktop,
# which also says where its buttons are. Every wait is a bounded poll, never a bare sleep.
# On failure the pictures and logs are left in ./wayland-output/HOST-CASE/.
set -euo pipefail

prog=$1
case=$2
host=$3
owner=${4:-}
screen_w=1024 screen_h=768

label="wayland $host $case"
out="$PWD/wayland-output/$host-$case"
source "$(dirname "$0")/display_test.sh"
need "xvfb xdotool weston" Xvfb xdotool weston

# The palettes keep their colours under XDG_CONFIG_HOME: both runs start from none.
export XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME"

# ---- the headless desktop at the screen's size: what each window shows ----
# It keeps the window list's strip along its bottom, which the screen does not have: one strip
# taller, it lays the windows out as on the screen.
head_h=$((screen_h + 24))

headless() { run_headless ${screen_w}x${head_h} 1 "$@"; }

# crop SHOT RECT OUT: the part of a headless shot that a top-level window covers.
crop() { crop_shot "$@"; }
top_rect() { local line; line=$(grep -v '^ ' "$1" | grep -m1 -F -- "$2") || fail "no top-level window with $2"; rect <(echo "$line") "$2"; }
# bar IMAGE: "x y w h" of the active title bar in IMAGE: the bounds of the runs of the active
# title colour at least 41 pixels long and 3 high (nothing else the window system draws has
# them; the font and colour palettes' swatches are smaller). Nothing when there is none.
bar() {
  local g
  g=$("$CONVERT" "$1" -fill white +opaque '#000080' -fill black -opaque '#000080' -negate \
    -morphology Open Rectangle:41x3 -negate -format '%@' info: 2>/dev/null) || return 1
  [[ $g =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
  ((BASH_REMATCH[1] > 0 && BASH_REMATCH[1] < $(identify_w "$1"))) || return 1
  echo "${BASH_REMATCH[3]} ${BASH_REMATCH[4]} ${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
}
identify_w() { "$CONVERT" "$1" -format '%w' info:; }

# ---- the compositor and the program ----

start_weston() {
  # Weston's window at the top left of a slightly larger X screen: its X11 backend follows the
  # pointer only once it has entered the window, which it must do from outside.
  start_xvfb $((screen_w + 16))x$((screen_h + 16))
  xdotool mousemove $((screen_w + 8)) $((screen_h + 8))
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  socket=wayland-test-$$
  # A plain background and no panel: every pixel that is not the background is a window's.
  cat >"$work/weston.ini" <<EOF
[core]
idle-time=0
[shell]
background-color=0xff203040
background-image=$work/no-background
panel-position=none
locking=false
animation=none
startup-animation=none
focus-animation=none
EOF
  weston --config="$work/weston.ini" --backend=x11-backend.so --use-pixman --socket="$socket" \
    --width=$screen_w --height=$screen_h >"$work/weston.log" 2>&1 &
  pids+=($!)
  poll 20 test -S "$XDG_RUNTIME_DIR/$socket" || fail "weston did not start: $(tail -5 "$work/weston.log")"
  # The pointer waits in the bottom-right corner, where weston draws nothing of it on the screen
  # that screen() reads.
  poll 20 bare || fail "weston shows no bare background"
}

# Weston's X11 backend follows the pointer from the moment it enters its window: it comes in from
# outside each time.
park() { xdotool mousemove $((screen_w + 8)) $((screen_h + 8)) mousemove $((screen_w - 1)) $((screen_h - 1)); }
# The screen, less the last rows and columns (the parked pointer).
screen() { "$IMPORT" -window root -crop $((screen_w - 4))x$((screen_h - 4))+0+0 +repage "$work/$1" 2>/dev/null; }
bare() {
  park
  screen bare.png && [[ $("$CONVERT" "$work/bare.png" -format '%k %[hex:u.p{0,0}]' info:) == "1 203040" ]]
}

start_app() {
  # SDL2 unloads the Wayland libraries it opened before a sanitizer build reports leaks, and
  # what they leak then has no module to be told apart by (no suppression can name it): leaks
  # are not looked for in SDL2 on Wayland, only everything else.
  [[ $host == sdl ]] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
  # Only the compositor: the program must not find the X server weston runs in.
  env -u DISPLAY WAYLAND_DISPLAY="$socket" PM_HOST="$host" "$prog" >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
}

# On Wayland a window is found on the screen, not by an X window id: these shows and
# expect_shows take the place of the X ones.
# shows REF.png: an active window on the screen has exactly REF's pixels; sets at="X Y", its
# top-left corner on the screen.
shows() {
  screen now.png || return 1
  local s r
  s=($(bar "$work/now.png")) || return 1
  r=($(bar "$1")) || return 1
  ((s[2] == r[2] && s[3] == r[3])) || return 1
  at="$((s[0] - r[0])) $((s[1] - r[1]))"
  local a=($at) w h
  w=$("$CONVERT" "$1" -format '%w' info:) h=$("$CONVERT" "$1" -format '%h' info:)
  ((a[0] >= 0 && a[1] >= 0)) || return 1
  "$CONVERT" "$work/now.png" -crop "${w}x${h}+${a[0]}+${a[1]}" +repage "$work/window.png" && same "$work/window.png" "$1"
}
expect_shows() {
  poll 20 shows "$1" || fail "no window on the screen showed $2 (see now.png, window.png)"
}
# click_in RECT WINDOW_RECT: a click on the centre of desktop rectangle RECT of the top-level
# window at WINDOW_RECT, which shows at $at on the screen.
click_in() {
  local p=($(centre "$1")) w=($2) a=($at)
  # Weston gives a surface the pointer only after the motion onto it has been handled: a press
  # in the same read of its X connection goes to where the pointer was before. Input is paced,
  # not waited for.
  xdotool mousemove $((a[0] + p[0] - w[0])) $((a[1] + w[3] - 1 - p[1])) sleep 0.1 click 1 sleep 0.1
  park
}
unchanged() { screen now.png && same "$work/now.png" "$1"; }
changed() { screen now.png && ! same "$work/now.png" "$1"; }

# The program's stderr holds nothing: no warnings of libraries, no protocol errors.
quiet() { [[ ! -s $work/app.err ]] || fail "the program wrote to stderr"; }

# The desktop in one window (PM_MODE=desktop) of desk_w x desk_h, beside the background.
desk_w=800 desk_h=600
desk_headless() { run_headless ${desk_w}x${desk_h} 1 "$@"; }
start_desktop() {
  env -u DISPLAY WAYLAND_DISPLAY="$socket" PM_HOST="$host" PM_MODE=desktop PM_DESKTOP=${desk_w}x${desk_h} \
    "$prog" >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
}
# desk_shows REF.png: the one window on the screen is exactly REF; sets at="X Y", its top-left
# corner on the screen.
desk_shows() {
  screen now.png || return 1
  local g
  g=$("$CONVERT" "$work/now.png" -fill white +opaque '#203040' -fill black -opaque '#203040' -format '%@' info: 2>/dev/null) || return 1
  [[ $g =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
  ((BASH_REMATCH[1] == desk_w && BASH_REMATCH[2] == desk_h)) || return 1
  at="${BASH_REMATCH[3]} ${BASH_REMATCH[4]}"
  "$CONVERT" "$work/now.png" -crop "${desk_w}x${desk_h}+${BASH_REMATCH[3]}+${BASH_REMATCH[4]}" +repage "$work/window.png" &&
    same "$work/window.png" "$1"
}
expect_desk() {
  poll 20 desk_shows "$1" || fail "the window never showed $2 (see now.png, window.png)"
}
# desk_click X Y: a click at desktop point (X, Y) of the window at $at.
desk_click() {
  local a=($at)
  xdotool mousemove $((a[0] + $1)) $((a[1] + desk_h - 1 - $2)) sleep 0.1 click 1 sleep 0.1
  park
}

# ---- the cases ----

if [[ $host == wayland && $case != menus && $case != resize ]]; then
  # These cases run on the desktop in one window (PM_MODE=desktop); menus and resize run in
  # windows mode.
  desk_headless "dump $work/desk.txt" "shot $work/desk.png"
  desk_frame=$(top_rect "$work/desk.txt" 'class="WC_FRAME" id=0 text="HueSampler"')
  desk_button() { rect "$work/desk.txt" "class=\"GradButton\" id=$1 "; }
  case $case in
  window)
    # The desktop, pixel for pixel; the window's close ends the program with status 0 (Alt+F4
    # closes the frame, which ends it).
    start_weston
    start_desktop
    expect_desk "$work/desk.png" "the desktop"
    xdotool key alt+F4
    wait_exit 10
    [[ $app_status -eq 0 ]] || fail "the program ended with status $app_status"
    quiet
    ;;
  red-steps)
    # A click on the red ">" steps the colour: the status bar and the About button follow.
    red=$(centre "$(desk_button 4)")
    desk_headless "click $red" "idle" "shot $work/red.png"
    start_weston
    start_desktop
    expect_desk "$work/desk.png" "the desktop"
    desk_click $red
    expect_desk "$work/red.png" "the colour one step redder"
    ;;
  about)
    about=$(centre "$(desk_button 9)")
    desk_headless "click $about" "idle" "shot $work/about.png"
    start_weston
    start_desktop
    expect_desk "$work/desk.png" "the desktop"
    desk_click $about
    expect_desk "$work/about.png" "the About dialog"
    xdotool key space
    expect_desk "$work/desk.png" "the desktop again after the dialog closed"
    ;;
  menu)
    sysmenu=$(centre "$(rect "$work/desk.txt" 'class="WC_MENU"')")
    desk_headless "click $sysmenu" "idle" "shot $work/menu.png"
    start_weston
    start_desktop
    expect_desk "$work/desk.png" "the desktop"
    desk_click $sysmenu
    expect_desk "$work/menu.png" "the system menu"
    xdotool key Escape
    expect_desk "$work/desk.png" "the desktop again after Esc"
    ;;
  clipboard)
    # Ctrl+C puts the colour on the compositor's clipboard; a colour another program puts there
    # comes in with Ctrl+V.
    command -v wl-copy >/dev/null && command -v wl-paste >/dev/null || fail "wl-clipboard is missing (Debian package wl-clipboard)"
    desk_headless "clipboard-set #102030" "key ctrl+v" "idle" "shot $work/pasted.png"
    start_weston
    start_desktop
    expect_desk "$work/desk.png" "the desktop"
    xdotool key ctrl+c
    pasted() { [[ $(WAYLAND_DISPLAY=$socket timeout 5 wl-paste --no-newline 2>/dev/null) == '#CCCCCC' ]]; }
    poll 10 pasted || fail "after Ctrl+C the clipboard holds '$(WAYLAND_DISPLAY=$socket timeout 5 wl-paste 2>&1)', not #CCCCCC"
    # wl-copy serves the text until another program takes the clipboard: in the foreground of a
    # process of ours, which goes first at the end.
    printf '#102030' | WAYLAND_DISPLAY=$socket wl-copy --foreground 2>"$work/wl-copy.err" &
    pids=("$!" "${pids[@]}")
    copied() { [[ $(WAYLAND_DISPLAY=$socket timeout 5 wl-paste --no-newline 2>/dev/null) == '#102030' ]]; }
    poll 10 copied || fail "wl-copy did not take the clipboard"
    # Without a clipboard manager protocol wl-clipboard takes the keyboard for a moment with a
    # surface of its own; as a user would, we click into the window again before pasting (on the
    # client's bare top-left corner, where the click does nothing else).
    client=($(rect "$work/desk.txt" 'class="HueSampler"'))
    desk_click $((client[0] + 10)) $((client[3] - 10))
    xdotool key ctrl+v
    expect_desk "$work/pasted.png" "the pasted colour"
    ;;
  clipboard-silent)
    # Another program holds the clipboard and never writes its text. A paste finds nothing at
    # once and the program goes on answering: a click right after twenty Ctrl+V steps red. That
    # selection is asked once: the pastes while the first waits, and those after the program
    # gave up on it (it closes its end of the pipe), ask nothing. A real owner's text that comes
    # next, in pieces, is pasted.
    [[ -x $owner ]] || fail "no wl_owner helper given"
    command -v wl-paste >/dev/null || fail "wl-clipboard is missing (Debian package wl-clipboard)"
    red=$(centre "$(desk_button 4)")
    desk_headless "click $red" "idle" "shot $work/red.png"
    desk_headless "click $red" "click $red" "idle" "shot $work/red2.png"
    desk_headless "clipboard-set #102030" "click $red" "click $red" "key ctrl+v" "idle" "shot $work/pasted.png"
    client=($(rect "$work/desk.txt" 'class="HueSampler"'))
    start_weston
    start_desktop
    expect_desk "$work/desk.png" "the desktop"
    marker=application/x-pm-test-silent
    WAYLAND_DISPLAY=$socket "$owner" silent $marker >"$work/owner.out" 2>"$work/owner.err" &
    pids=("$!" "${pids[@]}")
    holds() { grep -qx ready "$work/owner.out" && WAYLAND_DISPLAY=$socket timeout 5 wl-paste --list-types 2>/dev/null | grep -qxF $marker; }
    poll 10 holds || fail "wl_owner did not take the clipboard: $(cat "$work/owner.err")"
    # Weston keeps a copy of each selection: its own request comes before "ready".
    asks() { sed -n '/^ready$/,$p' "$work/owner.out" | grep -c '^asked' || true; }
    # wl-paste took the keyboard for a moment: a click on the client's bare corner gives it back.
    desk_click $((client[0] + 10)) $((client[3] - 10))
    xdotool key --repeat 20 --delay 30 ctrl+v
    desk_click $red
    expect_desk "$work/red.png" "the colour one step redder right after twenty pastes"
    gave_up() { grep -qx closed "$work/owner.out"; }
    poll 20 gave_up || fail "the program never gave up on the silent owner (owner: $(tr '\n' ' ' <"$work/owner.out"))"
    xdotool key --repeat 5 --delay 30 ctrl+v
    desk_click $red
    expect_desk "$work/red2.png" "the colour two steps redder after five more pastes"
    n=$(asks)
    ((n == 1)) || fail "the silent owner was asked $n times for its text, not once"
    # The real owner writes its text in two pieces.
    WAYLAND_DISPLAY=$socket "$owner" write $marker.2 '#102030' >"$work/owner2.out" 2>"$work/owner2.err" &
    pids=("$!" "${pids[@]}")
    writes() { grep -qx ready "$work/owner2.out" && WAYLAND_DISPLAY=$socket timeout 5 wl-paste --list-types 2>/dev/null | grep -qxF $marker.2; }
    poll 10 writes || fail "wl_owner write did not take the clipboard: $(cat "$work/owner2.err")"
    poll 10 grep -qx gone "$work/owner.out" || fail "the silent owner was not told that it lost the clipboard"
    desk_click $((client[0] + 10)) $((client[3] - 10))
    xdotool key ctrl+v
    expect_desk "$work/pasted.png" "the pasted colour"
    quiet
    ;;
  lost-display)
    # The compositor goes away under the program: one line, status 1.
    start_weston
    start_desktop
    expect_desk "$work/desk.png" "the desktop"
    kill "${pids[1]}"
    wait_exit 10
    [[ $app_status -eq 1 ]] || fail "a lost compositor ended the program with status $app_status, not 1"
    [[ $(wc -l <"$work/app.err") -eq 1 ]] || fail "a lost compositor was told in $(wc -l <"$work/app.err") lines, not one"
    grep -q 'lost the display' "$work/app.err" || fail "the line does not say the display was lost"
    ;;
  *)
    fail "no case $case"
    ;;
  esac
  status=0
  echo "ok [wayland $host $case]"
  exit 0
fi

headless "dump $work/layout.txt" "shot $work/start.png"
frame=($(top_rect "$work/layout.txt" 'class="WC_FRAME" id=0 text="HueSampler"'))
crop "$work/start.png" "${frame[*]}" "$work/frame.png"

case $case in
menus)
  # The system menu opens with a click and closes with Esc; from it each palette opens; closing
  # every window ends the program with status 0.
  headless "key alt+space" "key p" "idle" "dump $work/colour.txt" "shot $work/colour.png" \
    "key alt+space" "key f" "idle" "dump $work/font.txt" "shot $work/font.png"
  colour=($(top_rect "$work/colour.txt" 'class="WC_FRAME" id=0 text="Colour palette"'))
  font=($(top_rect "$work/font.txt" 'class="WC_FRAME" id=0 text="Font palette"'))
  crop "$work/colour.png" "${colour[*]}" "$work/colour-window.png"
  crop "$work/font.png" "${font[*]}" "$work/font-window.png"
  sysmenu=$(rect "$work/layout.txt" 'class="WC_MENU"')

  start_weston
  start_app
  expect_shows "$work/frame.png" "the frame"
  cp "$work/now.png" "$work/base.png"
  click_in "$sysmenu" "${frame[*]}"
  poll 10 changed "$work/base.png" || fail "nothing new showed after a click on the system menu button"
  xdotool key Escape
  poll 10 unchanged "$work/base.png" || fail "Esc did not close the system menu (see now.png)"
  xdotool key alt+space
  poll 10 changed "$work/base.png" || fail "Alt+Space opened nothing"
  xdotool key p
  expect_shows "$work/colour-window.png" "the colour palette"
  cp "$work/now.png" "$work/palette.png"
  xdotool key alt+space
  poll 10 changed "$work/palette.png" || fail "Alt+Space opened nothing on the colour palette"
  xdotool key f
  expect_shows "$work/font-window.png" "the font palette"
  # Alt+F4 closes the active window: the two palettes and the frame, in the order in which the
  # compositor hands the keyboard on.
  pid=$app_pid
  app_pid=
  gone_or_changed() { ! kill -0 "$pid" 2>/dev/null || changed "$work/before.png"; }
  for _ in 1 2 3; do
    kill -0 "$pid" 2>/dev/null || break
    screen before.png
    xdotool key alt+F4
    poll 10 gone_or_changed || fail "Alt+F4 closed nothing"
  done
  app_pid=$pid
  wait_exit 10
  [[ $app_status -eq 0 ]] || fail "the program ended with status $app_status"
  quiet
  ;;

resize)
  # A drag of the frame's bottom-right corner, handed to the compositor, which sizes the window
  # by configures as the pointer goes: each configure with a size is acknowledged just before the
  # commit that shows a buffer of that size, never before a frame of the old one (the protocol
  # log, WAYLAND_DEBUG, says what went to the compositor in what order; wayland_acks.py reads it).
  [[ $host == wayland ]] || fail "the protocol log is the Wayland host's"
  export WAYLAND_DEBUG=client
  start_weston
  start_app
  expect_shows "$work/frame.png" "the frame"
  a=($at)
  fw=$((frame[2] - frame[0])) fh=$((frame[3] - frame[1]))
  xdotool mousemove $((a[0] + fw - 2)) $((a[1] + fh - 2)) sleep 0.1 mousedown 1 sleep 0.1
  for _ in $(seq 40); do xdotool mousemove_relative -- 3 2; done
  xdotool mouseup 1 sleep 0.1
  park
  acks() { python3 "$(dirname "$0")/wayland_acks.py" "$work/app.err" $fw $fh; }
  answered() { [[ $(acks) == ok* ]]; }
  poll 20 answered && acks >&2 || fail "the drag's configures were not answered at their sizes: $(acks)"
  ;;

*)
  fail "no case $case"
  ;;
esac

status=0
echo "ok [wayland $host $case]"
