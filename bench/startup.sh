#!/usr/bin/env bash
# Builds what the start-up benchmark needs and runs it under Xvfb: the application (the test
# host, for its control channel) against a bare WebKitGTK window. See bench/README.md. The
# test host and the benchmarks are built with the tests: the default build folder is the one
# scripts/test.sh builds.
# usage: bench/startup.sh [build folder] [--runs N] [--calls N] [--batches N] [--settle-ms N]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir="$root/build-test"
if [[ $# -gt 0 && $1 != --* ]]; then
  build_dir=$1
  shift
fi

if [[ ! -f "$build_dir/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
elif grep -q '^DORVALE_BUILD_TESTS:BOOL=OFF$' "$build_dir/CMakeCache.txt"; then
  # A build for the app alone, such as the one scripts/run.sh makes in build/.
  echo "bench/startup.sh: $build_dir is built without the tests, which hold the test host and the benchmarks: give a build folder with them (default build-test/)." >&2
  exit 1
fi
cmake --build "$build_dir" --parallel 4 --target dorvale_test_host bench_startup bench_bare_window

xvfb-run -a -s "-screen 0 1920x1080x24" "$build_dir/bench/bench_startup" \
  --host "$build_dir/tests/dorvale_test_host" \
  --bare "$build_dir/bench/bench_bare_window" \
  --page "$root/bench/startup/bare_page.html" "$@"
