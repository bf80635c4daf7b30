#!/usr/bin/env bash
# The page's figures: its weight (html + js + wasm + font, bytes, and gzipped as a server would
# send them; what a first visit downloads), the time from navigation to the first complete frame
# in headless Chromium beside a plain canvas page that draws the same scene (bench/plain_canvas.html,
# the two loaded in turn, ROUNDS rounds), and the round trip of a click in the page. Builds the
# page first (scripts/web, incremental) and the npm packages of the browser tests
# (tests/web/setup.sh).
#
#   bench/web.sh [ROUNDS [CLICKS [OTHER_WEB_DIR...]]]   (other builds of the page, loaded in the same rounds)
set -euo pipefail
cd "$(dirname "$0")/.."
bash tests/web/setup.sh
total=0
total_gz=0
for f in huesampler.html huesampler.js huesampler.wasm DejaVuSans.ttf; do
  n=$(stat -c %s "build-web/$f")
  gz=$(gzip -9c "build-web/$f" | wc -c)
  printf '%-18s %9d bytes (%d gzipped)\n' "$f" "$n" "$gz"
  total=$((total + n))
  total_gz=$((total_gz + gz))
done
awk -v t="$total" -v g="$total_gz" 'BEGIN { printf "%-18s %9d bytes (%.2f MiB; %d gzipped)\n", "page weight", t, t / 1048576, g }'
node bench/web.mjs build-web "${1:-20}" "${2:-40}" "${@:3}"
