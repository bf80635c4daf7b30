#!/usr/bin/env bash
# PM_HOST=sdl where SDL2 cannot be had: the program says in one line what is missing and which
# package brings it, and ends with status 1, before it opens any display.
#
#   sdl_missing.sh PROGRAM SDL-MODULE CASE
#
# CASE is one of:
#   module   the program's SDL2 module is missing: a copy of the program in a planted tree
#            (bin/ and an empty module directory), which finds no module beside it
#   library  the SDL2 library is missing: in a private mount namespace an empty file is mounted
#            over the library the module needs (nothing of the machine's own files changes).
#            Needs the right to make one (root, or unprivileged user namespaces); without it the
#            case is skipped (status 77).
set -euo pipefail

prog=$1
module=$2
case=$3
name=huesampler

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL [sdl missing $case]: $*" >&2; exit 1; }

# run PROGRAM: PM_HOST=sdl with a display named that nothing serves (the module is loaded first).
run() {
  rc=0
  env -u WAYLAND_DISPLAY -u PM_MODE DISPLAY=:9999 PM_HOST=sdl "$@" >"$work/out" 2>"$work/err" || rc=$?
  [[ $rc -eq 1 ]] || fail "the program ended with status $rc, not 1: $(cat "$work/err")"
  [[ $(wc -l <"$work/err") -eq 1 ]] || fail "stderr is not one line: $(cat "$work/err")"
  [[ ! -s $work/out ]] || fail "stdout is not empty: $(cat "$work/out")"
}

case $case in
module)
  # The module's place relative to the program, as the build and the package lay it out.
  rel=$(realpath --relative-to="$(dirname "$prog")" "$(dirname "$module")")
  mkdir -p "$work/tree/bin" "$work/tree/bin/$rel"
  cp "$prog" "$work/tree/bin/$name"
  planted=$(realpath -m "$work/tree/bin/$rel/$(basename "$module")")
  run "$work/tree/bin/$name"
  expected="$name: cannot show the program through SDL2: its module $planted is missing (it comes with the program: reinstall the package $name), or use PM_HOST=x11"
  [[ $(cat "$work/err") == "$expected" ]] || fail "stderr is not the line: $expected
it is: $(cat "$work/err")"
  ;;

library)
  # awk reads to the end: leaving early would end ldd by SIGPIPE, and pipefail would take that.
  lib=$(ldd "$module" | awk '/libSDL2/ && !found { print $3; found = 1 }')
  [[ -n $lib && -e $lib ]] || fail "the module needs no SDL2 library that ldd finds: $(ldd "$module")"
  lib=$(realpath "$lib")
  : >"$work/empty"
  hide=(unshare -m)
  [[ $(id -u) -eq 0 ]] || hide=(unshare -r -m)
  if ! "${hide[@]}" true 2>/dev/null; then
    echo "SKIP: no private mount namespace can be made here" >&2
    exit 77
  fi
  # The mount is the namespace's alone and goes with it.
  rc=0
  "${hide[@]}" bash -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' hide "$work/empty" "$lib" \
    env -u WAYLAND_DISPLAY -u PM_MODE DISPLAY=:9999 PM_HOST=sdl "$prog" >"$work/out" 2>"$work/err" || rc=$?
  [[ $rc -eq 1 ]] || fail "the program ended with status $rc, not 1: $(cat "$work/err")"
  [[ $(wc -l <"$work/err") -eq 1 ]] || fail "stderr is not one line: $(cat "$work/err")"
  line=$(cat "$work/err")
  [[ $line == "$name: cannot show the program through SDL2: the SDL2 library is not installed ("*"libSDL2"*"); install the package libsdl2-2.0-0 (apt install libsdl2-2.0-0), or use PM_HOST=x11" ]] ||
    fail "stderr does not say what to install: $line"
  ;;

*)
  fail "no case $case"
  ;;
esac

echo "ok [sdl missing $case]"
