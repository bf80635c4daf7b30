#!/usr/bin/env bash
# HueSampler as a screen reader finds it, through the AT-SPI bridge: a private D-Bus session
# (dbus-run-session), a private accessibility bus and registry (at-spi-bus-launcher) and a
# private Xvfb; then a11y_atspi.py walks and drives the program with python3-pyatspi.
#
#   a11y_atspi.sh PROGRAM [HOST [MODE]]   HOST: x11 (the default) or sdl, as PM_HOST; MODE:
#                                         windows (the default) or desktop, as PM_MODE
#
# Needs the Debian packages dbus, at-spi2-core, python3-pyatspi, xvfb and xdotool.
set -euo pipefail

prog=$1
host=${2:-x11}
mode=${3:-windows}
here=$(cd "$(dirname "$0")" && pwd)

for tool in dbus-run-session Xvfb xdotool /usr/libexec/at-spi-bus-launcher /usr/bin/python3; do
  command -v "$tool" >/dev/null ||
    { echo "FAIL: $tool is missing (Debian packages dbus, at-spi2-core, xvfb, xdotool)" >&2; exit 1; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
  { echo "FAIL: pyatspi is missing (Debian package python3-pyatspi)" >&2; exit 1; }

if [[ ${A11Y_INSIDE_SESSION:-} != 1 ]]; then
  # Everything below runs in a session bus of its own, which goes when the script ends.
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  export A11Y_INSIDE_SESSION=1 A11Y_WORK=$work XDG_RUNTIME_DIR=$work
  unset AT_SPI_BUS_ADDRESS NO_AT_BRIDGE
  dbus-run-session -- bash "$0" "$@"
  exit $?
fi

work=$A11Y_WORK
xvfb_pid=
bus_pid=
app_pid=
cleanup() {
  for p in $app_pid $bus_pid $xvfb_pid; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
[[ -s $work/display ]] || { echo "FAIL: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=:$(cat "$work/display")

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/bus.log" 2>&1 &
bus_pid=$!
# The launcher owns org.a11y.Bus once the accessibility bus is up (asking for the name's owner
# starts nothing, where asking org.a11y.Bus itself would have D-Bus start a second launcher).
for _ in $(seq 200); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true' && break
  sleep 0.05
done

PM_HOST=$host PM_MODE=$mode "$prog" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!

if ! timeout 90 /usr/bin/python3 "$here/a11y_atspi.py" "$(basename "$prog")" "$mode"; then
  echo "--- program's stderr:" >&2
  cat "$work/app.err" >&2
  exit 1
fi
