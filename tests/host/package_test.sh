#!/usr/bin/env bash
# HueSampler installed like a Linux program, into a scratch root, and started from there.
#
#   package_test.sh install BUILD_DIR   cmake --install into a temporary prefix
#   package_test.sh deb BUILD_DIR       cpack -G DEB, then the package unpacked with dpkg -x
#
# The installed program runs headless with a script that dumps its window tree and ends; it
# must end with status 0 and show its ten buttons.
set -euo pipefail

mode=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL [package $mode]: $*" >&2; exit 1; }

# owner_of PATH: the Debian package that holds a library file. dpkg knows each file under one
# name, which on a merged-/usr system may be the /lib or the /usr/lib spelling of it.
owner_of() {
  local real candidates c found
  real=$(readlink -f "$1")
  candidates=("$1" "$real" "${1#/usr}" "/usr$1" "${real#/usr}" "/usr$real")
  for c in "${candidates[@]}"; do
    found=$(dpkg -S "$c" 2>/dev/null | head -1 | cut -d: -f1) || true
    [[ -n $found ]] && { echo "$found"; return 0; }
  done
  return 0
}

# check_tree ROOT PREFIX: the installed files are there and the program starts.
check_tree() {
  local root=$1 prefix=$2 bin="$1$2/bin/huesampler"
  [[ -x $bin ]] || fail "$prefix/bin/huesampler is not installed"
  local desktop="$root$prefix/share/applications/huesampler.desktop"
  [[ -f $desktop ]] || fail "no $prefix/share/applications/huesampler.desktop"
  grep -qx 'Exec=huesampler' "$desktop" || fail "the desktop entry does not start huesampler"
  grep -qx 'Icon=huesampler' "$desktop" || fail "the desktop entry does not name the icon"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "the desktop entry is not valid"
  fi
  local icon="$root$prefix/share/icons/hicolor/32x32/apps/huesampler.png"
  [[ -f $icon ]] || fail "no icon $prefix/share/icons/hicolor/32x32/apps/huesampler.png"
  [[ $(/usr/bin/identify -format '%m %wx%h' "$icon") == 'PNG 32x32' ]] || fail "the icon is not a 32x32 PNG"
  local man="$root$prefix/share/man/man1/huesampler.1"
  [[ -f $man ]] || fail "no man page $prefix/share/man/man1/huesampler.1"
  head -1 "$man" | grep -q '^\.TH HUESAMPLER 1 ' || fail "the man page has no title line"
  if command -v groff >/dev/null; then
    local warnings
    warnings=$(groff -man -Tutf8 -ww -z "$man" 2>&1)
    [[ -z $warnings ]] || fail "the man page does not format cleanly: $warnings"
  fi

  printf 'dump %s\n' "$work/tree.txt" >"$work/script.txt"
  local rc=0
  env -u DISPLAY -u WAYLAND_DISPLAY PM_HOST=headless PM_SCRIPT="$work/script.txt" "$bin" \
    >"$work/out.txt" 2>"$work/err.txt" || rc=$?
  [[ $rc -eq 0 ]] || fail "the installed program ended with status $rc: $(cat "$work/err.txt")"
  [[ $(grep -c 'class="GradButton"' "$work/tree.txt") -eq 10 ]] || fail "the installed program has not 10 buttons"
}

case $mode in
install)
  cmake --install "$build" --prefix "$work/prefix" >/dev/null
  check_tree "$work/prefix" ""
  ;;
deb)
  command -v dpkg-deb >/dev/null || fail "dpkg-deb is missing"
  (cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1) ||
    fail "cpack failed: $(tail -20 "$work/cpack.log")"
  deb=$(find "$work/pkg" -maxdepth 1 -name 'huesampler_*.deb' | head -1)
  [[ -n $deb ]] || fail "cpack made no huesampler_*.deb"
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "Depends: $depends"
  # Every library the program links comes from a package that the .deb depends on, and the
  # font that it draws with is there too.
  names=" $(sed -E 's/\([^)]*\)//g; s/[,|]/ /g' <<<"$depends" | tr -s ' ') "
  for pkg in libsdl2-2.0-0 libfreetype6 libfontconfig1 libpng16-16 fonts-dejavu-core; do
    [[ $names == *" $pkg "* ]] || fail "the package does not depend on $pkg"
  done
  dpkg-deb -x "$deb" "$work/root"
  bin="$work/root/usr/bin/huesampler"
  [[ -x $bin ]] || fail "the package has no /usr/bin/huesampler"
  while read -r lib; do
    # awk reads all of ldd's output: leaving early would end ldd with SIGPIPE, which pipefail
    # and set -e turn into a silent failure of the whole test.
    path=$(ldd "$bin" | awk -v l="$lib" '$1 == l && $2 == "=>" && !found {print $3; found = 1}')
    [[ -n $path && $path != not ]] || fail "the program needs $lib, which is not on this machine"
    owner=$(owner_of "$path")
    [[ -n $owner ]] || fail "no Debian package owns $path"
    [[ $names == *" $owner "* ]] || fail "the program needs $lib from $owner, which the package does not depend on"
  done < <(objdump -p "$bin" | awk '$1 == "NEEDED" {print $2}')
  check_tree "$work/root" /usr
  ;;
*)
  fail "no mode $mode"
  ;;
esac
echo "ok [package $mode]"
