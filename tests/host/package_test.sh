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

# need TOOL PACKAGE: the checks below never skip; scripts/install-deps test installs their tools.
need() { command -v "$1" >/dev/null || fail "$1 is missing (Debian package $2; scripts/install-deps test installs it)"; }
need desktop-file-validate desktop-file-utils
need appstreamcli appstream
need identify imagemagick
need groff groff-base

# check_tree ROOT PREFIX: the installed files are there and valid, and the program starts.
check_tree() {
  local root=$1 prefix=$2 bin="$1$2/bin/huesampler"
  local share="$root$prefix/share"
  [[ -x $bin ]] || fail "$prefix/bin/huesampler is not installed"
  local desktop="$share/applications/huesampler.desktop"
  [[ -f $desktop ]] || fail "no $prefix/share/applications/huesampler.desktop"
  grep -qx 'Exec=huesampler' "$desktop" || fail "the desktop entry does not start huesampler"
  grep -qx 'Icon=huesampler' "$desktop" || fail "the desktop entry does not name the icon"
  desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
  local metainfo
  metainfo=$(find "$share/metainfo" -name '*.metainfo.xml' 2>/dev/null | head -1)
  [[ -n $metainfo ]] || fail "no AppStream metadata in $prefix/share/metainfo"
  grep -q '<launchable type="desktop-id">huesampler.desktop</launchable>' "$metainfo" ||
    fail "the AppStream metadata does not launch the desktop entry"
  appstreamcli validate --no-net "$metainfo" >"$work/appstream.txt" 2>&1 ||
    fail "appstreamcli validate rejects $(basename "$metainfo"): $(cat "$work/appstream.txt")"
  local px icon
  for px in 16 24 32 48 64 128 256; do
    icon="$share/icons/hicolor/${px}x${px}/apps/huesampler.png"
    [[ -f $icon ]] || fail "no icon $prefix/share/icons/hicolor/${px}x${px}/apps/huesampler.png"
    [[ $(identify -format '%m %wx%h' "$icon") == "PNG ${px}x${px}" ]] || fail "the ${px}x${px} icon is not a ${px}x${px} PNG"
  done
  local doc="$share/doc/huesampler"
  [[ -f $doc/copyright ]] || fail "no $prefix/share/doc/huesampler/copyright"
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright" ||
    fail "the copyright file is not in Debian's machine-readable format"
  grep -qx 'License: Expat' "$doc/copyright" || fail "the copyright file names no licence"
  [[ $(zcat "$doc/changelog.Debian.gz") == "huesampler ("* ]] || fail "no Debian changelog"
  [[ $(zcat "$doc/changelog.gz") == *$'\n## '* ]] || fail "no upstream changelog"
  local man="$share/man/man1/huesampler.1.gz"
  [[ -f $man ]] || fail "no man page $prefix/share/man/man1/huesampler.1.gz"
  zcat "$man" >"$work/huesampler.1"
  head -1 "$work/huesampler.1" | grep -q '^\.TH HUESAMPLER 1 "[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]" ' ||
    fail "the man page has no title line with a date"
  local warnings
  warnings=$(groff -man -Tutf8 -ww -z "$work/huesampler.1" 2>&1)
  [[ -z $warnings ]] || fail "the man page does not format cleanly: $warnings"

  "$bin" --version >"$work/version.txt" || fail "the installed program's --version failed"
  grep -qx 'huesampler [0-9][0-9.]*' "$work/version.txt" || fail "--version says $(cat "$work/version.txt")"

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
  required=(libfreetype6 libfontconfig1 libpng16-16 fonts-dejavu-core)
  # A build with PM_WITH_SDL2=OFF has no SDL2 host and needs no SDL2 (the check of every linked
  # library below holds either way).
  if grep -qx 'PM_WITH_SDL2:BOOL=ON' "$build/CMakeCache.txt"; then required+=(libsdl2-2.0-0); fi
  for pkg in "${required[@]}"; do
    [[ $names == *" $pkg "* ]] || fail "the package does not depend on $pkg"
  done
  dpkg-deb -x "$deb" "$work/root"
  bin="$work/root/usr/bin/huesampler"
  [[ -x $bin ]] || fail "the package has no /usr/bin/huesampler"
  while read -r lib; do
    # awk reads all of ldd's output: leaving early would end ldd with SIGPIPE, which pipefail
    # and set -e turn into a silent failure of the whole test. The dynamic loader, when the
    # program names it, is the one line that ldd gives as its path alone.
    path=$(ldd "$bin" | awk -v l="$lib" '!found && (($1 == l && $2 == "=>") || (substr($1, length($1) - length(l)) == "/" l && $2 ~ /^\(/)) {
      print ($2 == "=>" ? $3 : $1); found = 1 }')
    [[ -n $path && $path != not ]] || fail "the program needs $lib, which is not on this machine"
    owner=$(owner_of "$path")
    [[ -n $owner ]] || fail "no Debian package owns $path"
    [[ $names == *" $owner "* ]] || fail "the program needs $lib from $owner, which the package does not depend on"
  done < <(objdump -p "$bin" | awk '$1 == "NEEDED" {print $2}')
  check_tree "$work/root" /usr
  # Debian's own checks of the package: no error and no warning, pedantic included.
  need lintian lintian
  lintian --pedantic "$deb" >"$work/lintian.txt" 2>&1 || true
  if grep -E '^(E|W): ' "$work/lintian.txt"; then
    fail "lintian finds errors or warnings in the package"
  fi
  ;;
*)
  fail "no mode $mode"
  ;;
esac
echo "ok [package $mode]"
