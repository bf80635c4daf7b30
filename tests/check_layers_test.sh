#!/usr/bin/env bash
# scripts/check-layers on planted trees: each case is one file in an otherwise empty tree, and the
# script must pass or fail on it as the case says.
#
#   check_layers_test.sh SOURCE_DIR
set -euo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# expect (pass|fail), file, its one line
cases=(
  "pass|src/pm/ctl/menu.cpp|#include \"pm/win/class_api.h\""
  "pass|src/pm/ctl/menu.cpp|#include <pm/win/host_windows.h>"
  "fail|src/pm/ctl/menu.cpp|#include <pm/win/system.h>"
  "fail|src/pm/ctl/frame.h|#include \"pm/win/window.h\""
  "fail|src/pm/ctl/menu.cpp|#include \"../win/internal.h\""
  "pass|src/pm/init.cpp|#include \"pm/win/system.h\""
  "pass|src/pm/win/input.cpp|#include \"pm/win/system.h\""
  "fail|src/pm/gpi/raster.cpp|#include <pm/win/system.h>"
  "pass|src/pm/host/settings.cpp|const char* v = std::getenv(name);"
  "fail|src/pm/ctl/palette_store.cpp|const char* home = std::getenv(\"HOME\");"
  "fail|src/pm/gpi/face_cache.cpp|const char* v = secure_getenv(\"XDG_CACHE_HOME\");"
  "pass|src/pm/gpi/face_cache.cpp|// std::getenv is not called here"
)
for c in "${cases[@]}"; do
  IFS='|' read -r want file line <<<"$c"
  root="$work/tree"
  rm -rf "$root"
  mkdir -p "$root/include/pm" "$root/$(dirname "$file")"
  printf '%s\n' "$line" >"$root/$file"
  if "$src/scripts/check-layers" "$root" >/dev/null 2>&1; then got=pass; else got=fail; fi
  if [[ $got != "$want" ]]; then
    echo "FAIL: $file with '$line': check-layers gives $got, want $want" >&2
    failed=1
  fi
done
exit $failed
