#!/usr/bin/env bash
# Sets up a fresh machine, builds Dorvale with its tests and runs every test: the front end's
# (Vitest), then the C++ unit and integration tests (CTest, under a private Xvfb display), then
# a short run of every fuzz target from its seeds (scripts/fuzz.sh, its own clang build).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir="$root/build-test"

"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$build_dir" RelWithDebInfo

echo "== front-end tests"
# The front end's npm scripts run their tools on the Node.js the set-up chose.
(cd "$root/frontend" && npm run format:check && npm test)

echo "== C++ tests"
cd "$build_dir"
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure --timeout 600 -j "$(nproc)"

echo "== fuzz targets (seeds, then 10 s each)"
"$root/scripts/fuzz.sh" 10
