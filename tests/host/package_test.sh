#!/usr/bin/env bash
# HueSampler installed like a Linux program, into a scratch root, and started from there.
#
#   package_test.sh install BUILD_DIR   cmake --install into a temporary prefix
#   package_test.sh deb BUILD_DIR       cpack -G DEB, then the package unpacked with dpkg -x
#
# The validators run at their strictest: appstreamcli validate --pedantic, lintian --pedantic -I
# (an override only with a line that says why). A build without Debian's flags (the default
# preset; scripts/test also checks the release one, which has them) may show lintian's hardening
# tags, which come from those flags and not from the packaging; nothing else.
#
# The installed program runs headless with a script that dumps its window tree and ends; it
# must end with status 0 and show its ten buttons.
set -euo pipefail

mode=$1
build=$(cd "$2" && pwd)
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
  appstreamcli validate --pedantic --no-net "$metainfo" >"$work/appstream.txt" 2>&1 ||
    fail "appstreamcli validate rejects $(basename "$metainfo"): $(cat "$work/appstream.txt")"
  if grep -E '^[EWIP]: ' "$work/appstream.txt"; then fail "appstreamcli validate --pedantic is not clean"; fi
  # The id is lower-case reverse DNS, and the file is named after it.
  local id
  id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")
  [[ $id =~ ^[a-z][a-z0-9]*(\.[a-z0-9_-]+)+$ ]] || fail "the AppStream id '$id' is not lower-case reverse DNS"
  [[ $(basename "$metainfo") == "$id.metainfo.xml" ]] || fail "the AppStream file is not named after its id"
  grep -q '<url type="homepage">https://' "$metainfo" || fail "the AppStream metadata has no home page"
  grep -q '<url type="bugtracker">https://' "$metainfo" || fail "the AppStream metadata has no bug tracker"
  grep -q '<control>keyboard</control>' "$metainfo" && grep -q '<control>pointing</control>' "$metainfo" ||
    fail "the AppStream metadata does not say that keyboard and pointer work"
  # Each screenshot is one of the project's own images, at that image's size.
  local shot name size
  while read -r shot; do
    name=$(sed -E 's:.*>[^<]*/([^/<]+)</image>.*:\1:' <<<"$shot")
    size=$(sed -E 's:.*width="([0-9]+)" height="([0-9]+)".*:\1x\2:' <<<"$shot")
    [[ -f $source/docs/$name ]] || fail "the screenshot $name is not one of docs/*.png"
    [[ $(identify -format '%wx%h' "$source/docs/$name") == "$size" ]] || fail "the screenshot $name is not $size"
  done < <(grep '<image type="source"' "$metainfo")
  [[ $(grep -c '<image type="source"' "$metainfo") -ge 1 ]] || fail "the AppStream metadata has no screenshot"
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

source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
[[ -d $source/docs ]] || fail "no source tree for $build"

# no_comment FILE: the binary carries no .comment section (the compilers' version strings).
no_comment() {
  ! readelf -S "$1" | grep -q '\.comment' || fail "$1 keeps its .comment section"
}

case $mode in
install)
  cmake --install "$build" --prefix "$work/prefix" >/dev/null
  check_tree "$work/prefix" ""
  # lintian's overrides belong to the Debian package alone.
  [[ ! -e $work/prefix/share/lintian ]] || fail "cmake --install puts lintian files under the prefix"
  no_comment "$work/prefix/bin/huesampler"
  ;;
