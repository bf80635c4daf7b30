#!/usr/bin/env bash
# The browser tests' set-up: the page (scripts/web, which rebuilds only what changed) and the
# test's npm packages (npm ci from the lock file, again only when the lock file changed).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/../../scripts/web" >/dev/null
cd "$here"
if ! cmp -s package-lock.json node_modules/.huesampler-lock; then
  npm ci --no-audit --no-fund --loglevel=error
  cp package-lock.json node_modules/.huesampler-lock
fi
