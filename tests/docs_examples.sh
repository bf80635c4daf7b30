#!/usr/bin/env bash
# The documents' example commands, run against this build, so that they stay true:
#
#   docs_examples.sh SOURCE_DIR BUILD_DIR
#
# - CONTRIBUTING.md: each `build/bin/test_X --gtest_filter=...` line runs as written (with this
#   build's directory) and must run at least one test and pass; each `ctest ... -R 'NAME'` line
#   must name at least one test of the build.
# - The man page's EXAMPLES: each script example runs headless in a scratch directory and must
#   end with status 0 and leave the files its script writes; the example without a script runs
#   until SIGTERM, which must close it with status 0.
set -euo pipefail
src=$1
build=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL [docs]: $*" >&2; exit 1; }

# ---- CONTRIBUTING.md ----
checked=0
while IFS= read -r line; do
  cmd=${line%%#*}
  [[ $cmd =~ ^build/bin/(test_[a-z_]+)\ (.*)$ ]] || continue
  exe="$build/bin/${BASH_REMATCH[1]}"
  [[ -x $exe ]] || fail "CONTRIBUTING.md names $exe, which this build does not have"
  eval "args=(${BASH_REMATCH[2]})"
  out=$("$exe" "${args[@]}" 2>&1) || fail "'$line' fails: $(tail -5 <<<"$out")"
  ran=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' <<<"$out" | tail -1)
  [[ -n $ran && $ran -gt 0 ]] || fail "'$line' runs no test: its filter matches none"
  echo "ok: $line ($ran tests in the last round)"
  checked=$((checked + 1))
done <"$src/CONTRIBUTING.md"
while IFS= read -r line; do
  [[ $line =~ ^ctest\ .*-R\ \'([^\']+)\' ]] || continue
  n=$(ctest --test-dir "$build" -N -R "${BASH_REMATCH[1]}" | sed -n 's/^Total Tests: //p')
  [[ $n -gt 0 ]] || fail "'$line' names no test"
  echo "ok: $line ($n tests)"
  checked=$((checked + 1))
done <"$src/CONTRIBUTING.md"
[[ $checked -gt 0 ]] || fail "found no example command in CONTRIBUTING.md"

# ---- the man page's EXAMPLES ----
# Each example is the text between .nf/.RS and .RE/.fi in the EXAMPLES section, with groff's
# escapes of the minus sign and the backslash undone.
sed -n '/^\.SH EXAMPLES/,/^\.SH /p' "$src/packaging/huesampler.1" |
  awk -v dir="$work" '/^\.RS/ {n++; f = dir "/example" n ".sh"; next} /^\.RE/ {f = ""; next} f {print > f}'
bin_dir="$build/bin"
examples=("$work"/example*.sh)
[[ -f ${examples[0]} ]] || fail "the man page has no example"
for ex in "${examples[@]}"; do
  sed -i 's/\\-/-/g; s/\\\\/\\/g' "$ex"
  run="$work/run-$(basename "$ex" .sh)"
  mkdir -p "$run"
  if grep -q PM_SCRIPT "$ex"; then
    (cd "$run" && env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME="$run/config" PATH="$bin_dir:$PATH" \
      bash -e "$ex" >"$run/out.txt" 2>&1) || fail "man page example $(basename "$ex") ends with $?: $(cat "$run/out.txt")"
    # Every file its script says it writes is there (screenshots as PNG images).
    for f in $(sed -n 's/^\(shot\|dump\|clipboard\) \(.*\)$/\2/p' "$ex"); do
      [[ -s $run/$f ]] || fail "man page example $(basename "$ex") did not write $f"
      [[ $f != *.png ]] || [[ $(head -c 8 "$run/$f" | od -An -tx1 | tr -d ' ') == 89504e470d0a1a0a ]] ||
        fail "$f is not a PNG image"
    done
  else
    # Runs until stopped: it says so on standard error once it runs, and SIGTERM closes it.
    (cd "$run" && exec env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME="$run/config" PATH="$bin_dir:$PATH" \
      bash -c "exec env $(grep -v '^$' "$ex")" >"$run/out.txt" 2>&1) &
    pid=$!
    for _ in $(seq 100); do grep -q . "$run/out.txt" 2>/dev/null && break; sleep 0.1; done
    grep -q headless "$run/out.txt" || { kill "$pid" 2>/dev/null; fail "example $(basename "$ex") did not start: $(cat "$run/out.txt")"; }
    kill -TERM "$pid"
    rc=0
    wait "$pid" || rc=$?
    [[ $rc -eq 0 ]] || fail "man page example $(basename "$ex") ends with $rc after SIGTERM"
  fi
  echo "ok: man page $(basename "$ex")"
done
echo "ok [docs]"