deb)
  command -v dpkg-deb >/dev/null || fail "dpkg-deb is missing"
  (cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1) ||
    fail "cpack failed: $(tail -20 "$work/cpack.log")"
  deb=$(find "$work/pkg" -maxdepth 1 -name 'huesampler_*.deb' | head -1)
  [[ -n $deb ]] || fail "cpack made no huesampler_*.deb"
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "Depends: $depends"
  # Every library the program links comes from a package that the .deb depends on, and so does
  # each that it loads by name on first use (fontconfig, the keyboard's); the font that it draws
  # with is there too.
  names=" $(sed -E 's/\([^)]*\)//g; s/[,|]/ /g' <<<"$depends" | tr -s ' ') "
  required=(libfreetype6 libfontconfig1 libpng16-16 fonts-dejavu-core)
  # The keyboard's libraries, loaded by name once the first frame is shown.
  if grep -qx 'PM_WITH_X11:BOOL=ON' "$build/CMakeCache.txt"; then
    required+=(libxkbcommon0 libxkbcommon-x11-0 libxcb-xkb1)
  fi
  for pkg in "${required[@]}"; do
    [[ $names == *" $pkg "* ]] || fail "the package does not depend on $pkg"
  done
  # SDL2 is loaded only with its host: the package recommends it and does not depend on it.
  recommends=$(dpkg-deb -f "$deb" Recommends)
  echo "Recommends: $recommends"
  [[ $names != *" libsdl2-2.0-0 "* ]] || fail "the package depends on SDL2, which it only loads when asked"
  if grep -qx 'PM_WITH_SDL2:BOOL=ON' "$build/CMakeCache.txt"; then
    [[ $recommends == *libsdl2-2.0-0* ]] || fail "the package does not recommend libsdl2-2.0-0"
  fi
  names="$names$(sed -E 's/\([^)]*\)//g; s/[,|]/ /g' <<<"$recommends" | tr -s ' ') "
  dpkg-deb -x "$deb" "$work/root"
  bin="$work/root/usr/bin/huesampler"
  [[ -x $bin ]] || fail "the package has no /usr/bin/huesampler"
  no_comment "$bin"
  # The modules the program loads (the SDL2 host, the AT-SPI bridge).
  mapfile -t modules < <(find "$work/root/usr/lib" -name 'pm_*.so' | sort)
  shared_in() { objdump -p "$1" | grep -q 'NEEDED.*libstdc++' && echo shared || echo static; }
  for module in "${modules[@]}"; do
    no_comment "$module"
    # One C++ runtime in a process: each module carries the program's, as the program does.
    [[ $(shared_in "$bin") == $(shared_in "$module") ]] ||
      fail "the program has the $(shared_in "$bin") C++ runtime and $(basename "$module") the $(shared_in "$module") one"
  done
  # Every library the program and its modules link comes from a package that the .deb names
  # (the SDL2 host's as Recommends).
  while read -r elf lib; do
    # awk reads all of ldd's output: leaving early would end ldd with SIGPIPE, which pipefail
    # and set -e turn into a silent failure of the whole test. The dynamic loader, when the
    # program names it, is the one line that ldd gives as its path alone.
    path=$(ldd "$elf" | awk -v l="$lib" '!found && (($1 == l && $2 == "=>") || (substr($1, length($1) - length(l)) == "/" l && $2 ~ /^\(/)) {
      print ($2 == "=>" ? $3 : $1); found = 1 }')
    [[ -n $path && $path != not ]] || fail "the program needs $lib, which is not on this machine"
    owner=$(owner_of "$path")
    [[ -n $owner ]] || fail "no Debian package owns $path"
    [[ $names == *" $owner "* ]] || fail "the program needs $lib from $owner, which the package does not depend on"
  done < <(for f in "$work/root/usr/bin/huesampler" "${modules[@]}"; do objdump -p "$f" | awk -v f="$f" '$1 == "NEEDED" {print f, $2}'; done)
  check_tree "$work/root" /usr
  # Debian's own checks of the package: no error and no warning, pedantic included.
  need lintian lintian
  lintian --pedantic -I "$deb" >"$work/lintian.txt" 2>&1 || true
  allowed='^$'
  if ! grep -qx 'PM_DPKG_BUILDFLAGS:BOOL=ON' "$build/CMakeCache.txt"; then
    allowed='^I: huesampler: hardening-no-(bindnow|fortify-functions) '
    echo "note: $build is not built with Debian's flags; lintian's hardening tags are let through"
  fi
  if grep -E '^[EWIPX]: ' "$work/lintian.txt" | grep -Ev "$allowed"; then
    fail "lintian --pedantic -I is not clean"
  fi
  # Each override says why, on the line above it.
  prev=""
  while IFS= read -r line; do
    [[ -z $line || $line == \#* ]] || [[ $prev == \#* ]] || fail "the lintian override '$line' has no reason above it"
    prev=$line
  done <"$work/root/usr/share/lintian/overrides/huesampler"
  ;;
*)
  fail "no mode $mode"
  ;;
esac
echo "ok [package $mode]"
