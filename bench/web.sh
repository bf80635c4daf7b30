#!/usr/bin/env bash
# The page's figures: its weight (html + js + wasm + font, bytes; what a first visit downloads),
# the time from navigation to the first complete frame in headless Chromium, and the round trip
# of a click in the page. Builds the page first (scripts/web, incremental) and the npm packages
# of the browser tests (tests/web/setup.sh).
#
#   bench/web.sh [LOADS [CLICKS]]
set -euo pipefail
cd "$(dirname "$0")/.."
bash tests/web/setup.sh
total=0
for f in huesampler.html huesampler.js huesampler.wasm DejaVuSans.ttf; do
  n=$(stat -c %s "build-web/$f")
  gz=$(gzip -9c "build-web/$f" | wc -c)
  printf '%-18s %9d bytes (%d gzipped)\n' "$f" "$n" "$gz"
  total=$((total + n))
done
awk -v t="$total" 'BEGIN { printf "%-18s %9d bytes (%.2f MiB)\n", "page weight", t, t / 1048576 }'
node bench/web.mjs build-web "${1:-10}" "${2:-40}"
